#pragma once

#include "sim/OneWireLine.h"
#include "sim/VirtualDevice.h"

#include <memory>
#include <random>
#include <vector>

namespace kordan::sim {

// The reader with the virtual devices that lie on it (normally none or one; tests may put
// several), seen by the master slot by slot. Faults can be injected:
//   bit errors at a given rate: the level of a slot flips, for the master and the devices;
//   a lift: after a given number of bytes (8 slots each) the devices leave the reader;
//   a blank page: memory devices on the reader read that page as 0xFF;
//   a short: resets report a short and every slot reads 0 (also while a LineShort lies on
//     the reader);
//   an alarm: presence pulses come back as alarm presence pulses.
// Not thread-safe: one master drives it at a time.
class VirtualLine : public OneWireLine {
public:
    VirtualLine() = default;
    ~VirtualLine() override;

    // Places a device on the reader and returns it; the line owns it.
    VirtualDevice& put(std::unique_ptr<VirtualDevice> device);
    template <class T, class... Args> T& emplace(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        put(std::move(owned));
        return ref;
    }
    // Takes a device off the reader (also one that was lifted) and hands it back.
    std::unique_ptr<VirtualDevice> take(const VirtualDevice& device);
    // Takes every device off, lifted ones included.
    std::vector<std::unique_ptr<VirtualDevice>> takeAll();
    // Devices on the reader, in the order they were put there.
    std::vector<VirtualDevice*> devices() const;
    // Devices a lift took off the reader; putBack() returns them.
    std::vector<VirtualDevice*> lifted() const;
    void putBack();

    // Faults.
    void setBitErrorRate(double rate, uint64_t seed = 1);
    // After `bytes` more bytes on the line the devices are lifted; a negative count cancels.
    void liftAfterBytes(long bytes);
    void setBlankPage(int page, bool blank = true);
    void setShorted(bool shorted) { shorted_ = shorted; }
    bool shorted() const { return shortedNow(); }
    void setAlarm(bool alarm) { alarm_ = alarm; }
    // A line too long for overdrive: slots at overdrive speed flip at this rate, slots at
    // standard speed are left alone.
    void setOverdriveBitErrorRate(double rate) { overdriveErrorRate_ = rate; }

    // What the master did, for tests and timing models.
    long resetCount() const { return resets_; }
    long slotCount() const { return slots_; }
    long overdriveSlotCount() const { return overdriveSlots_; }
    long bitErrorCount() const { return bitErrors_; }

    void setOverdrive(bool on) override { overdrive_ = on; }
    ResetResponse reset() override;
    bool touchBit(bool bit) override;

private:
    struct Entry {
        std::unique_ptr<VirtualDevice> device;
        bool onReader = true;
    };
    void forgetBlankPages(VirtualDevice& device);
    bool shortedNow() const;

    std::vector<Entry> entries_;
    std::vector<int> blankPages_;
    std::mt19937_64 rng_{1};
    double errorRate_ = 0;
    double overdriveErrorRate_ = 0;
    bool overdrive_ = false; // speed of the master's resets and slots
    long liftAtSlot_ = -1;
    bool shorted_ = false;
    bool alarm_ = false;
    long resets_ = 0;
    long slots_ = 0;
    long overdriveSlots_ = 0;
    long bitErrors_ = 0;
};

} // namespace kordan::sim
