/*
 * Serves a DS2480B adapter model over a pseudo-terminal. start() opens the master side, makes it
 * raw at 9600 baud and non-blocking, then starts a thread in run(). run() polls the master and a
 * wake pipe, gathers what the host wrote into one buffer and hands it to serve(). serve() feeds
 * the model under the lock, at the rate and stop bits read from the terminal settings, and writes
 * the replies back. The wake pipe lets the destructor and unplug() end a poll that would otherwise
 * block forever. The setters take the lock because the service thread uses the same model and
 * fields.
 */
#include "sim/ds2480b/Ds2480bEmulator.h"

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

// Codes missing from the table give -1, and the model answers such a write with nothing at all.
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

// Caps how much run() gathers into one write; the check comes before each 4096-byte read, so a
// write can reach MaxWrite + 4095 bytes.
constexpr size_t MaxWrite = 64 * 1024;

} // namespace

Ds2480bEmulator::Ds2480bEmulator(OneWireLine& line) : model_(line) {}

// stop_ and a byte on the wake pipe end the thread's poll, which has no timeout. The join comes
// before closing, so the thread never touches a closed descriptor.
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

// Each early false leaves the descriptors opened so far to the destructor; no thread runs in that
// case.
bool Ds2480bEmulator::start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return false;
    path_ = name;
    // Non-blocking, so the gathering reads in run() and the reply writes in serve() never stall
    // the thread.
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
    // Started last, once master_, path_ and both pipe ends are valid.
    thread_ = std::thread([this] { run(); });
    return true;
}

void Ds2480bEmulator::setSilent(bool silent) {
    auto l = lock();
    model_.setSilent(silent);
}

void Ds2480bEmulator::setTurnaroundMicros(double micros) {
    auto l = lock();
    model_.setTurnaroundMicros(micros);
}

void Ds2480bEmulator::setLineLimitBaud(int baud) {
    auto l = lock();
    model_.setLineLimitBaud(baud);
}

void Ds2480bEmulator::setUnlimitedReceiveBuffer(bool on) {
    auto l = lock();
    model_.setUnlimitedReceiveBuffer(on);
}

void Ds2480bEmulator::setTrace(link::FrameTrace* trace) {
    auto l = lock();
    trace_ = trace;
}

// No lock: unplugged_ is atomic, and run() closes the master itself under the lock once the wake
// byte ends its poll.
void Ds2480bEmulator::unplug() {
    unplugged_ = true;
    const char x = 0;
    [[maybe_unused]] const auto n = ::write(wake_[1], &x, 1);
}

void Ds2480bEmulator::unplugAfterHostBytes(long bytes) {
    auto l = lock();
    // The action runs on the service thread inside model_.serve(), with serve() holding the lock,
    // so it only sets the flag; serve() then sends nothing back.
    model_.atHostByte(bytes, [this] { unplugged_ = true; });
}

void Ds2480bEmulator::delayReplies(long writes, std::chrono::milliseconds delay) {
    auto l = lock();
    // serve() counts this down once per host write; -1 means no delay is pending.
    delayAtWrite_ = writes;
    delay_ = delay;
}

Ds2480bStats Ds2480bEmulator::stats() const {
    auto l = lock();
    return model_.stats();
}

void Ds2480bEmulator::resetStats() {
    auto l = lock();
    model_.resetStats();
}

int Ds2480bEmulator::hostBaud() const {
    auto l = lock();
    termios t{};
    // 0 when there is no terminal or its settings can't be read.
    return master_ >= 0 && tcgetattr(master_, &t) == 0 ? baudOf(cfgetospeed(&t)) : 0;
}

void Ds2480bEmulator::powerDown() {
    auto l = lock();
    model_.masterReset();
}

void Ds2480bEmulator::run() {
    std::vector<uint8_t> buffer(4096);
    bool hungUp = false;
    while (!stop_ && !unplugged_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Without a client the master reports POLLHUP at once, so a blocking poll would spin.
        // Instead the thread waits 5 ms on the wake pipe alone, then checks the master without
        // waiting, and leaves this state only when POLLHUP has cleared, which means a client has
        // reopened the port.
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
        // A wake byte means stop or unplug.
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(master_, buffer.data(), buffer.size());
            // A read of zero or an error falls through to the hang-up check below.
            if (n > 0) {
                // What the host wrote without waiting for a reply is one write, however the
                // terminal cut it: take what is there already.
                size_t have = size_t(n);
                pollfd more{master_, POLLIN, 0};
                // Grows the buffer by 4096 bytes for each further read while more input is already
                // waiting.
                while (have<MaxWrite&& ::poll(&more, 1, 0)> 0 && (more.revents & POLLIN)) {
                    buffer.resize(have + 4096);
                    n = ::read(master_, buffer.data() + have, 4096);
                    if (n <= 0)
                        break;
                    have += size_t(n);
                }
                serve(buffer.data(), have);
                buffer.resize(4096);
                continue;
            }
        }
        // powerDown() runs once per hang-up, because the hung-up branch above skips this check
        // until a client is back.
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // The client closed the port: the adapter loses its supply.
            powerDown();
            hungUp = true;
        }
    }
    // Closed under the lock because serve() and hostBaud() read master_.
    if (unplugged_) {
        // The client sees the terminal hang up.
        auto l = lock();
        ::close(master_);
        master_ = -1;
    }
}

void Ds2480bEmulator::serve(const uint8_t* bytes, size_t n) {
    std::vector<uint8_t> out;
    std::chrono::milliseconds late{0};
    {
        auto l = lock();
        // Example: delayAtWrite_ 2 does not match, then 1 does not, then 0 matches on the third
        // write and leaves -1, so no later write is delayed.
        if (delayAtWrite_ >= 0 && delayAtWrite_-- == 0)
            late = delay_;
        if (trace_)
            trace_->frame(link::FrameTrace::Direction::ToAdapter, {bytes, n});
        termios t{};
        // If the settings can't be read, the write is dropped before it reaches the model.
        if (tcgetattr(master_, &t) != 0)
            return;
        const int stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
        for (const Ds2480bReply& r : model_.serve({bytes, n}, baudOf(cfgetospeed(&t)), stopBits))
            out.push_back(r.byte);
        if (unplugged_)
            return; // pulled out in the middle: nothing more comes back
        if (trace_ && !out.empty())
            trace_->frame(link::FrameTrace::Direction::FromAdapter, out);
    }
    // The sleep happens outside the lock, so the knobs and stats stay reachable during the delay.
    if (late.count() > 0) {
        std::this_thread::sleep_for(late);
        delayed_ = true;
    }
    size_t done = 0;
    // Partial writes continue from where they stopped. EAGAIN and EINTR wait up to 100 ms for
    // room; any other error gives up.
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
