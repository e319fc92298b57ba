#include "sim/ds2480b/Ds2480bEmulator.h"

#include "sim/ds2480b/UartLine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kordan::sim {

namespace {

int baudOf(speed_t code) {
    static const std::pair<speed_t, int> table[] = {
        {B0, 0},         {B300, 300},     {B600, 600},       {B1200, 1200},
        {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200},
        {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    for (const auto& [c, baud] : table)
        if (c == code)
            return baud;
    return -1; // a rate no adapter speaks: everything arrives garbled
}

} // namespace

Ds2480bEmulator::Ds2480bEmulator(OneWireLine& line) : chip_(line) {}

Ds2480bEmulator::~Ds2480bEmulator() {
    if (thread_.joinable()) {
        stop_ = true;
        const char x = 0;
        [[maybe_unused]] const auto n = ::write(wake_[1], &x, 1);
        thread_.join();
    }
    for (int fd : {master_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

bool Ds2480bEmulator::start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return false;
    path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Raw 9600 baud until the host sets its own mode (tcsetattr on the master sets the
    // terminal's side).
    termios t{};
    if (tcgetattr(master_, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(master_, TCSANOW, &t);
    }
    if (pipe2(wake_, O_CLOEXEC) != 0)
        return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Ds2480bEmulator::setSilent(bool silent) {
    auto l = lock();
    silent_ = silent;
}

void Ds2480bEmulator::setTurnaroundMicros(double micros) {
    auto l = lock();
    turnaround_ = micros;
}

void Ds2480bEmulator::setLineLimitBaud(int baud) {
    auto l = lock();
    lineLimit_ = baud;
}

void Ds2480bEmulator::setUnlimitedReceiveBuffer(bool on) {
    auto l = lock();
    unlimitedBuffer_ = on;
}

Ds2480bStats Ds2480bEmulator::stats() const {
    auto l = lock();
    return stats_;
}

void Ds2480bEmulator::resetStats() {
    auto l = lock();
    stats_ = {};
    origin_ = std::max({inEnd_, chipFree_, outFree_});
}

int Ds2480bEmulator::hostBaud() const {
    termios t{};
    return tcgetattr(master_, &t) == 0 ? baudOf(cfgetospeed(&t)) : 0;
}

void Ds2480bEmulator::powerDown() {
    auto l = lock();
    chip_.masterReset();
}

void Ds2480bEmulator::run() {
    std::vector<uint8_t> buffer(4096);
    bool hungUp = false;
    while (!stop_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (hungUp) {
            // Without a client the master reports a hang-up at once: look again shortly.
            if (::poll(&fds[1], 1, 5) > 0)
                break;
            if (::poll(&fds[0], 1, 0) < 0 || (fds[0].revents & POLLHUP))
                continue;
            hungUp = false;
        } else if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n > 0) {
                serve(buffer.data(), size_t(n));
                continue;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // The client closed the port: the adapter loses its supply.
            powerDown();
            hungUp = true;
        }
    }
}

void Ds2480bEmulator::serve(const uint8_t* bytes, size_t n) {
    std::vector<uint8_t> out;
    {
        auto l = lock();
        ++stats_.hostWrites;
        stats_.bytesIn += n;
        termios t{};
        if (silent_ || tcgetattr(master_, &t) != 0)
            return;
        const int host = baudOf(cfgetospeed(&t));
        if (host == 0) {
            chip_.masterReset(); // modem lines down: no supply
            return;
        }
        if (host < 0 || (lineLimit_ > 0 && host > lineLimit_))
            return;
        const int stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;

        const double start = std::max({outFree_, inEnd_, chipFree_}) + turnaround_;
        UartLine line({bytes, n}, host, stopBits);
        inEnd_ = start + line.durationMicros();
        std::vector<std::pair<int, std::vector<uint8_t>>> replies; // by the chip's rate
        while (auto c = line.receive(chip_.baud())) {
            const double arrival = start + c->endMicros;
            if (c->framingError) {
                ++stats_.framingErrors;
                chip_.masterReset();
                chipFree_ = lastStart_ = std::max(chipFree_, arrival);
                continue;
            }
            if (!unlimitedBuffer_ && lastStart_ > arrival) {
                ++stats_.overruns; // one character waits already: this one is lost
                continue;
            }
            const double begin = std::max(arrival, chipFree_);
            lastStart_ = begin;
            Ds2480bChip::Step step;
            chip_.receive(c->value, step);
            chipFree_ = begin + step.busMicros;
            stats_.busMicros += step.busMicros;
            const int rate = chip_.baud();
            for (uint8_t b : step.replies) {
                outFree_ = std::max(outFree_, chipFree_) + 10e6 / rate;
                if (replies.empty() || replies.back().first != rate)
                    replies.emplace_back(rate, std::vector<uint8_t>{});
                replies.back().second.push_back(b);
            }
        }
        for (const auto& [rate, group] : replies) {
            if (lineLimit_ > 0 && rate > lineLimit_)
                continue;
            const auto got = transcode(group, rate, host);
            out.insert(out.end(), got.begin(), got.end());
        }
        stats_.bytesOut += out.size();
        stats_.modeledMicros = std::max({outFree_, inEnd_, chipFree_}) - origin_;
    }
    size_t done = 0;
    while (done < out.size() && !stop_) {
        const ssize_t w = ::write(master_, out.data() + done, out.size() - done);
        if (w > 0) {
            done += size_t(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            return; // nobody reads: drop the rest, as a line would
    }
}

} // namespace kordan::sim
