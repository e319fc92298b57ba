#pragma once

// The main window over a scratch program folder, for the store's pages.
#include "app/ProgramState.h"
#include "store/RegisterUpdate.h"
#include "store/StoreFixture.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "window/Windows.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kordan::test {

using Box = RecordingPrompt::Box;
using Kind = RecordingPrompt::Kind;

// What the edit dialog showed when it opened.
struct EditDialogSeen {
    QString l1, l2, e1, e2;
    bool saveEnabled = true;
};

class StoreWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the windows (reading kordan.ini from the folder, if the test wrote one).
    void create();
    // Creates the windows and opens the main store as the first activation does.
    void start();
    QString mainPath() const { return dir.file("kordan.dbs"); }

    // Answers the next edit dialog: types text and saves, or cancels when text is empty.
    // Returns where to find what the dialog showed, if it opened.
    std::shared_ptr<std::optional<EditDialogSeen>> answerEdit(std::optional<QString> text);

    // The ERD register update of an operation over the window's store.
    store::RegisterUpdateResult updateErds(const QStringList& numbers);
    QStringList erdList() const;
    QStringList gridColumn(const char* grid, int column) const;
    void selectRows(const char* grid, std::initializer_list<int> rows);
    // Boxes shown since the last call.
    std::vector<Box> takeBoxes();

    TempDir dir;
    ProgramState state;
    RecordingPrompt prompt;
    TestWorld world;
    std::unique_ptr<WindowSet> ws;
};

QString u(const char* utf8);

} // namespace kordan::test
