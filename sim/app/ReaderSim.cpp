/*
 * Keeps each scenario device either in a map of devices off the reader or on the virtual line
 * behind the emulated serial adapter, with at most one placed at a time. Placing, lifting and
 * dumping change or read the line under the adapter's lock, so they do not interleave with the
 * adapter's use of it. A swap lifts the old device first and keeps the new one pending until
 * settle() sees on the time source that the pause has passed. command() maps the text protocol
 * onto these calls.
 */
#include "sim/app/ReaderSim.h"

#include "link/Rom.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kordan::sim {

QString romLabel(const RomBytes& rom) {
    uint64_t value = 0;
    // Byte 7 ends up most significant and byte 0 least before the value is formatted.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | rom[size_t(i)];
    return link::romText(value);
}

ReaderSim::ReaderSim(Scenario scenario, TimeSource& time)
    : scenario_(std::move(scenario)), time_(time) {
    // The devices move out of the scenario; its entries keep the ids, types and notes that
    // entries() lists.
    for (ScenarioDevice& d : scenario_.devices)
        offReader_[d.id] = std::move(d.device);
}

ReaderSim::~ReaderSim() {
    // The adapter goes before the link to its terminal is removed. link_ is set only once start()
    // has made the link.
    adapter_.reset();
    if (!link_.isEmpty())
        ::unlink(QFile::encodeName(link_).constData());
}

QString ReaderSim::start(const QString& linkPath) {
    adapter_ = std::make_unique<Ds2480bEmulator>(line_);
    adapter_->setTrace(trace_);
    if (!adapter_->start())
        return "cannot create a pseudo-terminal";
    const QByteArray link = QFile::encodeName(linkPath);
    QFileInfo existing(linkPath);
    // Only a symbolic link is replaced. Any other existing file fails the start, though the
    // adapter has already started.
    if (existing.isSymLink()) {
        ::unlink(link.constData());
    } else if (existing.exists()) {
        return QString("%1 exists and is not a link").arg(linkPath);
    }
    if (::symlink(adapter_->path().c_str(), link.constData()) != 0)
        return QString("cannot create the link %1: %2").arg(linkPath, std::strerror(errno));
    link_ = linkPath;
    return {};
}

QString ReaderSim::terminal() const {
    return adapter_ ? QString::fromStdString(adapter_->path()) : QString();
}

std::vector<ReaderSim::Entry> ReaderSim::entries() const {
    std::vector<Entry> out;
    for (const ScenarioDevice& d : scenario_.devices) {
        const VirtualDevice* dev = find(d.id);
        out.push_back({d.id, d.type, d.note, dev ? romLabel(dev->rom()) : QString()});
    }
    return out;
}

VirtualDevice* ReaderSim::find(const QString& id) const {
    if (auto it = offReader_.find(id); it != offReader_.end())
        return it->second.get();
    // A placed device lives in the line, so its id resolves to the first device on the reader.
    if (id == placed_)
        for (VirtualDevice* d : line_.devices())
            return d;
    return nullptr;
}

void ReaderSim::setTrace(link::FrameTrace* trace) {
    trace_ = trace;
    if (adapter_)
        adapter_->setTrace(trace);
}

void ReaderSim::note(const QString& text) {
    if (trace_)
        trace_->note(text.toStdString());
}

void ReaderSim::putOn(const QString& id) {
    auto it = offReader_.find(id);
    // The lock is empty when no adapter has been started.
    auto hold = adapter_ ? adapter_->lock() : std::unique_lock<std::mutex>();
    line_.put(std::move(it->second));
    offReader_.erase(it);
    placed_ = id;
    note("placed " + id);
}

QString ReaderSim::place(const QString& id) {
    if (id == placed_)
        return {};
    if (offReader_.find(id) == offReader_.end())
        return QString("no device \"%1\"").arg(id);
    if (!pending_.isEmpty()) {
        // The deadline of the earlier swap stays; only the device to put on changes.
        pending_ = id; // another device for the same pause
    } else if (placed_.isEmpty()) {
        putOn(id);
        return {};
    } else {
        // A swap: the hand takes the device off now and puts the other on after the pause.
        lift();
        pending_ = id;
        // With the 1200 ms pause and now at 5,000,000 us, the device may go on at 6,200,000 us.
        pendingAt_ = time_.nowMicros() + int64_t(swapPause_.count()) * 1000;
    }
    // With a zero pause the pending device goes on at once.
    settle();
    return {};
}

bool ReaderSim::settle() {
    if (pending_.isEmpty() || time_.nowMicros() < pendingAt_)
        return false;
    const QString id = pending_;
    pending_.clear();
    putOn(id);
    return true;
}

std::chrono::microseconds ReaderSim::untilSettled() const {
    if (pending_.isEmpty())
        return {};
    return std::chrono::microseconds(std::max<int64_t>(0, pendingAt_ - time_.nowMicros()));
}

QString ReaderSim::lift() {
    pending_.clear();
    if (placed_.isEmpty())
        return {};
    auto hold = adapter_ ? adapter_->lock() : std::unique_lock<std::mutex>();
    // takeAll also gathers lifted devices; the first of them is stored back under the placed id.
    std::vector<std::unique_ptr<VirtualDevice>> all = line_.takeAll();
    if (!all.empty())
        offReader_[placed_] = std::move(all.front());
    note("lifted " + placed_);
    placed_.clear();
    return {};
}

QString ReaderSim::dump(const QString& id, const QString& file) {
    auto hold = adapter_ ? adapter_->lock() : std::unique_lock<std::mutex>();
    auto* memory = dynamic_cast<MemoryDevice*>(find(id));
    // An unknown id is reported before a device without memory.
    if (!find(id))
        return QString("no device \"%1\"").arg(id);
    if (!memory)
        return QString("\"%1\" has no memory").arg(id);
    QFile out(file);
    const auto bytes = memory->memory();
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(bytes.data()),
                                                     qint64(bytes.size())) != qint64(bytes.size()))
        return QString("cannot write %1").arg(file);
    return {};
}

QString ReaderSim::command(const QString& line) {
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    if (w.isEmpty())
        return "error: empty command";
    const QString& verb = w[0];
    QString why;
    if (verb == "place" && w.size() == 2) {
        why = place(w[1]);
    } else if (verb == "lift" && w.size() == 1) {
        why = lift();
    } else if (verb == "dump" && w.size() == 3) {
        why = dump(w[1], w[2]);
    } else if (verb == "list" && w.size() == 1) {
        QStringList items;
        for (const Entry& e : entries())
            items << e.id + (e.id == placed_ ? "*" : e.id == pending_ ? "+" : "");
        return "ok " + items.join(' ');
    } else {
        return "error: unknown command; use place ID, lift, list, dump ID FILE or quit";
    }
    return why.isEmpty() ? "ok" : "error: " + why;
}

} // namespace kordan::sim
