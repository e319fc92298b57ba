#include "link/Ds2480bLink.h"

#include <thread>

namespace kordan::link {

namespace {

// Command-mode codes, all at standard 1-Wire speed.
constexpr uint8_t BusReset = 0xC1;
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
constexpr double ResetMicros = 1096;     // 512 low + 584 high
constexpr double ByteMicros = 8 * 60;    // eight 60 us slots
constexpr double SearchByteMicros = 720; // four ROM bits of three slots each
constexpr size_t MaxChunk = 128;         // data bytes per write, well inside tty buffers

Ds2480bLink::Status statusOf(SerialPort::Io io) {
    switch (io) {
    case SerialPort::Io::Ok:
        return Ds2480bLink::Status::Ok;
    case SerialPort::Io::Timeout:
        return Ds2480bLink::Status::Silent;
    case SerialPort::Io::HungUp:
        return Ds2480bLink::Status::Lost;
    case SerialPort::Io::Failed:
        break;
    }
    return Ds2480bLink::Status::PortError;
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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

Ds2480bLink::Ds2480bLink(std::unique_ptr<SerialPort> port, int baud,
                         std::chrono::milliseconds margin)
    : port_(std::move(port)), wantedBaud_(baud), margin_(margin) {}

Ds2480bLink::Status Ds2480bLink::transact(const std::vector<uint8_t>& out,
                                          std::span<uint8_t> replies, size_t& got,
                                          double busMicros) {
    got = 0;
    port_->discardInput(); // whatever came late belongs to nothing we wait for
    const double charMicros = 10e6 / port_->baud();
    const double micros = double(out.size() + replies.size()) * charMicros + busMicros;
    const auto deadline =
        SerialPort::Clock::now() + std::chrono::microseconds(int64_t(micros)) + margin_;
    SerialPort::Io io = port_->write(out, deadline);
    if (io == SerialPort::Io::Ok)
        io = port_->read(replies, got, deadline);
    return statusOf(io);
}

Ds2480bLink::Status Ds2480bLink::masterResetAndConfigure() {
    // A break resets the chip to 9600 baud and command mode. A 0x00 at 4800 baud does the
    // same (the chip sees a low stop bit), for ports whose break does not reach the line.
    port_->sendBreak();
    if (port_->setBaud(4800)) {
        const uint8_t zero = 0;
        port_->write({&zero, 1}, SerialPort::Clock::now() + margin_);
        port_->waitSent();
        sleepMs(4);
    }
    if (!port_->setBaud(9600))
        return Status::PortError;
    sleepMs(2);
    port_->discardInput();
    // The first byte after a master reset only calibrates the chip's timing.
    const uint8_t calibration = BusReset;
    if (const auto io = port_->write({&calibration, 1}, SerialPort::Clock::now() + margin_);
        io != SerialPort::Io::Ok)
        return statusOf(io);
    port_->waitSent();
    sleepMs(4);

    std::array<uint8_t, 5> answer{};
    size_t got = 0;
    const Status s = transact({ConfigProbe.begin(), ConfigProbe.end()}, answer, got, 60);
    if (s == Status::Lost || s == Status::PortError)
        return s;
    if (s == Status::Silent)
        return got == 0 ? Status::Silent : Status::Wrong;
    return probeAnswerGood(answer) ? Status::Ok : Status::Wrong;
}

bool Ds2480bLink::switchBaud(int baud) {
    const int code = baudCode(baud);
    const uint8_t command = uint8_t(WriteBaudParameter | code << 1);
    // The chip answers at the new rate already: that byte is garbage here and dropped.
    if (port_->write({&command, 1}, SerialPort::Clock::now() + margin_) != SerialPort::Io::Ok)
        return false;
    port_->waitSent();
    sleepMs(3);
    if (!port_->setBaud(baud))
        return false;
    sleepMs(2);
    uint8_t answer = 0;
    size_t got = 0;
    return transact({ReadBaudParameter}, {&answer, 1}, got, 0) == Status::Ok &&
           answer == uint8_t(code << 1);
}

Ds2480bLink::Status Ds2480bLink::detect() {
    inStep_ = false;
    bool answered = false;
    Status s = Status::Silent;
    for (int attempt = 0; attempt < 2 && s != Status::Ok; ++attempt) {
        s = masterResetAndConfigure();
        if (s == Status::Lost || s == Status::PortError)
            return s;
        answered = answered || s == Status::Wrong;
    }
    if (s != Status::Ok)
        return answered ? Status::Wrong : Status::Silent;
    // Two tries at the faster rate; after a failed one the chip's rate is unknown, so it is
    // reset and set up at 9600 again, where it stays when the second try fails too.
    for (int attempt = 0; attempt < 2 && wantedBaud_ != 9600; ++attempt) {
        if (switchBaud(wantedBaud_))
            break;
        s = masterResetAndConfigure();
        if (s != Status::Ok)
            return s;
    }
    inStep_ = true;
    return Status::Ok;
}

Ds2480bLink::Status Ds2480bLink::reset(uint8_t& reply) {
    size_t got = 0;
    const Status s = transact({BusReset}, {&reply, 1}, got, ResetMicros);
    if (s != Status::Ok) {
        inStep_ = false;
        return s;
    }
    // A reset response always has its two top bits set.
    if ((reply & 0xC0) != 0xC0) {
        inStep_ = false;
        return Status::Wrong;
    }
    return Status::Ok;
}

Ds2480bLink::Status Ds2480bLink::searchFirst(uint8_t& resetReply, std::array<uint8_t, 16>& answer) {
    // The reset goes alone: while it runs, more than one waiting character would be lost.
    Status s = reset(resetReply);
    const int presence = resetReply & 0x03;
    if (s != Status::Ok || presence == 0x03 || presence == 0x00)
        return s; // no presence or a short: nothing to search

    // Above 9600 baud the characters come faster than the accelerator's 12 slots take, so a
    // mode switch out and back in, which the chip does at once, spaces them.
    const bool pace = 10e6 / port_->baud() < SearchByteMicros;
    std::vector<uint8_t> out{DataMode, SearchRom, CommandMode, AcceleratorOn, DataMode};
    for (int i = 0; i < 16; ++i) {
        appendData(out, 0x00); // take the 0 branch at every conflict
        if (pace && i < 15) {
            out.push_back(CommandMode);
            out.push_back(DataMode);
        }
    }
    out.push_back(CommandMode);
    out.push_back(AcceleratorOff);

    std::array<uint8_t, 17> replies{}; // Search ROM echo, 16 search bytes
    size_t got = 0;
    s = transact(out, replies, got, ByteMicros + 16 * SearchByteMicros);
    if (s != Status::Ok) {
        inStep_ = false;
        return s;
    }
    std::copy(replies.begin() + 1, replies.end(), answer.begin());
    return Status::Ok;
}

Ds2480bLink::Status Ds2480bLink::exchange(uint8_t* bytes, size_t length, size_t& got) {
    got = 0;
    while (got < length) {
        const size_t n = std::min(MaxChunk, length - got);
        std::vector<uint8_t> out{DataMode};
        for (size_t i = 0; i < n; ++i)
            appendData(out, bytes[got + i]);
        out.push_back(CommandMode); // ready for the reset that normally follows
        size_t came = 0;
        const Status s = transact(out, {bytes + got, n}, came, double(n) * ByteMicros);
        got += came;
        if (s != Status::Ok) {
            inStep_ = false;
            return s;
        }
    }
    return Status::Ok;
}

} // namespace kordan::link
