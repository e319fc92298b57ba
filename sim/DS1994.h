#pragma once

#include "sim/MemoryDevice.h"
#include "sim/TimeSource.h"

namespace kordan::sim {

// 4 Kbit memory (16 pages of 32 bytes) and the timekeeping register page at 0x0200-0x021D:
//   0x200 status (bits 0-2 alarm flags, read-only, cleared by reading; bits 3-5 interrupt
//         enables, active low), 0x201 control (WPR WPI WPC RO OSC AUTO/MAN STOP/START DSEL),
//   0x202-0x206 real-time clock (1/256 s, then 32-bit seconds), 0x207-0x20B interval timer,
//   0x20C-0x20F cycle counter, 0x210-0x21D the three alarm registers.
// The clock counts with the time source while OSC is set; registers read through Read
// Memory are frozen when the command starts. A write-protect bit, once copied into the
// control register, protects its counter and alarm for good and locks the other bits.
class DS1994 : public MemoryDevice {
public:
    static constexpr uint8_t Family = 0x04;
    static constexpr uint16_t RegisterBase = 0x200;
    static constexpr int RegisterCount = 30;

    explicit DS1994(uint64_t serial, TimeSource& time = steadyClock());
    DS1994(const RomBytes& rom, TimeSource& time = steadyClock());

    // The register page as Read Memory would return it now (without clearing the flags).
    std::array<uint8_t, RegisterCount> registers() const;
    // Sets the whole register page as it stands, write protection notwithstanding.
    void setRegisters(std::span<const uint8_t, RegisterCount> bytes);

    uint32_t clockSeconds() const;
    void setClock(uint32_t seconds, bool running = true);
    bool oscillatorRunning() const { return (regs_[1] & Osc) != 0; }

protected:
    bool readExtra(uint16_t address, uint8_t& value) override;
    void writeExtra(uint16_t address, uint8_t value) override;
    void beginRead() override;
    bool alarming() const override;

private:
    enum : uint8_t {
        WPR = 0x01,
        WPI = 0x02,
        WPC = 0x04,
        RO = 0x08,
        Osc = 0x10,
        Auto = 0x20,
        Stop = 0x40,
        Dsel = 0x80
    };
    uint8_t registerValue(int offset, uint64_t rtcTicks, uint64_t intervalTicks) const;
    void writeControl(uint8_t value);
    void updateRunning();
    bool isProtected(int offset) const;

    TimeSource* time_;
    TickCounter rtc_{40};
    TickCounter interval_{40};
    std::array<uint8_t, RegisterCount> regs_{}; // status, control, cycle counter, alarms
    uint64_t rtcSnapshot_ = 0;
    uint64_t intervalSnapshot_ = 0;
};

} // namespace kordan::sim
