/*
 * Builds the main window over a fresh store for each test: SetUp writes the store, starts the
 * window, fixes the clock and empties the box queue, so each test sees only the boxes its own
 * actions raise. The route window is modal, so answerRoute must be called before the click that
 * opens it; its zero-delay timer then runs inside the window's own event loop and fills a
 * DialogSeen that the test reads after the click returns. Widgets are found by object name, under
 * the main window or under the open dialog. saveNightRoute goes around the window and writes to
 * the store directly, then reopens the base so the tab shows what was stored.
 */
#pragma once

// The main window with a small store for the tests of the tab "Обходы": three marks, two
// ERDs and one evening's touches; helpers that work the route window as a user does.
#include "ReportFixture.h"
#include "StoreWindow.h"
#include "rounds/RoundsRun.h"
#include "store/Cp1251.h"
#include "store/Database.h"
#include "window/TFMain.h"
#include "window/rounds/RouteDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kordan::test {

// Gives a UTF-8 literal as the Windows-1251 bytes the store holds, for the names and holders
// passed to makeStore.
inline QByteArray cp(const char* utf8) {
    return store::cp1251::encode(u(utf8)).value();
}

// Looks the widget up by object name anywhere under the main window; a missing one records a
// failure naming it and the null pointer is returned to the caller.
template <class T> T* child(const char* name) {
    T* w = FMain->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Same lookup, but under the given parent, which is how the helpers reach the widgets of the route
// window.
template <class T> T* in(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What the route window showed after the test's hand went through it.
struct DialogSeen {
    bool opened = false;
    // True when the window did not close on "Сохранить", which the tests take as the save being
    // refused.
    bool stillOpen = false; // after "Сохранить"
    QString name, start, end;
    QStringList routeMarks;
};

class RoundsWindowTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        makeStore(
            mainPath(),
            {{"0000A1B2", cp("Ворота")}, {"0000A1B3", cp("Склад")}, {"0000A1B4", cp("Гараж")}},
            {{"000102", cp("Иванов")}, {"000103", cp("Петров")}},
            {
                // 08.12: done, out of order, incomplete; 09.12: nothing
                {"000102", "0000A1B2", "08.12.2013", "20:10"},
                {"000102", "0000A1B3", "08.12.2013", "20:20"},
                {"000102", "0000A1B3", "08.12.2013", "21:10"},
                {"000102", "0000A1B2", "08.12.2013", "21:20"},
                {"000103", "0000A1B2", "08.12.2013", "22:10"},
            });
        start();
        // The clock stands at 10.12.2013 12:00, after every shift of 08.12 and 09.12, so the
        // rounds of those days have all ended.
        world.now = QDateTime(QDate(2013, 12, 10), QTime(12, 0));
        // Drops the boxes that opening the store and starting the window may have shown.
        takeBoxes();
    }

    // Runs hand over the route window once it is open, presses "Сохранить", notes what the
    // window shows then and closes it with "Отмена" if it stayed open.
    std::shared_ptr<DialogSeen> answerRoute(std::function<void(QDialog*)> hand) {
        auto seen = std::make_shared<DialogSeen>();
        // The timer fires only once an event loop runs, which is the loop of the modal window
        // opened by the test's click; any other modal widget, or none, leaves opened false.
        QTimer::singleShot(0, [seen, hand] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != "FRoute")
                return;
            seen->opened = true;
            hand(d);
            in<QToolButton>(d, "BRouteSave")->click();
            // Read right after the Save click: a refused save leaves the window visible with the
            // typed texts still in its fields.
            seen->stillOpen = d->isVisible();
            seen->name = in<QLineEdit>(d, "ERouteName")->text();
            seen->start = in<QLineEdit>(d, "EShiftStart")->text();
            seen->end = in<QLineEdit>(d, "EShiftEnd")->text();
            auto* marks = in<QListWidget>(d, "LBRouteMarks");
            for (int i = 0; i < marks->count(); ++i)
                seen->routeMarks << marks->item(i)->text();
            // A refused window is closed here so that the click that opened it returns to the
            // test.
            if (d->isVisible())
                in<QToolButton>(d, "BRouteCancel")->click();
        });
        // Shared with the timer's lambda, which fills it after answerRoute has returned.
        return seen;
    }

    static void typeRoute(QDialog* d, const QString& name, const QString& start, const QString& end,
                          int interval) {
        in<QLineEdit>(d, "ERouteName")->setText(name);
        in<QLineEdit>(d, "EShiftStart")->setText(start);
        in<QLineEdit>(d, "EShiftEnd")->setText(end);
        in<QSpinBox>(d, "SEInterval")->setValue(interval);
    }

    // Adds the register's mark shown as label to the route.
    static void addMark(QDialog* d, const char* label) {
        auto* marks = in<QListWidget>(d, "LBRegisterMarks");
        // Prefix match, because the items show the label followed by the mark's number; exactly
        // one item must match.
        const auto found = marks->findItems(u(label), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << label;
        // Only the found item may be selected when "BMarkAdd" is pressed, otherwise other marks
        // would be added with it.
        marks->clearSelection();
        found.front()->setSelected(true);
        in<QPushButton>(d, "BMarkAdd")->click();
    }

    std::vector<store::Route> storedRoutes() {
        // Reads the routes from the store itself, not from the grid, so the tests check what was
        // really saved.
        store::RoutesRead read = store::loadRoutes(*state.Db);
        EXPECT_FALSE(read.failed);
        return read.routes;
    }

    QStringList column(const char* grid, int c) {
        auto* g = child<QTableWidget>(grid);
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    }

    void saveNightRoute() {
        store::Route r;
        r.name = u("Вечер");
        r.marks = QStringList{"0000A1B2", "0000A1B3"};
        r.ordered = true;
        r.shiftStart = "20:00";
        r.shiftEnd = "23:00";
        r.intervalMinutes = 60;
        ASSERT_TRUE(store::saveRoute(*state.Db, r).ok);
        // The route went into the store without the window, so the tab learns of it only by
        // opening the base again.
        FMain->OpenBase(true); // the tab reads the routes again
        // Drops any boxes the reopening showed.
        takeBoxes();
    }

    void runReport(const QDate& from, const QDate& to) {
        child<QRadioButton>("RBRoundsPeriod")->setChecked(true);
        child<QDateEdit>("DTPRounds1")->setDate(from);
        child<QDateEdit>("DTPRounds2")->setDate(to);
        auto* run = child<QToolButton>("BRunRounds");
        // The run button must be enabled once a period is chosen; a disabled one would make the
        // click do nothing.
        ASSERT_TRUE(run->isEnabled());
        run->click();
    }
};

} // namespace kordan::test
