/*
 * Keeps the devices on the reader and plays every reset and time slot against them, adding the
 * injected faults. Each entry owns its device and records whether it still lies on the reader, so
 * a lift keeps the devices for putBack(). Blank pages are stored on the line and copied into each
 * memory device as it is put on, then withdrawn when it is taken off.
 */
#include "sim/VirtualLine.h"

#include "sim/MemoryDevice.h"

#include <algorithm>

namespace kordan::sim {

VirtualLine::~VirtualLine() = default;

VirtualDevice& VirtualLine::put(std::unique_ptr<VirtualDevice> device) {
    VirtualDevice& ref = *device;
    // A memory device put on while pages are blank sees those pages blank at once.
    if (auto* memory = dynamic_cast<MemoryDevice*>(&ref))
        for (int page : blankPages_)
            memory->setBlankPage(page, true);
    entries_.push_back({std::move(device), true});
    return ref;
}

std::unique_ptr<VirtualDevice> VirtualLine::take(const VirtualDevice& device) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.device.get() == &device; });
    if (it == entries_.end())
        return nullptr;
    auto owned = std::move(it->device);
    entries_.erase(it);
    forgetBlankPages(*owned);
    return owned;
}

std::vector<std::unique_ptr<VirtualDevice>> VirtualLine::takeAll() {
    std::vector<std::unique_ptr<VirtualDevice>> out;
    for (auto& e : entries_) {
        forgetBlankPages(*e.device);
        out.push_back(std::move(e.device));
    }
    entries_.clear();
    return out;
}

void VirtualLine::forgetBlankPages(VirtualDevice& device) {
    if (auto* memory = dynamic_cast<MemoryDevice*>(&device))
        for (int page : blankPages_)
            memory->setBlankPage(page, false);
}

std::vector<VirtualDevice*> VirtualLine::devices() const {
    std::vector<VirtualDevice*> out;
    for (const auto& e : entries_)
        if (e.onReader)
            out.push_back(e.device.get());
    return out;
}

std::vector<VirtualDevice*> VirtualLine::lifted() const {
    std::vector<VirtualDevice*> out;
    for (const auto& e : entries_)
        if (!e.onReader)
            out.push_back(e.device.get());
    return out;
}

void VirtualLine::putBack() {
    for (auto& e : entries_)
        e.onReader = true;
}

void VirtualLine::setBitErrorRate(double rate, uint64_t seed) {
    errorRate_ = rate;
    rng_.seed(seed);
}

void VirtualLine::liftAfterBytes(long bytes) {
    // The lift fires on the first slot after 8 * bytes more. With 100 slots so far and bytes = 2,
    // slots 101 to 116 still reach the devices, and the 117th finds the reader empty.
    liftAtSlot_ = bytes < 0 ? -1 : slots_ + 8 * bytes;
}

void VirtualLine::setBlankPage(int page, bool blank) {
    auto it = std::find(blankPages_.begin(), blankPages_.end(), page);
    if (blank && it == blankPages_.end())
        blankPages_.push_back(page);
    if (!blank && it != blankPages_.end())
        blankPages_.erase(it);
    for (auto& e : entries_)
        if (auto* memory = dynamic_cast<MemoryDevice*>(e.device.get()))
            memory->setBlankPage(page, blank);
}

bool VirtualLine::shortedNow() const {
    return shorted_ || std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
               return e.onReader && e.device->shortsLine();
           });
}

ResetResponse VirtualLine::reset() {
    ++resets_;
    // A short still counts as a reset but reaches no device.
    if (shortedNow())
        return ResetResponse::Short;
    bool any = false;
    bool alarm = alarm_;
    for (auto& e : entries_) {
        // An overdrive reset is too short for a device at standard speed to notice.
        if (!e.onReader || (overdrive_ && !e.device->inOverdrive()))
            continue;
        any = true;
        // reset() comes before the OR so every device sees the pulse, even after an alarm was
        // found.
        alarm = e.device->reset(overdrive_) || alarm;
    }
    if (!any)
        return ResetResponse::NoPresence;
    return alarm ? ResetResponse::AlarmPresence : ResetResponse::Presence;
}

bool VirtualLine::touchBit(bool bit) {
    if (liftAtSlot_ >= 0 && slots_ >= liftAtSlot_) {
        for (auto& e : entries_)
            e.onReader = false;
        liftAtSlot_ = -1;
    }
    ++slots_;
    if (overdrive_)
        ++overdriveSlots_;
    // A shorted slot is still counted, but no device drives or samples it.
    if (shortedNow())
        return false;
    // A device follows only slots at its own speed; the others pass it by.
    auto follows = [this](const Entry& e) {
        return e.onReader && e.device->inOverdrive() == overdrive_;
    };
    bool level = bit;
    for (const auto& e : entries_)
        if (follows(e))
            level = e.device->drive() && level;
    // At overdrive speed the higher of the two rates applies.
    const double rate = overdrive_ ? std::max(errorRate_, overdriveErrorRate_) : errorRate_;
    // The flip comes after the wired AND and before the devices sample, so the master and the
    // devices see the same wrong level. No random number is drawn while the rate is 0.
    if (rate > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < rate) {
        level = !level;
        ++bitErrors_;
    }
    for (auto& e : entries_)
        if (follows(e))
            e.device->sample(level);
    return level;
}

} // namespace kordan::sim
