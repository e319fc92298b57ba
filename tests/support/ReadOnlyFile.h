#pragma once

// A file or folder that really refuses writes, for the user the tests run as: mode 0444
// (0555 for a folder) refuses an ordinary user; root passes over modes, so for root the
// immutable attribute is set too. Undone when the object goes.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kordan::test {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat st {};
        if (::stat(path_.constData(), &st) != 0)
            return;
        mode_ = st.st_mode & 07777;
        folder_ = S_ISDIR(st.st_mode);
        ::chmod(path_.constData(), folder_ ? 0555 : 0444);
        if (::geteuid() == 0)
            immutable_ = setImmutable(true);
        refuses_ = ::access(path_.constData(), W_OK) != 0;
    }
    ~ReadOnlyFile() {
        if (immutable_)
            setImmutable(false);
        ::chmod(path_.constData(), mode_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether writes are really refused here (the file system may not know the attribute).
    bool refusesWrites() const { return refuses_; }

private:
    bool setImmutable(bool on) {
        const int fd =
            ::open(path_.constData(), O_RDONLY | O_CLOEXEC | (folder_ ? O_DIRECTORY : 0));
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QByteArray path_;
    mode_t mode_ = 0644;
    bool folder_ = false;
    bool immutable_ = false;
    bool refuses_ = false;
};

} // namespace kordan::test
