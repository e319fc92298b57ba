// The button "Справка" opens the user guide with the desktop's opener: the start page beside
// the program or in the installation's share/kordan/help. When the opener cannot start or
// fails (no browser), one box says where the start page is; without a guide nothing is said.
#include "app/HelpGuide.h"

#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// Writes a small page at rel in the scratch folder, making its folders.
void page(const test::TempDir& t, const QString& rel) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(t.file(rel)).path()));
    t.write(rel, "<html></html>");
}

// Builds the windows on a scratch program folder, clicks "Справка" with opener as the
// desktop's opener and waits until the opener has ended.
class HelpButton : public ::testing::Test {
protected:
    void click(const QString& programDir, const QString& opener) {
        test::TestWorld world;
        world.guideOpener = opener;
        WindowSet windows(state, prompt, world.outside(programDir));
        FMain->BHelp->click();
        const QDeadlineTimer deadline(10000);
        while (!FMain->findChildren<QProcess*>().isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FMain->FormClose();
    }

    test::TempDir t;
    ProgramState state;
    test::RecordingPrompt prompt;
};

// The opener gets the start page as its only argument: a script writes down what it got.
TEST_F(HelpButton, OpensTheStartPageBesideTheProgram) {
    page(t, "bin/help/index.html");
    t.write("opener", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/got\"\n");
    ASSERT_TRUE(QFile::setPermissions(t.file("opener"), QFile::ReadOwner | QFile::ExeOwner));
    click(t.file("bin"), t.file("opener"));
    QFile got(t.file("got"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), t.file("bin/help/index.html") + "|");
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(HelpButton, WithoutTheGuideStartsNothingAndSaysNothing) {
    ASSERT_TRUE(QDir().mkpath(t.file("bin/help"))); // a folder, but no start page in it
    click(t.file("bin"), t.file("no-such-opener"));
    EXPECT_TRUE(prompt.boxes.empty());
}

// No opener, or an opener that finds no browser: one calm box names the start page.
TEST_F(HelpButton, WhenNoBrowserOpensOneBoxSaysWhereTheStartPageIs) {
    page(t, "bin/help/index.html");
    for (const QString& opener : {t.file("no-such-opener"), QStringLiteral("false")}) {
        prompt.boxes.clear();
        click(t.file("bin"), opener);
        ASSERT_EQ(prompt.boxes.size(), 1u) << opener.toStdString();
        EXPECT_EQ(prompt.boxes[0].kind, test::RecordingPrompt::Kind::Information);
        EXPECT_TRUE(prompt.boxes[0].text.contains(t.file("bin/help/index.html")))
            << prompt.boxes[0].text.toStdString();
    }
}

// Where the start page is looked for, by the program's folder.
TEST(HelpGuide, StartPageOfEachLayout) {
    struct Case {
        const char* what;
        QStringList files;
        QString programDir;
        QString expected; // empty: no guide
    };
    const std::vector<Case> cases = {
        {"build folder", {"bin/help/index.html"}, "bin", "bin/help/index.html"},
        {"installed",
         {"usr/share/kordan/help/index.html"},
         "usr/bin",
         "usr/share/kordan/help/index.html"},
        {"installed, program folder named with a separator",
         {"usr/share/kordan/help/index.html"},
         "usr/bin/",
         "usr/share/kordan/help/index.html"},
        {"both: the one beside the program",
         {"usr/bin/help/index.html", "usr/share/kordan/help/index.html"},
         "usr/bin",
         "usr/bin/help/index.html"},
        {"pages without a start page", {"bin/help/shift.html"}, "bin", ""},
        {"nothing", {}, "bin", ""},
    };
    for (const Case& c : cases) {
        test::TempDir t;
        ASSERT_TRUE(QDir().mkpath(t.file("bin")));
        ASSERT_TRUE(QDir().mkpath(t.file("usr/bin")));
        for (const QString& f : c.files)
            page(t, f);
        const QString expected = c.expected.isEmpty() ? QString() : t.file(c.expected);
        EXPECT_EQ(guideStartPage(t.path() + "/" + c.programDir), expected) << c.what;
    }
}

// A start page named "index.html" that is a folder is no page.
TEST(HelpGuide, AFolderIsNoStartPage) {
    test::TempDir t;
    ASSERT_TRUE(QDir().mkpath(t.file("bin/help/index.html")));
    EXPECT_EQ(guideStartPage(t.file("bin")), QString());
}

// The program built beside this test finds the guide that the build copied beside it.
TEST(HelpGuide, TheBuildHasTheGuideBesideTheProgram) {
    const QString bin = QFileInfo(QStringLiteral(KORDAN_PROGRAM)).absolutePath();
    const QString page = guideStartPage(bin);
    EXPECT_EQ(page, QDir(bin).filePath("help/index.html"));
    EXPECT_GT(QFileInfo(page).size(), 0);
}

} // namespace
} // namespace kordan
