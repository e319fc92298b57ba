#pragma once

// The reader simulator as a separate process on a pseudo-terminal, driven by its text
// commands, for tests that take the whole way a user's reader takes.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace kordan::test {

class ReaderSimProcess {
public:
    // Starts kordan-sim with the scenario file; link is where its terminal appears.
    bool start(const QString& program, const QString& scenario, const QString& link) {
        sim_.start(program, {"--scenario", scenario, "--link", link, "--no-window"});
        if (!sim_.waitForReadyRead(10000)) {
            ADD_FAILURE() << sim_.readAllStandardError().toStdString();
            return false;
        }
        const QByteArray ready = sim_.readLine().trimmed();
        EXPECT_EQ(ready, "ready " + link.toUtf8());
        return ready == "ready " + link.toUtf8();
    }
    // Sends one command line and returns the answer ("ok" or "error: ..."); the caller's
    // event loop keeps running meanwhile.
    QByteArray command(const QByteArray& line) {
        sim_.write(line + "\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim_.canReadLine(); }, 5000)) << line.data();
        return sim_.readLine().trimmed();
    }
    // Asks the simulator to end and waits for it.
    void quit() {
        EXPECT_EQ(command("quit"), "ok");
        EXPECT_TRUE(sim_.state() == QProcess::NotRunning || sim_.waitForFinished(5000));
        EXPECT_EQ(sim_.exitCode(), 0);
    }

private:
    QProcess sim_;
};

} // namespace kordan::test
