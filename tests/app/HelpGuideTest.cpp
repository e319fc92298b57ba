// The button "Справка" opens the user guide with the desktop's opener: the start page beside
// the program or in the installation's share/kordan/help; without a guide or an opener it shows
// and says nothing.
#include "app/HelpGuide.h"

#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "window/TFMain.h"
#include "window/Windows.h"

#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kordan {
namespace {

// Writes a small page at rel in the scratch folder, making its folders.
void page(const test::TempDir& t, const QString& rel) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(t.file(rel)).path()));
    t.write(rel, "<html></html>");
}

struct Call {
    QString program;
    QStringList args;
};

// Builds the windows on a scratch program folder and records what "Справка" starts.
class HelpButton : public ::testing::Test {
protected:
    void click(const QString& programDir, bool openerStarts = true) {
        WindowSet windows(state, prompt, programDir);
        FMain->StartDetached = [&](const QString& program, const QStringList& args) {
            calls.push_back({program, args});
            return openerStarts;
        };
        FMain->BHelp->click();
        FMain->FormClose();
    }

    test::TempDir t;
    ProgramState state;
    test::RecordingPrompt prompt;
    std::vector<Call> calls;
};

TEST_F(HelpButton, OpensTheStartPageBesideTheProgram) {
    page(t, "bin/help/index.html");
    click(t.file("bin"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, "xdg-open");
    EXPECT_EQ(calls[0].args, QStringList{t.file("bin/help/index.html")});
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(HelpButton, WithoutTheGuideStartsNothingAndSaysNothing) {
    ASSERT_TRUE(QDir().mkpath(t.file("bin/help"))); // a folder, but no start page in it
    click(t.file("bin"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST_F(HelpButton, AnOpenerThatCannotStartIsNotReported) {
    page(t, "bin/help/index.html");
    click(t.file("bin"), false);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(prompt.boxes.empty());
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
