// Where the program keeps its files: beside itself when run from where it was built, in the
// user's data folder when installed or when it may not write beside itself.
#include "app/DataFolder.h"

#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kordan {
namespace {

// Runs check in a child process that is no superuser (the superuser may write anywhere);
// returns its verdict.
template <class Check> bool asOrdinaryUser(Check check) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DataFolder, WritableProgramFolderKeepsEverythingBesideIt) {
    test::TempDir t;
    const QString user = t.file("home/.local/share/kordan");
    EXPECT_EQ(dataFolder(t.path() + "/bin/../", user), t.path());
    EXPECT_FALSE(QFileInfo::exists(user)); // nothing made where nothing is kept
}

TEST(DataFolder, InstalledCopyUsesTheUserDataFolder) {
    test::TempDir t;
    ASSERT_TRUE(QDir().mkpath(t.file("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(t.file("usr/share/kordan")));
    const QString user = t.file("home/.local/share/kordan");
    // Writable (this test may run as the superuser), but an installation all the same.
    EXPECT_EQ(dataFolder(t.file("usr/bin"), user), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_EQ(dataFolder(t.file("usr/bin"), user), user); // and again, when it exists
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The data folder holds who was where and when: other local users may not even list it,
// whatever the umask, and a folder left open by an earlier version is closed.
TEST(DataFolder, UserDataFolderIsOpenToItsOwnerOnly) {
    test::TempDir t;
    ASSERT_TRUE(QDir().mkpath(t.file("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(t.file("usr/share/kordan")));
    const mode_t umaskBefore = ::umask(022);
    const QString fresh = t.file("home/.local/share/kordan");
    EXPECT_EQ(dataFolder(t.file("usr/bin"), fresh), fresh);
    EXPECT_EQ(modeOf(fresh), 0700u);
    EXPECT_EQ(modeOf(t.file("home/.local")), 0700u); // missing parents made the same way

    const QString earlier = t.file("old/kordan");
    ASSERT_TRUE(QDir().mkpath(earlier));
    ASSERT_EQ(chmod(QFile::encodeName(earlier).constData(), 0755), 0);
    EXPECT_EQ(dataFolder(t.file("usr/bin"), earlier), earlier);
    EXPECT_EQ(modeOf(earlier), 0700u);
    ::umask(umaskBefore);
}

TEST(DataFolder, ReadOnlyProgramFolderUsesTheUserDataFolder) {
    test::TempDir t;
    ASSERT_TRUE(QDir().mkpath(t.file("opt/kordan")));
    ASSERT_TRUE(QDir().mkpath(t.file("home")));
    ASSERT_EQ(chmod(QFile::encodeName(t.file("opt/kordan")).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(t.file("home")).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(t.path()).constData(), 0755), 0);
    const QString program = t.file("opt/kordan");
    const QString user = t.file("home/.local/share/kordan");
    EXPECT_TRUE(asOrdinaryUser([&] {
        return dataFolder(program, user) == user && QFileInfo(user).isDir() &&
               !QFileInfo::exists(program + "/kordan.ini");
    }));
}

// The installed program's window: settings go to the data folder, the error texts come from
// the installation's share/kordan.
TEST(DataFolder, InstalledProgramKeepsItsSettingsInTheDataFolder) {
    test::TempDir t;
    ASSERT_TRUE(QDir().mkpath(t.file("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(t.file("usr/share/kordan")));
    t.write("usr/share/kordan/erc.txt", "[HardwareSpecificError]\n-3Parameter=no answer\n");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(t.file("data")));
    {
        ProgramState state;
        test::RecordingPrompt prompt;
        WindowSet windows(state, prompt, t.file("usr/bin"));
        EXPECT_EQ(state.ExeDir, t.file("data/kordan") + "/");
        EXPECT_EQ(state.ProgramDir, t.file("usr/bin") + "/");
        FMain->ShowErrorStatus(5, -3);
        EXPECT_EQ(test::widget<QLabel>(FMain, "LPortStatus")->text(),
                  "HardwareSpecificError : no answer");
        FMain->FormClose();
    }
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    EXPECT_TRUE(QFileInfo::exists(t.file("data/kordan/kordan.ini")));
    EXPECT_EQ(modeOf(t.file("data/kordan")), 0700u);
    EXPECT_FALSE(QFileInfo::exists(t.file("usr/bin/kordan.ini")));
}

} // namespace
} // namespace kordan
