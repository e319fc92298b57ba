/*
 * Sets the port's low-latency flag and the converter's sysfs latency timer in the constructor, and
 * the destructor puts back only what was changed; restoreFlag_ and timerFile_ record which.
 */
#include "link/LowLatency.h"

#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace kordan::link {

namespace {

std::string readLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool writeLine(const std::string& file, const std::string& value) {
    std::ofstream out(file);
    return out && (out << value << '\n') && out.flush();
}

} // namespace

LowLatency::LowLatency(int fd, const std::string& devicePath, const std::string& sysRoot)
    : fd_(fd) {
    serial_struct s{};
    // The flag is set only when it was off, so a port already in low latency is left as it is and
    // not cleared later.
    if (ioctl(fd_, TIOCGSERIAL, &s) == 0 && !(s.flags & ASYNC_LOW_LATENCY)) {
        s.flags |= ASYNC_LOW_LATENCY;
        restoreFlag_ = ioctl(fd_, TIOCSSERIAL, &s) == 0;
    }
    std::error_code ec;
    // Following a link, such as a by-id name, to the tty node gives the file name that selects the
    // sysfs directory.
    const auto device = std::filesystem::canonical(devicePath, ec);
    if (ec)
        return;
    const std::string file =
        sysRoot + "/class/tty/" + device.filename().string() + "/device/latency_timer";
    const std::string old = readLine(file);
    // An unreadable timer, one already at 1, or a failed write leaves timerFile_ empty, so nothing
    // is restored.
    if (old.empty() || old == "1" || !writeLine(file, "1"))
        return;
    timerFile_ = file;
    oldTimer_ = old;
}

LowLatency::~LowLatency() {
    if (!timerFile_.empty())
        writeLine(timerFile_, oldTimer_);
    serial_struct s{};
    if (restoreFlag_ && ioctl(fd_, TIOCGSERIAL, &s) == 0) {
        s.flags &= ~ASYNC_LOW_LATENCY;
        ioctl(fd_, TIOCSSERIAL, &s);
    }
}

} // namespace kordan::link
