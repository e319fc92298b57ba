#include "window/ProgramEntry.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kordan {
namespace {

// An exception out of a handler is shown and the program's event loop keeps running.
TEST(EscapedException, IsShownAndTheProgramGoesOn) {
    QStringList shown;
    auto show = [&](const QString& text) {
        shown << text;
    };
    QEventLoop loop;
    bool later = false;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(
            deliverGuarded([]() -> bool { throw std::runtime_error("device lifted"); }, show));
        EXPECT_FALSE(deliverGuarded([]() -> bool { throw 42; }, show));
        EXPECT_TRUE(deliverGuarded([] { return true; }, show));
    });
    QTimer::singleShot(50, [&] {
        later = true;
        loop.exit(7);
    });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_TRUE(later);
    EXPECT_EQ(shown, QStringList({"device lifted", QString()}));
}

} // namespace
} // namespace kordan
