#pragma once

#include <array>
#include <cstdint>

namespace kordan::sim {

// The 8 ROM bytes in transmission order: family code, 48-bit serial number least
// significant byte first, CRC-8 of the seven bytes before it.
using RomBytes = std::array<uint8_t, 8>;

// A ROM with a correct CRC byte.
RomBytes makeRom(uint8_t family, uint64_t serial);

// One 1-Wire slave device at the level of time slots. The line first asks every device
// what it drives in a slot (drive), combines the levels as a wired AND, then tells every
// device the level the slot had (sample). The base class answers the ROM commands
// bit by bit (Read ROM, Match ROM, Skip ROM, Search ROM); a device that is selected passes
// into its function layer, which a derived class runs a whole byte at a time.
class VirtualDevice {
public:
    explicit VirtualDevice(const RomBytes& rom);
    virtual ~VirtualDevice() = default;
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;

    const RomBytes& rom() const { return rom_; }
    uint8_t family() const { return rom_[0]; }

    // A fault: the device answers every reset with an alarm presence pulse.
    void setAlarmPresence(bool on) { alarmPresence_ = on; }
    // Overdrive: a capable device takes Overdrive Skip ROM (0x3C) and Overdrive Match ROM
    // (0x69) and then works at overdrive speed until a standard-speed reset. A device that
    // is not capable drops out at those commands, as one that refuses overdrive does.
    void setOverdriveCapable(bool on) { overdriveCapable_ = on; }
    bool overdriveCapable() const { return overdriveCapable_; }
    bool inOverdrive() const { return overdrive_; }

    // Whether the device holds the line low for good (see LineShort).
    virtual bool shortsLine() const { return false; }

    // A reset pulse (a standard-speed one also ends overdrive). Returns true when the device
    // answers with an alarm (interrupt) presence rather than a plain one.
    bool reset(bool overdriveReset = false);
    // The level the device puts on the line in the coming slot: false pulls it low.
    bool drive() const;
    // The level the line had in that slot (the master's write AND every device's drive).
    void sample(bool level);

protected:
    // What the function layer does with the next 8 slots.
    struct Io {
        enum Mode : uint8_t {
            Receive, // take a byte from the master
            Send,    // send `byte`, least significant bit first
            Release, // leave the line alone until the next reset (the master reads 1s)
            Zeros,   // hold every read slot low until the next reset
        };
        Mode mode = Release;
        uint8_t byte = 0xFF;
    };
    static Io receive() { return {Io::Receive, 0}; }
    static Io send(uint8_t b) { return {Io::Send, b}; }
    static Io release() { return {Io::Release, 0xFF}; }
    static Io zeros() { return {Io::Zeros, 0}; }

    // The first byte after the device was selected: its function command.
    virtual Io command(uint8_t command);
    // A whole byte received while in Receive mode.
    virtual Io received(uint8_t byte);
    // The last byte of Send mode went out.
    virtual Io sent();
    // A reset pulse ends whatever function ran. pendingBits of a byte being received
    // had arrived (0 to 7); pendingByte holds them in its low bits.
    virtual void functionReset(int pendingBits, uint8_t pendingByte);
    // True when the next reset should answer with an alarm presence.
    virtual bool alarming() const { return false; }
    // Read ROM codes the device accepts besides 0x33.
    virtual bool isReadRom(uint8_t command) const { return command == 0x33; }

private:
    enum class State : uint8_t { Idle, RomCommand, ReadRom, MatchRom, SearchRom, Function };

    void romCommand(uint8_t command);
    void select();
    void functionBit(bool level);

    RomBytes rom_;
    bool alarmPresence_ = false;
    bool overdriveCapable_ = false;
    bool overdrive_ = false;
    State state_ = State::Idle;
    int bit_ = 0;       // bit counter within the ROM (0..63) or within the byte (0..7)
    int phase_ = 0;     // search: 0 the bit, 1 its complement, 2 the master's choice
    uint8_t shift_ = 0; // bits received so far
    bool awaitingCommand_ = false;
    Io io_;
};

// The electronic mark: a ROM and nothing else.
class DS1990A : public VirtualDevice {
public:
    static constexpr uint8_t Family = 0x01;
    explicit DS1990A(uint64_t serial) : VirtualDevice(makeRom(Family, serial)) {}
    explicit DS1990A(const RomBytes& rom) : VirtualDevice(rom) {}

protected:
    // The chip also takes the legacy Read ROM code 0x0F.
    bool isReadRom(uint8_t command) const override { return command == 0x33 || command == 0x0F; }
};

// A short on the reader (a wet or damaged contact) put there and taken away as a device is:
// while it lies there, resets report a short and every slot reads 0.
class LineShort : public VirtualDevice {
public:
    LineShort() : VirtualDevice(RomBytes{}) {}
    bool shortsLine() const override { return true; }
};

} // namespace kordan::sim
