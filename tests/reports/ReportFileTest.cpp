// Saving goes through a temporary file beside the target: a failed save leaves the file that
// was there as it was, and no half-written file anywhere.
#include "reports/ReportFile.h"

#include "ReportFixture.h"
#include "reports/ReportSettings.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kordan::test {
namespace {

using reports::ExportFailure;

// Runs check in a child process set up by prepare; returns the child's verdict.
template <class Prepare, class Check> bool inChild(Prepare prepare, Check check) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!prepare())
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

reports::ExportResult save(const QString& path) {
    const reports::ReportTable t = reports::eventsReport(sampleEvents());
    return reports::exportReport(
        t, reports::reportSettings(reports::ReportGrid::Events, t.columnCount()), path);
}

TEST(ReportFile, ReplacesAnExistingFileWhole) {
    TempDir dir;
    for (const char* name : {"report.xls", "report.rtf", "report.html"}) {
        const QString path = dir.write(name, QByteArray(100000, 'x'));
        ASSERT_TRUE(save(path).ok()) << name;
        const QByteArray now = dir.read(name);
        EXPECT_FALSE(now.contains("xxxx")) << name;
        EXPECT_GT(now.size(), 1000) << name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // nothing left beside them
}

// The disk fills up while the file is written (the file size limit stands in for it).
TEST(ReportFile, FullDiskLeavesTheOldFile) {
    TempDir dir;
    for (const char* name : {"old.xls", "old.rtf", "old.html"}) {
        const QString path = dir.write(name, "what was there before");
        const bool ok = inChild(
            [] {
                signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
                const rlimit limit{2000, 2000};
                return setrlimit(RLIMIT_FSIZE, &limit) == 0;
            },
            [&] {
                const reports::ExportResult r = save(path);
                // The system's words for what stopped it.
                return r.failure == ExportFailure::Write && r.error == qt_error_string(EFBIG);
            });
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(dir.read(name), "what was there before") << name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// A folder the user may not write in (the superuser may write anywhere, so an ordinary
// user tries), and a folder that is not there.
TEST(ReportFile, FolderThatCannotTakeTheFile) {
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("locked")));
    const QString path = dir.write("locked/old.html", "before");
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.file("locked")).constData(), 0555), 0);
    EXPECT_TRUE(inChild([] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); },
                        [&] { return save(path).failure == ExportFailure::Write; }));
    EXPECT_EQ(dir.read("locked/old.html"), "before");
    EXPECT_EQ(QDir(dir.file("locked")).entryList(QDir::Files).size(), 1);

    const reports::ExportResult missing = save(dir.file("nowhere/report.xls"));
    EXPECT_EQ(missing.failure, ExportFailure::Write);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere")));
}

TEST(ReportFile, WrongExtensionWritesNothing) {
    TempDir dir;
    EXPECT_EQ(save(dir.file("report.htm")).failure, ExportFailure::Unsupported);
    EXPECT_EQ(save(dir.file("report")).failure, ExportFailure::NoExtension);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The file a print to PDF is offered under: named by the report, safe in any folder.
TEST(ReportFile, PdfFileNameFollowsTheTitle) {
    const std::pair<const char*, const char*> cases[] = {
        {"КОРДАН : События за 08.12.2013 - 10.12.2013", "События за 08.12.2013 - 10.12.2013.pdf"},
        {"КОРДАН : События ПРС 'А/Б: \"ночь\"' за 09.12.2013",
         "События ПРС 'А_Б_ _ночь_' за 09.12.2013.pdf"},
        {"КОРДАН : Электронные метки", "Электронные метки.pdf"},
        {"..\t/", "__.pdf"},
        {"", "КОРДАН.pdf"},
        {"КОРДАН : ", "КОРДАН.pdf"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(reports::pdfFileName(u(title)), u(name)) << title;
}

} // namespace
} // namespace kordan::test
