/*
 * Keeps a downloaded memory image on disk so that a crash never leaves a partial file under a
 * final name. writeFile writes the image to a temporary ".part" file and syncs it. keepUnder then
 * moves it to the first free numbered name with a rename that never replaces; where that rename is
 * missing, it creates the name exclusively and writes the image there instead. saveImage chains
 * these steps and syncs the folder entries. tidyImageFolder applies keepUnder to ".part" files
 * left behind, at start-up. The rename goes through a replaceable function pointer, so other
 * rename behaviour can be installed.
 */
#include "dsd/DsdImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kordan::dsd {

namespace {

const QString PartSuffix = QStringLiteral(".part");

int systemRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// Swapped by setRenameNoReplace; keepUnder always calls through this pointer.
RenameNoReplace renameNoReplace = &systemRenameNoReplace;

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Owns a file descriptor and closes it on scope exit; release hands it back, so a caller can close
// it and check the result.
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
        // An interrupted write is retried, and a partial write advances the pointer and loops
        // until every byte is out.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 would leave errno unset, so EIO is set and the caller always
            // gets a nonzero error.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Writes a file at path and syncs it; 0 or the system's error number. With exclusive, a
// file that is there already is left alone (EEXIST); a file made here and not completed is
// removed.
int writeFile(const QByteArray& path, const MemoryImage& image, bool exclusive) {
    // Exclusive opening fails with EEXIST on a name in use; otherwise a stale file of the same
    // name is truncated and overwritten.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    Fd fd(::open(path.constData(), flags, 0644));
    if (fd.get() < 0)
        return errno;
    int err = 0;
    if (!writeAll(fd.get(), image.data(), image.size()) || ::fsync(fd.get()) != 0)
        err = errno;
    // An error from close also fails the write, unless an earlier error is already kept.
    if (::close(fd.release()) != 0 && err == 0)
        err = errno;
    // Only reached after a successful open, so with exclusive an existing file is never unlinked.
    if (err != 0)
        ::unlink(path.constData());
    return err;
}

// 0 or the system's error number.
int syncFolder(const QString& folder) {
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        return errno;
    return 0;
}

// base ("….bin") for n = 1, else "…-n.bin".
QString numbered(const QString& base, int n) {
    // chopped(4) drops ".bin": base "a.bin" with n 3 gives "a-3.bin".
    return n == 1 ? base : base.chopped(4) + QStringLiteral("-%1.bin").arg(n);
}

bool renameUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// Gives the image written at temp the first free name of base, base-2, ... and removes
// temp. Where the file system cannot rename without replacing, the free name is created
// exclusively and the image written into it.
ImageFileResult keepUnder(const QString& temp, const QString& base, const MemoryImage& image) {
    ImageFileResult r;
    const QByteArray from = QFile::encodeName(temp);
    bool renaming = true;
    int err = EEXIST;
    // err starts at EEXIST to enter the loop, and names 1 to 999 are tried. If the rename is
    // unsupported, continue skips ++n, so the same name is tried again by writing. Example:
    // "a.bin" gives EINVAL, then writing "a.bin" gives EEXIST, so n becomes 2 and "a-2.bin" is
    // written.
    for (int n = 1; n < 1000 && err == EEXIST;) {
        const QString name = numbered(base, n);
        const QByteArray to = QFile::encodeName(name);
        err = renaming ? (renameNoReplace(from.constData(), to.constData()) == 0 ? 0 : errno)
                       : writeFile(to, image, true);
        if (renaming && renameUnsupported(err)) {
            renaming = false;
            err = EEXIST; // the same name again, written instead of renamed
            continue;
        }
        if (err == 0)
            r.path = name;
        ++n;
    }
    if (err == 0) {
        // A renamed temp is already gone; after a copy by writing, the temp still exists and is
        // removed here.
        if (!renaming)
            ::unlink(from.constData());
        r.ok = true;
    } else {
        // EEXIST after the loop means every one of the 999 names was taken.
        r.error = err == EEXIST ? QStringLiteral("нет свободного имени файла") : systemError(err);
    }
    return r;
}

bool holds(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The size is compared first, so a file of another length is never read in full.
    return f.open(QIODevice::ReadOnly) && f.size() == bytes.size() && f.readAll() == bytes;
}

} // namespace

RenameNoReplace setRenameNoReplace(RenameNoReplace f) {
    // A null argument reinstalls the system call.
    return std::exchange(renameNoReplace, f ? f : &systemRenameNoReplace);
}

QString imageFileName(const QDateTime& when, uint64_t rom) {
    // The low byte of rom is the family code and the next 48 bits are the serial; the top byte is
    // not used. Example: 0x3C4D5E0C gives family "0C" and serial "0000003C4D5E".
    const QString serial =
        QString::number((rom >> 8) & 0xFFFFFFFFFFFFull, 16).toUpper().rightJustified(12, '0');
    const QString family = QString::number(rom & 0xFF, 16).toUpper().rightJustified(2, '0');
    return when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + '_' + family + '-' + serial +
           QStringLiteral(".bin");
}

ImageFileResult saveImage(const QString& folder, const QDateTime& when, uint64_t rom,
                          const MemoryImage& image) {
    ImageFileResult r;
    // Tested before mkpath, so the parent is synced only when this call created the folder.
    const bool made = !QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder)) {
        r.error = QStringLiteral("не удалось создать папку ") + folder;
        return r;
    }
    const QString base = QDir(folder).filePath(imageFileName(when, rom));
    const QString temp = base + PartSuffix;
    if (const int err = writeFile(QFile::encodeName(temp), image, false); err != 0) {
        r.error = systemError(err);
        return r;
    }
    r = keepUnder(temp, base, image);
    if (!r.ok) {
        ::unlink(QFile::encodeName(temp).constData());
        return r;
    }
    // The new name, and a new folder's own name, reach the disk.
    int err = syncFolder(folder);
    if (err == 0 && made)
        err = syncFolder(QFileInfo(QFileInfo(folder).absoluteFilePath()).path());
    if (err != 0) {
        // The result is reset to a failure with an empty path, even though the image already has
        // its name.
        r = {};
        r.error = systemError(err);
    }
    return r;
}

ImageTidyResult tidyImageFolder(const QString& folder) {
    ImageTidyResult t;
    const QDir dir(folder);
    const QStringList parts =
        dir.entryList({QStringLiteral("*.bin") + PartSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : parts) {
        const QString temp = dir.filePath(name);
        const QString base = temp.chopped(PartSuffix.size());
        QFile f(temp);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(MemorySize + 1);
        f.close();
        bool already = false;
        // Checks base, base-2, and so on for as long as each exists, stopping at the first missing
        // name or the first one with the same bytes.
        for (int n = 1; !already && QFileInfo::exists(numbered(base, n)); ++n)
            already = holds(numbered(base, n), bytes);
        if (bytes.size() != MemorySize || already) {
            if (f.remove())
                t.removed << name;
            else
                t.failed << name + QStringLiteral(": ") + f.errorString();
            continue;
        }
        MemoryImage image;
        std::copy(bytes.begin(), bytes.end(), image.begin());
        const ImageFileResult kept = keepUnder(temp, base, image);
        if (kept.ok)
            t.kept << QFileInfo(kept.path).fileName();
        else
            t.failed << name + QStringLiteral(": ") + kept.error;
    }
    // The folder is synced only when a name was added or removed.
    if (!t.kept.isEmpty() || !t.removed.isEmpty())
        syncFolder(folder);
    return t;
}

} // namespace kordan::dsd
