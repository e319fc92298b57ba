#include "devices/DeviceMemory.h"

#include <algorithm>
#include <vector>

namespace kordan::devices {

namespace {

// Match ROM and the ROM bytes at the head of every frame; returns the index after them.
template <size_t N> size_t address(std::array<uint8_t, N>& frame, const Device& d) {
    frame[0] = MatchRom;
    std::copy(d.rom.begin(), d.rom.end(), frame.begin() + 1);
    return 9;
}

bool present(int16_t reset) {
    return reset == 1 || reset == 2;
}

// The speed of one operation's transactions. A DS1996 is worked at overdrive while that
// works: Overdrive Skip ROM after a standard reset puts it there, and overdrive resets keep
// it there between transactions and operations. Once it does not answer at overdrive or a
// transaction fails there, the rest of the operation runs at standard speed.
class Speed {
public:
    explicit Speed(const Device& d, bool overdrive = false)
        : d_(d), wanted_(overdrive && d.rom[0] == Ds1996Family) {}
    ~Speed() {
        if (used_)
            d_.lib.setOverdrive(d_.session, false);
    }
    Speed(const Speed&) = delete;
    Speed& operator=(const Speed&) = delete;

    bool overdrive() const { return wanted_; }
    void giveUp() {
        if (wanted_ && used_)
            d_.lib.setOverdrive(d_.session, false);
        wanted_ = false;
    }
    // The reset that starts a transaction.
    void reset() {
        if (wanted_ && d_.lib.setOverdrive(d_.session, true)) {
            used_ = true;
            if (present(d_.lib.touchReset(d_.session)))
                return; // still at overdrive from the last transaction
            d_.lib.setOverdrive(d_.session, false);
            d_.lib.touchReset(d_.session);
            uint8_t skip = OverdriveSkipRom;
            if (d_.lib.block(d_.session, &skip, 1) == 1 && d_.lib.setOverdrive(d_.session, true) &&
                present(d_.lib.touchReset(d_.session)))
                return;
        }
        giveUp();
        d_.lib.touchReset(d_.session);
    }

private:
    const Device& d_;
    bool wanted_;
    bool used_ = false;
};

// Every 0 bit the master wrote must read back 0: a device can only pull the line low. At
// overdrive a line too long for it shows here first, and the transaction counts as failed.
bool zerosCameBack(std::span<const uint8_t> sent, std::span<const uint8_t> got) {
    for (size_t i = 0; i < sent.size(); ++i)
        if ((got[i] & ~sent[i]) != 0)
            return false;
    return true;
}

template <size_t N>
int exchange(const Device& d, std::array<uint8_t, N>& frame, size_t length, Speed& speed) {
    speed.reset();
    if (!speed.overdrive())
        return d.lib.block(d.session, frame.data(), int16_t(length));
    const std::array<uint8_t, N> sent = frame;
    const int n = d.lib.block(d.session, frame.data(), int16_t(length));
    if (n == int(length) && !zerosCameBack({sent.data(), length}, {frame.data(), length}))
        return -1;
    return n;
}

template <size_t N> int exchange(const Device& d, std::array<uint8_t, N>& frame, Speed& speed) {
    return exchange(d, frame, N, speed);
}

template <size_t N> int exchange(const Device& d, std::array<uint8_t, N>& frame) {
    Speed standard(d);
    return exchange(d, frame, N, standard);
}

void buildReadMemory(std::array<uint8_t, ReadMemoryFrame>& frame, const Device& d, uint8_t ta1,
                     uint8_t ta2) {
    size_t i = address(frame, d);
    frame[i++] = ReadMemory;
    frame[i++] = ta1;
    frame[i++] = ta2;
    std::fill(frame.begin() + long(i), frame.end(), uint8_t(0xFF));
}

bool allEqual(std::span<const uint8_t> bytes, uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

// The clock image of a read-clock frame, bytes 10-14, is usable: not absent (all 0xFF),
// not all 0x00, and equal to its repetition in bytes 15-19.
bool clockImageValid(const std::array<uint8_t, ClockFrame>& frame) {
    std::span<const uint8_t> image(frame.data() + 10, ClockImageSize);
    std::span<const uint8_t> again(frame.data() + 15, ClockImageSize);
    return !allEqual(image, 0xFF) && !allEqual(image, 0x00) &&
           std::equal(image.begin(), image.end(), again.begin());
}

int readClockOnce(const Device& d, std::array<uint8_t, ClockFrame>& frame) {
    size_t i = address(frame, d);
    frame[i++] = ReadClock;
    std::fill(frame.begin() + long(i), frame.end(), uint8_t(0xFF));
    return exchange(d, frame);
}

bool writePageAttempt(const Device& d, uint8_t ta1, uint8_t ta2, std::span<const uint8_t> data,
                      Speed& speed) {
    std::array<uint8_t, 12 + PageSize> write{};
    size_t i = address(write, d);
    write[i++] = WriteScratchpad;
    write[i++] = ta1;
    write[i++] = ta2;
    std::copy(data.begin(), data.end(), write.begin() + long(i));
    // At overdrive any exchange that did not come back whole and clean fails the attempt.
    const bool overdrive = speed.overdrive();
    if (exchange(d, write, 12 + data.size(), speed) != int(12 + data.size()) && overdrive)
        return false;

    std::array<uint8_t, ReadScratchpadFrame> read{};
    i = address(read, d);
    read[i++] = ReadScratchpad;
    std::fill(read.begin() + long(i), read.end(), uint8_t(0xFF));
    if (exchange(d, read, speed) != ReadScratchpadFrame && overdrive)
        return false;
    uint8_t es = read[12];
    if (read[10] != ta1 || read[11] != ta2 ||
        !std::equal(data.begin(), data.end(), read.begin() + 13))
        return false;

    std::array<uint8_t, CopyScratchpadFrame> copy{};
    i = address(copy, d);
    copy[i++] = CopyScratchpad;
    copy[i++] = ta1;
    copy[i++] = ta2;
    copy[i++] = es;
    copy[i] = 0xFF;
    // After a copy the device holds the line low until the next reset; a device that
    // refused the authorisation leaves it high. The first slot or two may still read 1
    // while the copy runs, so the upper bits decide.
    return exchange(d, copy, speed) == CopyScratchpadFrame && (copy[i] & 0xF0) == 0;
}

// The Match ROM, the ROM, Read Memory and the address: what the master writes of a
// read-memory frame.
constexpr size_t ReadMemoryHead = 12;

using Read = ReadOutcome;

// One read-memory frame of any length exchanged. Written bits come back as the line carried
// them, so a written byte that did not come back as sent is a bit flipped on the line, at any
// speed.
Read readFrame(const Device& d, std::span<uint8_t> frame, Speed& speed) {
    std::array<uint8_t, ReadMemoryHead> head{};
    std::copy_n(frame.begin(), ReadMemoryHead, head.begin());
    speed.reset();
    if (d.lib.block(d.session, frame.data(), int16_t(frame.size())) != int(frame.size()))
        return Read::LinkFailed;
    return std::equal(head.begin(), head.end(), frame.begin()) ? Read::Good : Read::Garbled;
}

Read readOnce(const Device& d, uint8_t ta1, uint8_t ta2,
              std::array<uint8_t, ReadMemoryFrame>& frame, Speed& speed) {
    buildReadMemory(frame, d, ta1, ta2);
    return readFrame(d, frame, speed);
}

// Inside an operation, after a failed attempt, a wait for the link when it fell out of step
// (nothing when it did not); once the link could not be brought back, the remaining attempts
// fail at once as before.
class LinkWait {
public:
    explicit LinkWait(const Device& d) : d_(d), may_(d.waitForLink) {}
    void forLink() {
        if (may_)
            may_ = d_.lib.recoverLink(d_.session);
    }

private:
    const Device& d_;
    bool may_;
};

} // namespace

bool readPage(const Device& d, uint8_t ta1, uint8_t ta2,
              std::array<uint8_t, ReadMemoryFrame>& buffer, ReadCheck& check) {
    std::array<uint8_t, ReadMemoryFrame> other{};
    Speed speed(d, d.overdrive && !check.overdriveFailed);
    LinkWait wait(d);
    std::span<const uint8_t> data(buffer.data() + ReadMemoryHead, PageSize);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        Read r = readOnce(d, ta1, ta2, buffer, speed);
        bool agree = r == Read::Good;
        for (int k = 1; agree && k < check.agreeing(); ++k) {
            r = readOnce(d, ta1, ta2, other, speed);
            agree = r == Read::Good &&
                    std::equal(data.begin(), data.end(), other.begin() + ReadMemoryHead);
            if (r == Read::Good && !agree)
                r = Read::Garbled;
        }
        if (agree && !allEqual(data, 0xFF))
            return true;
        if (r == Read::Garbled)
            check.noiseSeen = true;
        // A failure at overdrive is not counted: standard speed gets every attempt. A line
        // that garbles overdrive reads is read at standard speed for the rest of the operation.
        if (speed.overdrive()) {
            check.overdriveFailed = check.overdriveFailed || r == Read::Garbled;
            speed.giveUp();
            --attempt;
        }
        wait.forLink();
    }
    return false;
}

bool readPage(const Device& d, uint8_t ta1, uint8_t ta2,
              std::array<uint8_t, ReadMemoryFrame>& buffer) {
    ReadCheck check;
    return readPage(d, ta1, ta2, buffer, check);
}

ReadOutcome readStream(const Device& d, uint16_t address, std::span<uint8_t> data,
                       ReadCheck& check) {
    std::vector<uint8_t> frame(ReadMemoryHead + data.size(), uint8_t(0xFF));
    frame[0] = MatchRom;
    std::copy(d.rom.begin(), d.rom.end(), frame.begin() + 1);
    frame[9] = ReadMemory;
    frame[10] = uint8_t(address);
    frame[11] = uint8_t(address >> 8);
    Speed speed(d, d.overdrive && !check.overdriveFailed);
    const Read r = readFrame(d, frame, speed);
    if (r == Read::Garbled) {
        check.noiseSeen = true;
        check.overdriveFailed = check.overdriveFailed || speed.overdrive();
    }
    std::copy(frame.begin() + long(ReadMemoryHead), frame.end(), data.begin());
    return r;
}

bool readPageOnce(const Device& d, uint8_t ta1, uint8_t ta2,
                  std::array<uint8_t, ReadMemoryFrame>& buffer, const ReadCheck& check) {
    Speed speed(d, d.overdrive && !check.overdriveFailed);
    return readOnce(d, ta1, ta2, buffer, speed) == Read::Good;
}

bool writePage(const Device& d, uint8_t ta1, uint8_t ta2, std::span<const uint8_t> data) {
    // The scratchpad holds one page: bytes past its end would be lost.
    if (data.empty() || (ta1 & 0x1F) + data.size() > size_t(PageSize))
        return false;
    Speed speed(d, d.overdrive);
    LinkWait wait(d);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (writePageAttempt(d, ta1, ta2, data, speed))
            return true;
        if (speed.overdrive()) {
            speed.giveUp();
            --attempt;
        }
        wait.forLink();
    }
    return false;
}

bool readTimeKeepingReg(const Device& d, std::array<uint8_t, RegisterFrame>& buffer) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        size_t i = address(buffer, d);
        buffer[i++] = ReadMemory;
        buffer[i++] = 0x00;
        buffer[i++] = 0x02;
        std::fill(buffer.begin() + long(i), buffer.end(), uint8_t(0xFF));
        if (exchange(d, buffer) == RegisterFrame &&
            !allEqual(std::span<const uint8_t>(buffer.data() + 12, 30), 0xFF))
            return true;
    }
    return false;
}

bool readDS1904Clock(const Device& d, std::array<uint8_t, ClockFrame>& buffer) {
    for (int attempt = 0; attempt < Attempts; ++attempt)
        if (readClockOnce(d, buffer) == ClockFrame && clockImageValid(buffer))
            return true;
    return false;
}

bool writeDS1904Clock(const Device& d, std::span<const uint8_t> data) {
    // The read-back compares the whole 5-byte image, so exactly that is written.
    if (data.size() != size_t(ClockImageSize))
        return false;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        std::array<uint8_t, 10 + ClockImageSize> write{};
        size_t i = address(write, d);
        write[i++] = WriteClock;
        std::copy(data.begin(), data.end(), write.begin() + long(i));
        exchange(d, write);

        std::array<uint8_t, ClockFrame> read{};
        if (readClockOnce(d, read) == ClockFrame && clockImageValid(read) &&
            std::equal(data.begin(), data.end(), read.begin() + 10))
            return true;
    }
    return false;
}

} // namespace kordan::devices
