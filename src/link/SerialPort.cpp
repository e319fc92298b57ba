/*
 * Opens a serial character device in raw mode and drives it with non-blocking I/O under deadlines.
 * open() checks the node, takes an exclusive lock, saves the old terminal settings and starts the
 * line at 9600 baud; the destructor puts those settings back. write, read and transfer never block
 * in a system call: they wait in waitFor, which polls for the remaining time on the injected
 * LinkClock, so a test clock bounds every wait. transfer interleaves writing and reading so
 * replies are drained while the request is still going out.
 */
#include "link/SerialPort.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kordan::link {

namespace {

// Maps the five supported rates to termios codes; any other rate gives B0, which setBaud takes as
// a refusal.
speed_t speedCode(int baud) {
    switch (baud) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// Sorts an open() errno into the causes a caller reports; anything not listed becomes Other.
PortOpenError classifyOpenErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return PortOpenError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return PortOpenError::AccessDenied;
    case EBUSY:
        return PortOpenError::Busy;
    default:
        return PortOpenError::Other;
    }
}

// With VMIN and VTIME both 0 a read returns at once with whatever is buffered, so all waiting is
// left to poll. IGNBRK keeps a break from the other end out of the data, and clearing HUPCL keeps
// the modem lines up on close.
void makeRaw(termios& t) {
    t.c_iflag &=
        ~tcflag_t(BRKINT | ICRNL | IGNCR | INLCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    t.c_iflag |= IGNBRK | IGNPAR;
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | IEXTEN | ISIG);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

// EIO, ENXIO and ENODEV are what a device gives once it is gone, so they count as a hang-up rather
// than a plain failure.
SerialPort::Io failureOf(int e) {
    return e == EIO || e == ENXIO || e == ENODEV ? SerialPort::Io::HungUp : SerialPort::Io::Failed;
}

// Rounds up so a deadline 2.1 ms away waits 3 ms instead of 2; rounding down would turn the last
// fraction of a millisecond into a 0 ms poll and a spin. A deadline already passed gives 0, so
// poll only checks and returns.
int millisLeft(SerialPort::Clock::time_point deadline, SerialPort::Clock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, PortOpenError& error,
                                             LinkClock& clock) {
    error = PortOpenError::None;
    // O_NONBLOCK keeps open from waiting on carrier and makes every later read or write return at
    // once; O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = classifyOpenErrno(errno);
        return nullptr;
    }
    // Every failure after the descriptor is open goes through here so the descriptor is closed.
    auto fail = [&](PortOpenError e) {
        ::close(fd);
        error = e;
        return nullptr;
    };
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return fail(PortOpenError::NotATerminal);
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return fail(PortOpenError::NotATerminal);
    // Keep other well-behaved programs off the port while the session lasts.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? PortOpenError::Busy : PortOpenError::Other);
    // Its result is not checked, so the port opens even where exclusive mode is refused.
    ioctl(fd, TIOCEXCL);

    termios t = saved;
    makeRaw(t);
    // 9600 matches the starting value of baud_.
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return fail(PortOpenError::Settings);
    // Drops bytes left over from whatever used the port before.
    tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<SerialPort>(new SerialPort(fd, path, saved, clock));
}

SerialPort::SerialPort(int fd, std::string path, const termios& saved, LinkClock& clock)
    : fd_(fd), path_(std::move(path)), saved_(saved), clock_(clock),
      lowLatency_(std::make_unique<LowLatency>(fd_, path_)) {}

// LowLatency is released while fd_ is still open, before the saved settings go back and the
// descriptor is closed.
SerialPort::~SerialPort() {
    lowLatency_.reset();
    tcsetattr(fd_, TCSANOW, &saved_);
    ::close(fd_);
}

bool SerialPort::setBaud(int baud) {
    const speed_t code = speedCode(baud);
    termios t{};
    if (code == B0 || tcgetattr(fd_, &t) != 0)
        return false;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
    // TCSAFLUSH lets pending output finish and discards pending input; baud_ changes only once the
    // new rate is applied.
    if (tcsetattr(fd_, TCSAFLUSH, &t) != 0)
        return false;
    baud_ = baud;
    return true;
}

void SerialPort::sendBreak() {
    // If the break cannot be started there is no pause and no clear.
    if (ioctl(fd_, TIOCSBRK) != 0)
        return;
    // Sleeps on the port's clock, so a test clock controls the break's length.
    clock_.sleepFor(std::chrono::milliseconds(2));
    ioctl(fd_, TIOCCBRK);
}

void SerialPort::discardInput() {
    tcflush(fd_, TCIFLUSH);
}

void SerialPort::waitSent() {
    tcdrain(fd_);
}

// Recomputes the time left on each pass, so an interrupted poll does not extend the wait. A pass
// where poll reported some other event than the ones asked for goes round again.
SerialPort::Io SerialPort::waitFor(short events, Clock::time_point deadline, short* ready) {
    for (;;) {
        pollfd p{fd_, events, 0};
        const int r = ::poll(&p, 1, millisLeft(deadline, clock_.now()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return Io::Failed;
        // A vanished adapter shows as a hang-up, often together with an error and with
        // "readable" (a read would give nothing): the hang-up is what happened.
        if (p.revents & POLLHUP)
            return Io::HungUp;
        if (p.revents & (POLLERR | POLLNVAL))
            return Io::Failed;
        if (p.revents & events) {
            if (ready)
                *ready = p.revents;
            return Io::Ok;
        }
        // The wait ran out: the deadline has passed, whatever clock the port runs on.
        if (r == 0)
            return Io::Timeout;
    }
}

// Loops over partial writes; a write that takes nothing or reports EAGAIN waits until the port can
// take more or the deadline passes.
SerialPort::Io SerialPort::write(std::span<const uint8_t> bytes, Clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return failureOf(errno);
        if (const Io io = waitFor(POLLOUT, deadline); io != Io::Ok)
            return io;
    }
    return Io::Ok;
}

SerialPort::Io SerialPort::read(std::span<uint8_t> out, size_t& got, Clock::time_point deadline) {
    got = 0;
    while (got < out.size()) {
        // Waits before each read, so an empty non-blocking read never spins; on a timeout got
        // keeps the bytes already read.
        if (const Io io = waitFor(POLLIN, deadline); io != Io::Ok)
            return io;
        const ssize_t n = ::read(fd_, out.data() + got, out.size() - got);
        if (n > 0) {
            got += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Readable but nothing to read: the other end hung up.
        return n == 0 ? Io::HungUp : failureOf(errno);
    }
    return Io::Ok;
}

SerialPort::Io SerialPort::transfer(std::span<const uint8_t> out, std::span<uint8_t> in,
                                    size_t& got, Clock::time_point deadline) {
    got = 0;
    size_t sent = 0;
    // Each pass asks only for the directions still unfinished: with 64 bytes out and 8 in, once
    // the 8 replies are in it polls only for output, and once the output is gone only for input.
    while (got < in.size() || sent < out.size()) {
        short ready = 0;
        const short events =
            short((got < in.size() ? POLLIN : 0) | (sent < out.size() ? POLLOUT : 0));
        if (const Io io = waitFor(events, deadline, &ready); io != Io::Ok)
            return io;
        // Both branches may run in one pass when the port is ready both ways; EINTR and EAGAIN
        // leave the counts as they are for the next pass.
        if (ready & POLLOUT) {
            const ssize_t n = ::write(fd_, out.data() + sent, out.size() - sent);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                return failureOf(errno);
        }
        if (ready & POLLIN) {
            const ssize_t n = ::read(fd_, in.data() + got, in.size() - got);
            if (n > 0)
                got += size_t(n);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                return n == 0 ? Io::HungUp : failureOf(errno); // readable, nothing: hung up
        }
    }
    return Io::Ok;
}

} // namespace kordan::link
