// The tests' lookup of widgets by name: it finds the one widget of the window and says
// clearly why it cannot.
#include "support/WidgetLookup.h"

#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kordan::test {
namespace {

// Gives w an object name and returns it, so each widget of the test tree takes one expression.
QWidget* named(QWidget* w, const char* name) {
    w->setObjectName(name);
    return w;
}

TEST(WidgetLookup, FindsTheOneWidgetOfTheWindowOrSaysWhy) {
    QWidget window;
    window.setObjectName("FMain");
    auto* page = named(new QWidget(&window), "TSDSD");
    auto* button = static_cast<QToolButton*>(named(new QToolButton(page), "BRead1996"));
    named(new QLabel(page), "LDevice");
    named(new QLabel(page), "Label2");
    // A second Label2, directly under the window, makes that name ambiguous.
    named(new QLabel(&window), "Label2");
    // A dialog parented to the window counts as a window of its own. dialog finds it, but widget
    // does not search inside it, as the LIteration case shows.
    auto* owned = named(new QDialog(&window), "FWait");
    named(new QLabel(owned), "LIteration");

    EXPECT_EQ(widget<QToolButton>(&window, "BRead1996"), button);
    EXPECT_EQ(dialog<QDialog>(&window, "FWait"), owned);
    // A lookup by a base class of the widget's actual type still finds it.
    EXPECT_EQ(widget<QAbstractButton>(&window, "BRead1996"), button);

    const struct {
        const char* name;
        std::function<void()> lookup;
        const char* says;
    } cases[] = {
        {"missing", [&] { widget<QLabel>(&window, "LPortStatus"); }, "no widget named"},
        {"another type", [&] { widget<QToolButton>(&window, "LDevice"); }, "is a QLabel"},
        {"two of the name", [&] { widget<QLabel>(&window, "Label2"); }, "2 widgets named"},
        {"in a window it owns", [&] { widget<QLabel>(&window, "LIteration"); }, "no widget"},
        {"a dialog in the window", [&] { dialog<QWidget>(&window, "TSDSD"); }, "no dialog"},
    };
    // Each lookup must throw std::logic_error whose message contains the expected phrase; a lookup
    // that returns normally is reported as found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.lookup();
            ADD_FAILURE() << "found";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace kordan::test
