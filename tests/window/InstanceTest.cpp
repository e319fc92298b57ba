/*
 * Checks the single-instance lock across real processes. A probe started in hold mode takes the
 * lock in a scratch folder, and probes started in check mode report through their exit code and
 * printed message-box line whether a copy may start. check() runs one such probe and collects its
 * outcome. AlreadyRunning is the line a refused copy prints. The last test copies the built
 * program into the scratch folder and polls until a check is refused, showing that the program
 * itself holds the lock while it runs and frees it when killed.
 */
#include "app/InstanceLock.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace kordan {
namespace {

struct Outcome {
    int exitCode;
    QString output;
};

// Starts the probe in check mode for dir and waits up to ten seconds. Exit code 0 means this copy
// may run and 1 means it may not; output is the printed message-box line with whitespace trimmed,
// and it is empty when no box was shown.
Outcome check(const QString& dir) {
    QProcess p;
    p.start(KORDAN_INSTANCE_PROBE, {"check", dir});
    EXPECT_TRUE(p.waitForFinished(10000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// The kind|caption|text line that the probe prints for an information box, in the format
// PrintingPrompt uses.
const QString AlreadyRunning =
    QString::fromUtf8("information|Сообщение|Программа Кордан на этом компьютере уже запущена!");

TEST(SingleInstance, SecondCopyIsToldAndTheFirstKeepsRunning) {
    test::TempDir dir;
    QProcess first;
    first.start(KORDAN_INSTANCE_PROBE, {"hold", dir.path()});
    // Waiting for "held" before any check makes sure the lock is already taken, so the second copy
    // cannot start first and win it.
    ASSERT_TRUE(first.waitForReadyRead(10000));
    ASSERT_EQ(first.readLine().trimmed(), "held");

    Outcome second = check(dir.path());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.output, AlreadyRunning);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(check(dir.path()).output, AlreadyRunning); // still held after the second left

    // A copy that dies without cleaning up blocks nobody.
    first.kill();
    first.waitForFinished(5000);
    // The killed holder had no chance to clean up, yet the next check exits 0 with no box, so the
    // lock is expected to go away with the holder's death alone.
    Outcome third = check(dir.path());
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_TRUE(third.output.isEmpty());
}

TEST(SingleInstance, LockThatCannotBeCreatedIsACriticalError) {
    test::TempDir dir;
    dir.write("plainfile", "x");
    // A path beneath a plain file cannot become a folder, so the lock cannot be created there and
    // the check must show the critical error box and refuse to run.
    Outcome o = check(dir.file("plainfile/locks"));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.output, QString::fromUtf8("error|Ошибка|Критическая ошибка запуска программы!"));
}

TEST(SingleInstance, TheProgramHoldsTheLockWhileItRuns) {
    test::TempDir dir;
    // The program keeps its files, and its lock, beside itself: run a copy in the scratch
    // folder and look for the lock there.
    const QString exe = dir.file("kordan");
    ASSERT_TRUE(QFile::copy(KORDAN_PROGRAM, exe));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    // The offscreen platform lets the copied program start its window without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The program needs time to start and take its lock, so a check is repeated every 100 ms for
    // up to 20 s until one is refused. If none is, o keeps the last allowed outcome and the output
    // check below fails.
    QDeadlineTimer deadline(20000);
    Outcome o{0, {}};
    while (!deadline.hasExpired()) {
        o = check(dir.path());
        if (o.exitCode == 1)
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(o.output, AlreadyRunning);
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
    // Once the program is killed, a fresh check is allowed again.
    EXPECT_EQ(check(dir.path()).exitCode, 0);
}

} // namespace
} // namespace kordan
