/*
 * Connects a serial port in the same process to the adapter model on a driven clock. Port::write
 * hands the bytes to the model at the clock's current time and queues the timed replies.
 * Port::read drains that queue up to its deadline and advances the clock. The adapter tracks one
 * open port in port_; both the port's destructor and unplug() clear it and reset the chip. Model
 * times are microseconds since origin_.
 */
#include "sim/ds2480b/EmulatedAdapter.h"

namespace kordan::sim {

using Io = link::SerialLine::Io;

class EmulatedAdapter::Port final : public link::SerialLine {
public:
    explicit Port(EmulatedAdapter& adapter) : a_(adapter) {}
    ~Port() override {
        // A port that unplug() already detached does not reset the chip a second time.
        if (a_.port_ == this) {
            a_.port_ = nullptr;
            a_.model_.masterReset(); // the modem lines drop: the adapter loses its supply
        }
    }

    // Rates outside this set are refused and leave the rate unchanged.
    bool setBaud(int baud) override {
        if (baud != 4800 && baud != 9600 && baud != 19200 && baud != 57600 && baud != 115200)
            return false;
        baud_ = baud;
        discardInput();
        return true;
    }
    int baud() const override { return baud_; }
    void sendBreak() override {
        a_.model_.masterReset();
        // The break also costs the host 2 ms on the clock.
        a_.clock_.sleepFor(std::chrono::milliseconds(2));
    }
    void discardInput() override {
        // Only replies that have already arrived are dropped; later ones still come.
        const double now = a_.micros();
        while (!pending_.empty() && pending_.front().atMicros <= now)
            pending_.pop_front();
    }
    void waitSent() override { a_.clock_.advanceTo(int64_t(sentAt_) + a_.origin_); }

    Io write(std::span<const uint8_t> bytes, Clock::time_point) override {
        if (hungUp_)
            return Io::HungUp;
        const double now = a_.micros();
        // Serves at the clock's time, with 1 stop bit.
        for (const Ds2480bReply& r : a_.model_.serve(bytes, baud_, 1, now))
            pending_.push_back(r);
        // Example: 4 bytes at 9600 baud end about 4166.7 µs after now.
        sentAt_ = now + double(bytes.size()) * 10e6 / baud_;
        // An atHostByte unplug can hang the port up during serve().
        return hungUp_ ? Io::HungUp : Io::Ok;
    }

    Io read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) override {
        got = 0;
        if (hungUp_)
            return Io::HungUp;
        // The deadline is converted to the model's microseconds.
        const double until = double(
            std::chrono::duration_cast<std::chrono::microseconds>(deadline.time_since_epoch())
                .count() -
            a_.origin_);
        double last = a_.micros();
        while (got < out.size() && !pending_.empty() && pending_.front().atMicros <= until) {
            out[got++] = pending_.front().byte;
            last = std::max(last, pending_.front().atMicros);
            pending_.pop_front();
        }
        // A full read moves the clock to the latest arrival, and never below now; a short read
        // moves it to the deadline.
        if (got == out.size()) {
            a_.clock_.advanceTo(int64_t(last) + a_.origin_);
            return Io::Ok;
        }
        a_.clock_.advanceTo(int64_t(until) + a_.origin_);
        return Io::Timeout;
    }

    void hangUp() { hungUp_ = true; }

private:
    EmulatedAdapter& a_;
    int baud_ = 9600;
    std::deque<Ds2480bReply> pending_;
    double sentAt_ = 0;
    bool hungUp_ = false;
};

EmulatedAdapter::EmulatedAdapter(OneWireLine& line, DrivenClock& clock)
    : model_(line), clock_(clock), origin_(clock.nowMicros()) {}

double EmulatedAdapter::micros() const {
    return double(clock_.nowMicros() - origin_);
}

std::unique_ptr<link::SerialLine> EmulatedAdapter::open(const std::string&,
                                                        link::PortOpenError& error) {
    if (!plugged_) {
        error = link::PortOpenError::NotFound;
        return nullptr;
    }
    if (port_) {
        error = link::PortOpenError::Busy;
        return nullptr;
    }
    auto port = std::make_unique<Port>(*this);
    port_ = port.get();
    error = link::PortOpenError::None;
    return port;
}

void EmulatedAdapter::unplug() {
    plugged_ = false;
    model_.masterReset(); // no supply
    if (port_) {
        port_->hangUp();
        // Clearing port_ lets open() make a new port after plugIn().
        port_ = nullptr; // the port object lives on with its owner, hung up
    }
}

void EmulatedAdapter::unplugAfterHostBytes(long bytes) {
    // The action runs inside Port::write, which then returns HungUp.
    model_.atHostByte(bytes, [this] { unplug(); });
}

} // namespace kordan::sim
