#include "link/Ds2480bLink.h"

#include <algorithm>

namespace kordan::link {

namespace {

// Command-mode codes, all at standard 1-Wire speed.
constexpr uint8_t ResetCommand = 0xC1;
constexpr uint8_t OverdriveReset = 0xC9;
constexpr uint8_t StandardSpeed = 0xA1;  // accelerator off, standard speed
constexpr uint8_t OverdriveSpeed = 0xA9; // accelerator off, overdrive speed
constexpr int OverdriveBaud = 115200;
constexpr uint8_t DataMode = 0xE1;
constexpr uint8_t CommandMode = 0xE3; // in data mode; the data value 0xE3 goes twice
constexpr uint8_t AcceleratorOn = 0xB1;
constexpr uint8_t AcceleratorOff = 0xA1;
constexpr uint8_t ReadBaudParameter = 0x0F;
constexpr uint8_t WriteBaudParameter = 0x71; // | value code << 1
constexpr uint8_t SearchRom = 0xF0;

// Pull-down slew rate 1.37 V/us, write-1 low time 10 us, sample offset 8 us, read back the
// baud rate, one write-1 time slot. The replies echo the writes without bit 0, give the baud
// code 0 (9600) and the slot's bit in both low bits.
constexpr std::array<uint8_t, 5> ConfigProbe{0x17, 0x45, 0x5B, 0x0F, 0x91};

// 1-Wire time at standard speed, microseconds.
constexpr double ResetMicros = 1096;         // 512 low + 584 high
constexpr double ByteMicros = 8 * 60;        // eight 60 us slots
constexpr double SearchByteMicros = 720;     // four ROM bits of three slots each
constexpr double OverdriveResetMicros = 138; // 64 low + 74 high
constexpr double OverdriveByteMicros = 8 * 10;

using Io = SerialLine::Io;

Ds2480bLink::Status statusOf(Io io) {
    switch (io) {
    case Io::Ok:
        return Ds2480bLink::Status::Ok;
    case Io::Timeout:
        return Ds2480bLink::Status::Silent;
    case Io::HungUp:
        return Ds2480bLink::Status::Lost;
    case Io::Failed:
        break;
    }
    return Ds2480bLink::Status::PortError;
}

bool portFailed(Ds2480bLink::Status s) {
    return s == Ds2480bLink::Status::Lost || s == Ds2480bLink::Status::PortError;
}

void appendData(std::vector<uint8_t>& out, uint8_t b) {
    out.push_back(b);
    if (b == CommandMode)
        out.push_back(b);
}

int baudCode(int baud) {
    switch (baud) {
    case 19200:
        return 1;
    case 57600:
        return 2;
    case 115200:
        return 3;
    default:
        return 0;
    }
}

bool probeAnswerGood(const std::array<uint8_t, 5>& r) {
    const uint8_t bitPair = r[4] & 0x03;
    return r[0] == 0x16 && r[1] == 0x44 && r[2] == 0x5A && r[3] == 0x00 && (r[4] & 0xFC) == 0x90 &&
           (bitPair == 0 || bitPair == 3);
}

} // namespace

Ds2480bLink::Ds2480bLink(std::unique_ptr<SerialLine> port, LinkClock& clock,
                         const Ds2480bTiming& timing)
    : port_(std::move(port)), clock_(clock), timing_(timing) {}

SerialLine::Clock::time_point Ds2480bLink::deadlineAfter(std::chrono::microseconds d) const {
    return std::min(clock_.now() + d, budgetEnd_);
}

void Ds2480bLink::pause(int ms) {
    clock_.sleepFor(std::chrono::milliseconds(ms));
}

Ds2480bLink::Status Ds2480bLink::fail(Status s) {
    inStep_ = false;
    failedBefore_ = true;
    lastFailure_ = s;
    failedAt_ = clock_.now();
    return s;
}

bool Ds2480bLink::mayDetect() const {
    return !failedBefore_ || clock_.now() - failedAt_ >= timing_.redetectAfter;
}

Ds2480bLink::Status Ds2480bLink::transact(const std::vector<uint8_t>& out,
                                          std::span<uint8_t> replies, size_t& got,
                                          double busMicros) {
    got = 0;
    port_->discardInput(); // whatever came late belongs to nothing we wait for
    const double charMicros = 10e6 / port_->baud();
    const double micros = double(out.size() + replies.size()) * charMicros + busMicros;
    const auto deadline = deadlineAfter(std::chrono::microseconds(int64_t(micros)) +
                                        std::chrono::microseconds(timing_.replyMargin));
    return statusOf(port_->transfer(out, replies, got, deadline));
}

Ds2480bLink::Status Ds2480bLink::masterResetAndConfigure() {
    if (clock_.now() >= budgetEnd_)
        return Status::Silent;
    // A break resets the chip to 9600 baud and command mode. A 0x00 at 4800 baud does the
    // same (the chip sees a low stop bit), for ports whose break does not reach the line.
    port_->sendBreak();
    if (port_->setBaud(4800)) {
        const uint8_t zero = 0;
        port_->write({&zero, 1}, deadlineAfter(timing_.replyMargin));
        port_->waitSent();
        pause(4);
    }
    if (!port_->setBaud(9600))
        return Status::PortError;
    pause(2);
    port_->discardInput();
    // The first byte after a master reset only calibrates the chip's timing.
    const uint8_t calibration = ResetCommand;
    if (const auto io = port_->write({&calibration, 1}, deadlineAfter(timing_.replyMargin));
        io != Io::Ok)
        return statusOf(io);
    port_->waitSent();
    pause(4);

    std::array<uint8_t, 5> answer{};
    size_t got = 0;
    const Status s = transact({ConfigProbe.begin(), ConfigProbe.end()}, answer, got, 60);
    if (portFailed(s))
        return s;
    if (s == Status::Silent)
        return got == 0 ? Status::Silent : Status::Wrong;
    return probeAnswerGood(answer) ? Status::Ok : Status::Wrong;
}

bool Ds2480bLink::switchBaud(int baud) {
    const int code = baudCode(baud);
    const uint8_t command = uint8_t(WriteBaudParameter | code << 1);
    // The chip answers at the new rate already: that byte is garbage here and dropped.
    if (port_->write({&command, 1}, deadlineAfter(timing_.replyMargin)) != Io::Ok)
        return false;
    port_->waitSent();
    pause(3);
    if (!port_->setBaud(baud))
        return false;
    pause(2);
    uint8_t answer = 0;
    size_t got = 0;
    return transact({ReadBaudParameter}, {&answer, 1}, got, 0) == Status::Ok &&
           answer == uint8_t(code << 1);
}

Ds2480bLink::Status Ds2480bLink::detect() {
    inStep_ = false;
    budgetEnd_ = clock_.now() + timing_.detectBudget;
    Status s = masterResetAndConfigure();
    // Something answered, but not right: perhaps the chip was in the middle of a character.
    // Silence needs no second try: the next poll tick gives one.
    if (s == Status::Wrong && (s = masterResetAndConfigure()) == Status::Silent)
        s = Status::Wrong;
    // Two tries at the faster rate in all; after a failed one the chip's rate is unknown, so
    // it is reset and set up at 9600 again, where it stays when the second try fails too. The
    // failures are remembered: a line that carries only 9600 baud is then set up at once, so
    // that a detection cut short by its time budget is not started over at the faster rate.
    while (s == Status::Ok && timing_.baud != 9600 && fasterRateFailures_ < 2) {
        if (switchBaud(timing_.baud)) {
            fasterRateFailures_ = 0;
            break;
        }
        ++fasterRateFailures_;
        s = masterResetAndConfigure();
    }
    budgetEnd_ = SerialLine::Clock::time_point::max();
    if (s != Status::Ok)
        return fail(s);
    inStep_ = true;
    overdrive_ = false;
    chipOverdrive_ = false; // a master reset leaves the chip at standard speed
    return Status::Ok;
}

bool Ds2480bLink::useBaud(int baud) {
    if (port_->baud() == baud)
        return true;
    if (switchBaud(baud))
        return true;
    // The chip's rate is unknown now: set up at the link's own rate at once, so that the
    // transaction can still be done at standard speed.
    detect();
    return false;
}

bool Ds2480bLink::setOverdrive(bool on) {
    if (!on) {
        overdrive_ = false;
        return true;
    }
    if (!inStep_ || overdriveRefused_)
        return false;
    if (!useBaud(OverdriveBaud)) {
        overdriveRefused_ = true;
        overdrive_ = false;
        return false;
    }
    overdrive_ = true;
    return true;
}

void Ds2480bLink::speedCommand(std::vector<uint8_t>& out) {
    if (chipOverdrive_ == overdrive_)
        return;
    out.push_back(overdrive_ ? OverdriveSpeed : StandardSpeed);
    chipOverdrive_ = overdrive_;
}

Ds2480bLink::Status Ds2480bLink::reset(uint8_t& reply) {
    size_t got = 0;
    const Status s = transact({overdrive_ ? OverdriveReset : ResetCommand}, {&reply, 1}, got,
                              overdrive_ ? OverdriveResetMicros : ResetMicros);
    chipOverdrive_ = overdrive_; // the reset command carries the speed
    if (s != Status::Ok)
        return fail(s);
    // A reset response always has its two top bits set.
    if ((reply & 0xC0) != 0xC0)
        return fail(Status::Wrong);
    return Status::Ok;
}

BusReset Ds2480bLink::busReset(uint8_t reply) {
    switch (reply & 0x03) {
    case 0:
        return BusReset::Short;
    case 1:
        return BusReset::Presence;
    case 2:
        return BusReset::AlarmPresence;
    default:
        return BusReset::NoPresence;
    }
}

namespace {

// The accelerator's request: the direction for ROM bit n at bit position 2n + 1.
std::array<uint8_t, 16> acceleratorRequest(const SearchState& after) {
    std::array<uint8_t, 16> request{};
    for (int n = 0; n < 64; ++n)
        if (searchDirection(after, n))
            request[size_t(n / 4)] |= uint8_t(1u << (2 * (n % 4) + 1));
    return request;
}

// The accelerator's answer: the bit taken at position 2n + 1, a flag at 2n for a conflict or
// for nobody answering. Once nobody answers, every later bit reads 1 with its flag; where the
// request asked for 1, a flagged 1 may also be a true conflict, so silence starts at the
// first flagged 1 of that trailing run taken against the request.
SearchPass acceleratorPass(const std::array<uint8_t, 16>& request,
                           const std::array<uint8_t, 16>& answer) {
    auto at = [](const std::array<uint8_t, 16>& b, int pos) {
        return ((b[size_t(pos / 8)] >> (pos % 8)) & 1) != 0;
    };
    SearchPass pass;
    int run = 64; // start of the trailing run of flagged 1s
    while (run > 0 && at(answer, 2 * (run - 1)) && at(answer, 2 * (run - 1) + 1))
        --run;
    while (run < 64 && at(request, 2 * run + 1))
        ++run;
    pass.silentFrom = run < 64 ? run : -1;
    for (int n = 0; n < 64; ++n) {
        if (at(answer, 2 * n + 1))
            pass.rom[size_t(n / 8)] |= uint8_t(1u << (n % 8));
        if (at(answer, 2 * n) && (pass.silentFrom < 0 || n < pass.silentFrom))
            pass.conflicts |= uint64_t(1) << n;
    }
    return pass;
}

} // namespace

Ds2480bLink::Status Ds2480bLink::search(const SearchState& after, BusReset& reset,
                                        SearchPass& pass) {
    // Searches run at standard speed, at the link's own rate (the pacing below needs it).
    overdrive_ = false;
    if (port_->baud() > timing_.baud && !useBaud(timing_.baud) && !inStep_)
        return lastFailure_;
    // The reset goes alone: while it runs, more than one waiting character would be lost.
    uint8_t resetReply = 0;
    Status s = this->reset(resetReply);
    if (s != Status::Ok)
        return s;
    reset = busReset(resetReply);
    if (searchStartVerdict(reset))
        return s; // no presence or a short: nothing to search

    // Above 9600 baud the characters come faster than the accelerator's 12 slots take, so a
    // mode switch out and back in, which the chip does at once, spaces them.
    const auto request = acceleratorRequest(after);
    const bool pace = 10e6 / port_->baud() < SearchByteMicros;
    std::vector<uint8_t> out{DataMode, SearchRom, CommandMode, AcceleratorOn, DataMode};
    for (size_t i = 0; i < request.size(); ++i) {
        appendData(out, request[i]);
        if (pace && i + 1 < request.size()) {
            out.push_back(CommandMode);
            out.push_back(DataMode);
        }
    }
    out.push_back(CommandMode);
    out.push_back(AcceleratorOff);

    std::array<uint8_t, 17> replies{}; // Search ROM echo, 16 search bytes
    size_t got = 0;
    s = transact(out, replies, got, ByteMicros + 16 * SearchByteMicros);
    if (s != Status::Ok)
        return fail(s);
    if (replies[0] != SearchRom) // the command byte comes back as sent: nobody drives it
        return fail(Status::Wrong);
    std::array<uint8_t, 16> answer{};
    std::copy(replies.begin() + 1, replies.end(), answer.begin());
    pass = acceleratorPass(request, answer);
    return Status::Ok;
}

Ds2480bLink::Status Ds2480bLink::exchange(uint8_t* bytes, size_t length, size_t& got) {
    got = 0;
    // At standard speed a faster link than the link's own rate would overrun the chip's
    // one-byte buffer once more than one data byte waits.
    if (!overdrive_ && length > 1 && port_->baud() > timing_.baud && !useBaud(timing_.baud) &&
        !inStep_)
        return lastFailure_;
    // One write for the whole frame, however long (a Read Memory stream over many pages): at
    // the link's rate for the speed, each character takes at least as long as the 1-Wire
    // byte it carries, so the chip's one-byte buffer is never overrun, and the replies are
    // read while the rest is written.
    const double byteMicros = overdrive_ ? OverdriveByteMicros : ByteMicros;
    std::vector<uint8_t> out;
    out.reserve(length + length / 8 + 3);
    speedCommand(out);
    out.push_back(DataMode);
    for (size_t i = 0; i < length; ++i)
        appendData(out, bytes[i]);
    out.push_back(CommandMode); // ready for the reset that normally follows
    const Status s = transact(out, {bytes, length}, got, double(length) * byteMicros);
    if (s != Status::Ok)
        return fail(s);
    return Status::Ok;
}

} // namespace kordan::link
