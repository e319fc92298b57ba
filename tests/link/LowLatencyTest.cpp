// The low-latency request on a pseudo-terminal, which refuses TIOCSSERIAL, with and without a
// latency timer in a sysfs tree of our own.
#include "link/LowLatency.h"

#include "support/TempDir.h"

#include <QDir>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace kordan::link {
namespace {

struct Pty {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    int slave = -1;
    std::string path;
    Pty() {
        char name[128];
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 &&
            ptsname_r(master, name, sizeof name) == 0) {
            path = name;
            slave = ::open(name, O_RDWR | O_NOCTTY);
        }
    }
    ~Pty() {
        for (int fd : {slave, master})
            if (fd >= 0)
                ::close(fd);
    }
};

std::string readTimer(const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toStdString() : "";
}

// Without a timer: nothing is set, and the terminal's settings stay as they were.
TEST(LowLatency, OnAPseudoTerminalNothingIsSetAndNothingChanges) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios before{}, after{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    test::TempDir sys;
    {
        LowLatency low(pty.slave, pty.path, sys.path().toStdString());
        EXPECT_FALSE(low.flagSet());
        EXPECT_FALSE(low.timerSet());
    }
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
}

// A writable latency timer is set to 1 ms while the port is held and put back after; one that
// is 1 ms already is left alone.
TEST(LowLatency, AWritableLatencyTimerIsLoweredAndRestored) {
    struct Case {
        const char* old;
        bool set;
        const char* held;
    };
    for (const Case c : {Case{"16", true, "1"}, Case{"1", false, "1"}}) {
        SCOPED_TRACE(c.old);
        Pty pty;
        ASSERT_GE(pty.slave, 0);
        test::TempDir sys;
        const std::string name = std::filesystem::path(pty.path).filename().string();
        const std::string dir = sys.path().toStdString() + "/class/tty/" + name + "/device";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
        const std::string timer = dir + "/latency_timer";
        sys.write(QString::fromStdString("class/tty/" + name + "/device/latency_timer"),
                  QByteArray(c.old) + "\n");
        {
            LowLatency low(pty.slave, pty.path, sys.path().toStdString());
            EXPECT_EQ(low.timerSet(), c.set);
            EXPECT_EQ(readTimer(timer), c.held);
        }
        EXPECT_EQ(readTimer(timer), c.old);
    }
}

} // namespace
} // namespace kordan::link
