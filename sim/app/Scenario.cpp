/*
 * Turns a JSON scenario into virtual 1-Wire devices ready for the reader. loadScenario reads the
 * file and hands its text and folder to parseScenario. parseScenario sets the epoch first, since
 * every device time counts from it, then builds each entry of "devices" through makeDevice, which
 * picks a builder by the "type" string. The helpers parse times, hexadecimal fields and memory
 * images, and report a bad value by throwing Fault through fail. parseScenario catches it once,
 * adds the device's 1-based position and drops the devices already built.
 */
#include "sim/app/Scenario.h"

#include "dsd/DsdLayout.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/TimeSource.h"
#include "sim/app/DsdImage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <climits>
#include <stdexcept>

namespace kordan::sim {

namespace {

// Seconds from epoch to t on the local wall clock: calendar days and the time of day, with no
// daylight-saving hour in between. Counted here on its own rather than with the program's
// function, so that the simulator cannot hide a fault of the program.
int64_t wallSeconds(const QDateTime& epoch, const QDateTime& t) {
    // Example: epoch 2010-01-01 00:00 and t 2010-01-02 01:00 give 1 * 86400 + 3600 = 90000; a t
    // before the epoch gives a negative count.
    return epoch.date().daysTo(t.date()) * 86400 + epoch.time().secsTo(t.time());
}

// Parsing stops at the first fault with a message that names the place.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& why) {
    throw Fault(why.toStdString());
}

// Resolves one scenario time against now; the forms are tried in a fixed order, the first that
// fits wins, and text that fits none ends parsing with a fault.
QDateTime parseTime(const QString& text, const QDateTime& now) {
    const QString t = text.trimmed();
    if (t == "now")
        return now;
    // The offset needs an explicit sign and no time of day, so "-6d" alone is an offset while "-6d
    // 08:05" goes to dayAt, whose sign is optional.
    static const QRegularExpression offset(R"(^([+-]\d+)([smhd])$)");
    static const QRegularExpression dayAt(R"(^([+-]?\d+)d\s+(\d{1,2}:\d{2}(:\d{2})?)$)");
    if (auto m = offset.match(t); m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        const QString unit = m.captured(2);
        // "-90s" gives n = -90 with scale 1, "+1d" gives n = 1 with scale 86400; now is moved by n
        // * scale seconds.
        const qint64 scale = unit == "s" ? 1 : unit == "m" ? 60 : unit == "h" ? 3600 : 86400;
        return now.addSecs(n * scale);
    }
    if (auto m = dayAt.match(t); m.hasMatch()) {
        const QTime at =
            QTime::fromString(m.captured(2), m.captured(3).isEmpty() ? "H:mm" : "H:mm:ss");
        if (!at.isValid())
            fail(QString("bad time of day in \"%1\"").arg(text));
        // Only now's date is moved, then the given time of day is set: "-6d 08:05:00" is six
        // calendar days before today at 08:05:00, whatever now's own time.
        return QDateTime(now.date().addDays(m.captured(1).toLongLong()), at);
    }
    // A wall-clock time the local zone skips (the spring change) is still a device time:
    // only its date and its time of day are used.
    const auto readable = [](const QDateTime& d) {
        return d.date().isValid() && d.time().isValid();
    };
    // The plain "yyyy-MM-dd HH:mm:ss" form is tried first, and ISO 8601 is the fallback.
    QDateTime d = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
    if (!readable(d))
        d = QDateTime::fromString(t, Qt::ISODate);
    if (!readable(d))
        fail(QString("bad time \"%1\"").arg(text));
    return d;
}

uint64_t parseHex(const QJsonValue& v, int maxDigits, const QString& what) {
    bool ok = false;
    const QString s = v.toString();
    const uint64_t n = s.toULongLong(&ok, 16);
    // The value must be a non-empty string of at most maxDigits characters that reads in base 16;
    // a missing or non-string field becomes an empty string and fails here.
    if (!ok || s.isEmpty() || s.size() > maxDigits)
        fail(QString("%1 \"%2\" is not a hexadecimal number of at most %3 digits")
                 .arg(what, s)
                 .arg(maxDigits));
    return n;
}

// Bytes as hexadecimal digits, two a byte, blanks allowed between bytes.
std::vector<uint8_t> parseBytes(const QJsonValue& v, int count, const QString& what) {
    const QString text = v.toString().remove(' ');
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    static const QRegularExpression hex("^[0-9A-Fa-f]*$");
    // fromHex skips characters it cannot read, so the text itself is checked: only hex digits,
    // exactly two per byte, which for the 30 register bytes means 60 digits.
    if (!hex.match(text).hasMatch() || text.size() != 2 * count)
        fail(QString("%1 must be %2 bytes in hexadecimal").arg(what).arg(count));
    return {bytes.begin(), bytes.end()};
}

// A time as a device clock's 32-bit counter holds it; before the epoch it counts back from
// 2^32 (the program reads the counter as a signed number).
uint32_t clockCount(const QDateTime& epoch, const QJsonValue& v, const QDateTime& now) {
    // A missing "clock" reads as "now".
    const QString text = v.toString("now");
    const int64_t seconds = wallSeconds(epoch, parseTime(text, now));
    if (seconds < INT32_MIN || seconds > INT32_MAX)
        fail(QString("the time \"%1\" is too far from the epoch for a device clock").arg(text));
    // The bound keeps the count within a signed 32-bit value, so the cast keeps its sign for the
    // program. Example with epoch 01.01.2010: "2009-12-31 23:00:00" gives -86400 + 82800 = -3600,
    // stored as 2^32 - 3600 = 4294963696.
    return uint32_t(seconds);
}

// The path is taken relative to the scenario's folder, and the file must hold exactly size bytes,
// so a short or long image is a fault rather than a partial fill.
QByteArray readImage(const QString& baseDir, const QString& file, int size) {
    QFile f(QDir(baseDir).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        fail(QString("cannot read the memory image %1").arg(f.fileName()));
    QByteArray bytes = f.readAll();
    if (bytes.size() != size)
        fail(QString("the memory image %1 holds %2 bytes, not %3")
                 .arg(f.fileName())
                 .arg(bytes.size())
                 .arg(size));
    return bytes;
}

// Callers pass only images whose size readImage has checked; the copy starts at the first memory
// byte.
void fillMemory(MemoryDevice& d, const QByteArray& bytes) {
    std::copy(bytes.begin(), bytes.end(), d.memory().begin());
}

std::vector<DsdBlock> parseBlocks(const QJsonArray& blocks, const QDateTime& epoch,
                                  const QDateTime& now) {
    std::vector<DsdBlock> out;
    for (const QJsonValue& bv : blocks) {
        const QJsonObject b = bv.toObject();
        DsdBlock block;
        // A non-object entry reads as an empty object, so a block without "erd" fails here with
        // that name in the message.
        block.erd = uint32_t(parseHex(b["erd"], 6, "ERD number"));
        for (const QJsonValue& ev : b["events"].toArray()) {
            const QJsonObject e = ev.toObject();
            DsdEvent event;
            // The ERDs keep 29 bits of seconds: later moments wrap around, earlier ones than
            // the epoch cannot be recorded.
            const QString time = e["time"].toString();
            const int64_t seconds = wallSeconds(epoch, parseTime(time, now));
            if (seconds < 0)
                fail(QString("the event time \"%1\" lies before the epoch").arg(time));
            // A moment past the range wraps to its remainder, so two times exactly one range apart
            // record the same seconds.
            event.seconds = uint32_t(seconds % dsd::TimeRange);
            // "type" defaults to MarkTouch, and only that type reads a "mark"; other types leave
            // mark as DsdEvent sets it.
            event.type = uint8_t(e["type"].toInt(MarkTouch));
            if (event.type == MarkTouch)
                event.mark = uint32_t(parseHex(e["mark"], 8, "mark number"));
            block.events.push_back(event);
        }
        out.push_back(std::move(block));
    }
    return out;
}

// Builds a DS1994 in a fixed order: the memory image, then the ERD numbers over it, then register
// bytes, then the clock, and last an explicit "registers" page that overwrites the whole register
// page.
std::unique_ptr<VirtualDevice> clockWithMemory(const QJsonObject& o, const RomBytes& rom,
                                               const Scenario& s, const QString& baseDir,
                                               const QDateTime& now, TimeSource& time) {
    auto d = std::make_unique<DS1994>(rom, time);
    if (o.contains("memory"))
        fillMemory(*d, readImage(baseDir, o["memory"].toString(), 512));
    const QJsonArray erds = o["erds"].toArray();
    if (erds.size() > 128)
        fail("a SynchroClock holds at most 128 records");
    // Each ERD number fills three bytes, low byte first, at the start of a 4-byte record: "00A1F3"
    // as the second record writes F3, A1, 00 at memory bytes 4 to 6; the fourth byte keeps the
    // image's value, and 128 records use all 512 bytes.
    for (int k = 0; k < erds.size(); ++k) {
        const uint32_t erd = uint32_t(parseHex(erds[k], 6, "ERD number"));
        for (int i = 0; i < 3; ++i)
            d->memory()[size_t(4 * k + i)] = uint8_t(erd >> (8 * i));
    }
    // The page is read back first so the bytes not set below keep the device's own values.
    std::array<uint8_t, DS1994::RegisterCount> regs = d->registers();
    // The touch count defaults to the number of ERDs and is stored low byte first: 300 puts 0x2C
    // at 0x12 and 0x01 at 0x13.
    const int touches = o["touches"].toInt(int(erds.size()));
    regs[0x12] = uint8_t(touches);
    regs[0x13] = uint8_t(touches >> 8);
    regs[0x16] = o["initialised"].toBool(true) ? 0xAA : 0x00;
    regs[0x17] = 0x01;
    d->setRegisters(regs);
    // "running" defaults to true, so a clock runs unless the scenario stops it.
    d->setClock(clockCount(s.epoch, o["clock"], now), o["running"].toBool(true));
    if (o.contains("registers")) {
        // The whole register page as given, clock and control register included.
        const std::vector<uint8_t> raw =
            parseBytes(o["registers"], DS1994::RegisterCount, "registers");
        d->setRegisters(std::span<const uint8_t, DS1994::RegisterCount>(raw.data(), raw.size()));
    }
    return d;
}

// The ROM: the family code, the serial number and its CRC byte, or the CRC byte given (a
// wrong one makes a ROM that fails its check).
RomBytes romOf(const QJsonObject& o, uint8_t family) {
    // The serial takes at most 12 hex digits; a "crc" replaces byte 7 after makeRom has filled it.
    RomBytes rom = makeRom(family, parseHex(o["serial"], 12, "serial number"));
    if (o.contains("crc"))
        rom[7] = uint8_t(parseHex(o["crc"], 2, "CRC byte"));
    return rom;
}

std::unique_ptr<VirtualDevice> makeDevice(const QJsonObject& o, const QString& type,
                                          const Scenario& s, const QString& baseDir,
                                          const QDateTime& now, TimeSource& time) {
    // Types match by exact, case-sensitive string; anything else reaches the unknown-type fault at
    // the end.
    if (type == "short")
        return std::make_unique<LineShort>();
    if (type == "DS1990A")
        return std::make_unique<DS1990A>(romOf(o, DS1990A::Family));
    if (type == "other")
        return std::make_unique<VirtualDevice>(
            romOf(o, uint8_t(parseHex(o["family"], 2, "family code"))));
    if (type == "DS1994")
        return clockWithMemory(o, romOf(o, DS1994::Family), s, baseDir, now, time);
    if (type == "DS1904") {
        auto d = std::make_unique<DS1904>(romOf(o, DS1904::Family), time);
        if (o.contains("control"))
            d->setControl(uint8_t(parseHex(o["control"], 2, "control byte")));
        else
            d->setControl(DS1904::Osc | (o["unavailable"].toBool(false) ? 0x20 : 0x00));
        d->setSeconds(clockCount(s.epoch, o["clock"], now));
        return d;
    }
    if (type == "DS1996") {
        auto d = std::make_unique<DS1996>(romOf(o, DS1996::Family));
        if (o.contains("memory")) {
            fillMemory(*d, readImage(baseDir, o["memory"].toString(), DsdSize));
        } else {
            // Without an image the memory is laid out from "blocks"; when the layout reports an
            // error, parsing ends with the layout's own message.
            DsdLayout layout = layOutDsd(parseBlocks(o["blocks"].toArray(), s.epoch, now));
            if (!layout.ok())
                fail(layout.error);
            std::copy(layout.image.begin(), layout.image.end(), d->memory().begin());
        }
        return d;
    }
    fail(QString("unknown device type \"%1\"").arg(type));
}

} // namespace

// The same count as scenario clock times but with no range check: a moment before the epoch wraps
// to 2^32 minus its distance.
uint32_t deviceSeconds(const QDateTime& epoch, const QDateTime& t) {
    return uint32_t(wallSeconds(epoch, t));
}

ScenarioResult parseScenario(const QByteArray& json, const QString& baseDir, const QDateTime& now,
                             TimeSource* time) {
    ScenarioResult result;
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    if (doc.isNull()) {
        result.error =
            QString("not a scenario: %1 at offset %2").arg(perr.errorString()).arg(perr.offset);
        return result;
    }
    const QJsonObject root = doc.object();
    Scenario& s = result.scenario;
    // A missing epoch reads as 01.01.2010; it must be in dd.MM.yyyy form and stands at local
    // midnight of that day.
    const QString epochText = root["epoch"].toString("01.01.2010");
    s.epoch = QDateTime(QDate::fromString(epochText, "dd.MM.yyyy"), QTime(0, 0));
    if (!s.epoch.isValid()) {
        result.error = QString("bad epoch \"%1\"").arg(epochText);
        return result;
    }
    int index = 0;
    try {
        for (const QJsonValue& v : root["devices"].toArray()) {
            ++index;
            const QJsonObject o = v.toObject();
            ScenarioDevice d;
            d.id = o["id"].toString();
            d.type = o["type"].toString();
            d.note = o["note"].toString();
            // Ids must be non-empty, free of whitespace and unique; they are checked before the
            // device is built, so the fault names the id.
            if (d.id.isEmpty() || d.id.contains(QRegularExpression("\\s")))
                fail("every device needs an id without blanks");
            for (const ScenarioDevice& other : s.devices)
                if (other.id == d.id)
                    fail(QString("the id \"%1\" is used twice").arg(d.id));
            // Without a given time source each clock device counts on steadyClock().
            d.device = makeDevice(o, d.type, s, baseDir, now, time ? *time : steadyClock());
            d.device->setAlarmPresence(o["alarm"].toBool(false));
            s.devices.push_back(std::move(d));
        }
    } catch (const Fault& f) {
        result.error = QString("device %1: %2").arg(index).arg(QString::fromStdString(f.what()));
        // The devices are dropped on any fault, so a caller that sees an error gets no partial
        // list, though the epoch stays set.
        result.scenario.devices.clear();
    }
    return result;
}

ScenarioResult loadScenario(const QString& path, const QDateTime& now, TimeSource* time) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ScenarioResult r;
        r.error = QString("cannot read %1").arg(path);
        return r;
    }
    // The file's absolute folder becomes baseDir, so image paths resolve against the scenario
    // rather than the working directory.
    return parseScenario(f.readAll(), QFileInfo(path).absolutePath(), now, time);
}

} // namespace kordan::sim
