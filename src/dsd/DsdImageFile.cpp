#include "dsd/DsdImageFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kordan::dsd {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

QString imageFileName(const QDateTime& when, uint64_t rom) {
    const QString serial =
        QString::number((rom >> 8) & 0xFFFFFFFFFFFFull, 16).toUpper().rightJustified(12, '0');
    const QString family = QString::number(rom & 0xFF, 16).toUpper().rightJustified(2, '0');
    return when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + '_' + family + '-' + serial +
           QStringLiteral(".bin");
}

ImageFileResult saveImage(const QString& folder, const QDateTime& when, uint64_t rom,
                          const MemoryImage& image) {
    ImageFileResult r;
    if (!QDir().mkpath(folder)) {
        r.error = QStringLiteral("не удалось создать папку ") + folder;
        return r;
    }
    const QString base = QDir(folder).filePath(imageFileName(when, rom));
    const QByteArray temp = QFile::encodeName(base + QStringLiteral(".part"));
    Fd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        r.error = systemError();
        return r;
    }
    const bool written = writeAll(fd.get(), image.data(), image.size()) && ::fsync(fd.get()) == 0;
    const int closed = ::close(fd.release());
    if (!written || closed != 0) {
        r.error = systemError();
        ::unlink(temp.constData());
        return r;
    }
    // link() never replaces a file that is there already.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : base.chopped(4) + QStringLiteral("-%1.bin").arg(n);
        if (::link(temp.constData(), QFile::encodeName(name).constData()) == 0) {
            r.path = name;
            break;
        }
        if (errno != EEXIST) {
            r.error = systemError();
            break;
        }
    }
    ::unlink(temp.constData());
    if (r.path.isEmpty()) {
        if (r.error.isEmpty())
            r.error = QStringLiteral("нет свободного имени файла");
        return r;
    }
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
        r.error = systemError();
        r.path.clear();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace kordan::dsd
