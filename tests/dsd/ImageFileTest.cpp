/*
 * Checks two things: that saveImage writes an image under its timestamp name, or under the next
 * free numbered name, without ever replacing a file; and that tidyImageFolder settles leftover
 * .bin.part files. Each case runs first against the real no-replace rename, then against three
 * hooks that fail it with EINVAL, ENOSYS or EOPNOTSUPP. RenameAs installs one hook through
 * setRenameNoReplace for a scope and then puts the earlier one back, so one pass of a loop never
 * leaks its hook into the next. A separate EIO hook shows which failure is reported instead.
 */
#include "dsd/DsdImageFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

namespace kordan::dsd {
namespace {

using kordan::test::TempDir;

const QDateTime When(QDate(2026, 12, 12), QTime(8, 30, 15));
constexpr uint64_t Rom = 0xA2'00'00'00'3C'4D'5E'0Cull;
// The expected name holds When to the second. After it come Rom's low byte 0C and its next six
// bytes 0000003C4D5E; the top byte A2 does not appear.
const QString Name = "2026-12-12_08-30-15_0C-0000003C4D5E.bin";

// Byte i is seed + 7i modulo 256, so seeds 1, 2 and 3 give three different images of the full
// size.
MemoryImage imageOf(uint8_t seed) {
    MemoryImage m;
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = uint8_t(seed + i * 7);
    return m;
}

QByteArray bytesOf(const MemoryImage& m) {
    return QByteArray(reinterpret_cast<const char*>(m.data()), qsizetype(m.size()));
}

// The answers of file systems that cannot rename without replacing: vfat on older kernels,
// many network and FUSE mounts.
int renameEinval(const char*, const char*) {
    // Each hook returns -1 with one errno and renames nothing.
    errno = EINVAL;
    return -1;
}
int renameEnosys(const char*, const char*) {
    errno = ENOSYS;
    return -1;
}
int renameEopnotsupp(const char*, const char*) {
    errno = EOPNOTSUPP;
    return -1;
}

// The hook that was in force at construction is kept and restored by the destructor, also when an
// ASSERT ends the scope early. Copying is deleted so that the hook is restored once only.
class RenameAs {
public:
    explicit RenameAs(RenameNoReplace f) : before_(setRenameNoReplace(f)) {}
    ~RenameAs() { setRenameNoReplace(before_); }
    RenameAs(const RenameAs&) = delete;
    RenameAs& operator=(const RenameAs&) = delete;

private:
    RenameNoReplace before_;
};

struct FileSystem {
    const char* name;
    RenameNoReplace rename; // nullptr: the real one
};
const FileSystem FileSystems[] = {{"renameat2", nullptr},
                                  {"EINVAL", renameEinval},
                                  {"ENOSYS", renameEnosys},
                                  {"EOPNOTSUPP", renameEopnotsupp}};

TEST(ImageFile, KeptUnderAFreeNameAndNeverOverAnotherFileOnEveryFileSystem) {
    for (const FileSystem& fs : FileSystems) {
        SCOPED_TRACE(fs.name);
        RenameAs as(fs.rename);
        TempDir dir;
        // The folder is two levels below the scratch folder and is not created by the test, so a
        // successful first save has to make it.
        const QString folder = dir.file("data/dsd-images");
        const MemoryImage first = imageOf(1), second = imageOf(2), third = imageOf(3);

        const ImageFileResult a = saveImage(folder, When, Rom, first);
        ASSERT_TRUE(a.ok) << a.error.toStdString();
        EXPECT_EQ(a.path, QDir(folder).filePath(Name));

        // Somebody else's file under the next name is left as it is.
        QFile other(QDir(folder).filePath(Name.chopped(4) + "-2.bin"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("not an image");
        other.close();
        const ImageFileResult b = saveImage(folder, When, Rom, second);
        const ImageFileResult c = saveImage(folder, When, Rom, third);
        ASSERT_TRUE(b.ok && c.ok);
        // -2 is taken by the foreign file, so the second save goes to -3 and the third to -4.
        EXPECT_TRUE(b.path.endsWith("-3.bin")) << b.path.toStdString();
        EXPECT_TRUE(c.path.endsWith("-4.bin")) << c.path.toStdString();

        EXPECT_EQ(dir.read("data/dsd-images/" + Name), bytesOf(first));
        EXPECT_EQ(dir.read("data/dsd-images/" + QFileInfo(b.path).fileName()), bytesOf(second));
        EXPECT_EQ(dir.read("data/dsd-images/" + QFileInfo(c.path).fileName()), bytesOf(third));
        EXPECT_EQ(dir.read("data/dsd-images/" + Name.chopped(4) + "-2.bin"), "not an image");
        // No temporary file stays behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    }
}

TEST(ImageFile, AFailureOtherThanAMissingRenameIsReportedAndLeavesNothing) {
    // EIO is not one of the three failures tested above, so the save must report an error and
    // leave no file at all, temporary or final.
    RenameAs as([](const char*, const char*) {
        errno = EIO;
        return -1;
    });
    TempDir dir;
    const ImageFileResult r = saveImage(dir.path(), When, Rom, imageOf(1));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(ImageFile, LeftoverTemporaryFilesAreKeptWhenCompleteAndRemovedOtherwise) {
    for (const FileSystem& fs : FileSystems) {
        SCOPED_TRACE(fs.name);
        RenameAs as(fs.rename);
        TempDir dir;
        // A complete image whose name is free; a cut one; one already kept (a crash between
        // keeping and removing); a complete one whose name holds another image.
        dir.write("2026-01-01_00-00-00_0C-000000000001.bin.part", bytesOf(imageOf(1)));
        // Only 4096 bytes, fewer than a full image, so this one counts as cut.
        dir.write("2026-01-01_00-00-00_0C-000000000002.bin.part", bytesOf(imageOf(2)).left(4096));
        dir.write("2026-01-01_00-00-00_0C-000000000003.bin.part", bytesOf(imageOf(3)));
        // Same bytes as its .part, so the .part is the one removed.
        dir.write("2026-01-01_00-00-00_0C-000000000003.bin", bytesOf(imageOf(3)));
        dir.write("2026-01-01_00-00-00_0C-000000000004.bin.part", bytesOf(imageOf(4)));
        // A different image already holds this name, so the complete .part is kept under -2.
        dir.write("2026-01-01_00-00-00_0C-000000000004.bin", bytesOf(imageOf(5)));
        // Ends in .part but not in .bin.part, so the tidy leaves it alone.
        dir.write("notes.part", "left alone");

        const ImageTidyResult t = tidyImageFolder(dir.path());
        EXPECT_EQ(t.kept, QStringList({"2026-01-01_00-00-00_0C-000000000001.bin",
                                       "2026-01-01_00-00-00_0C-000000000004-2.bin"}));
        EXPECT_EQ(t.removed, QStringList({"2026-01-01_00-00-00_0C-000000000002.bin.part",
                                          "2026-01-01_00-00-00_0C-000000000003.bin.part"}));
        EXPECT_TRUE(t.failed.isEmpty());
        EXPECT_EQ(dir.read("2026-01-01_00-00-00_0C-000000000001.bin"), bytesOf(imageOf(1)));
        EXPECT_EQ(dir.read("2026-01-01_00-00-00_0C-000000000004.bin"), bytesOf(imageOf(5)));
        EXPECT_EQ(dir.read("2026-01-01_00-00-00_0C-000000000004-2.bin"), bytesOf(imageOf(4)));
        EXPECT_EQ(QDir(dir.path()).entryList({"*.bin.part"}, QDir::Files), QStringList());
        EXPECT_EQ(dir.read("notes.part"), "left alone");
        // 001.bin, 003.bin, 004.bin, 004-2.bin and notes.part.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    }
    // A folder that is not there yet has nothing to tidy.
    const ImageTidyResult none = tidyImageFolder("/nonexistent/dsd-images");
    EXPECT_TRUE(none.kept.isEmpty() && none.removed.isEmpty() && none.failed.isEmpty());
}

} // namespace
} // namespace kordan::dsd
