// One QApplication for every test executable: window tests need it, core tests do not mind.
#include "app/Progress.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // An operation that overruns its progress bar, or shows a bar without steps, has counted
    // wrong: the program only holds the bar in range, the tests fail.
    kordan::progressrule::setHandler([](const QString& broken) {
        ADD_FAILURE() << "progress rule broken: " << broken.toStdString();
    });
    return RUN_ALL_TESTS();
}
