#pragma once

#include "sim/TimeSource.h"
#include "sim/VirtualDevice.h"

namespace kordan::sim {

// The real-time clock iButton: a 32-bit seconds counter and a device control byte
// (bits 7-4 user flags, bits 3-2 OSC, bits 1-0 read 0).
//   Read Clock 0x66: the counter is copied into a buffer after the command; the master
//     reads the control byte and the 4 counter bytes, and the same 5 bytes over again.
//   Write Clock 0x99: the control byte takes effect at once; the counter bytes that follow
//     go to the buffer and reach the counter when the master ends the write with a reset.
class DS1904 : public VirtualDevice {
public:
    static constexpr uint8_t Family = 0x24;
    static constexpr uint8_t Osc = 0x0C;

    explicit DS1904(uint64_t serial, TimeSource& time = steadyClock());
    DS1904(const RomBytes& rom, TimeSource& time = steadyClock());

    uint8_t control() const { return control_; }
    void setControl(uint8_t value);
    uint32_t seconds() const;
    void setSeconds(uint32_t seconds);

protected:
    Io command(uint8_t command) override;
    Io received(uint8_t byte) override;
    Io sent() override;
    void functionReset(int pendingBits, uint8_t pendingByte) override;

private:
    enum class Step : uint8_t { None, Reading, WriteControl, WriteCounter };

    TimeSource* time_;
    TickCounter counter_{40};
    uint8_t control_ = 0;
    std::array<uint8_t, 5> buffer_{};
    Step step_ = Step::None;
    int index_ = 0;
};

} // namespace kordan::sim
