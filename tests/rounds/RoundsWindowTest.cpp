// The tab "Обходы": routes added, edited and deleted through the route window (bad input
// refused with a box, the window keeping what was typed), Enter in it, routes loaded from a
// file.
#include "RoundsWindow.h"

namespace kordan::test {
namespace {

TEST_F(RoundsWindowTest, RoutesAreAddedEditedAndDeletedThroughTheRouteWindow) {
    auto* add = child<QToolButton>("BAddRoute");
    ASSERT_TRUE(add->isEnabled());
    // Edit stays disabled while the grid has no route to select.
    EXPECT_FALSE(child<QToolButton>("BEditRoute")->isEnabled()); // no route yet

    // Склад first, then Ворота moved above it: the order the guard walks.
    auto seen = answerRoute([](QDialog* d) {
        // Склад is added first, so Ворота starts second in the route's list before "BMarkUp" is
        // pressed.
        typeRoute(d, u("Вечер"), "20:00", "23:00", 60);
        addMark(d, "Склад");
        addMark(d, "Ворота");
        in<QPushButton>(d, "BMarkUp")->click();
        in<QCheckBox>(d, "CBOrdered")->setChecked(true);
    });
    add->click();
    ASSERT_TRUE(seen->opened);
    EXPECT_FALSE(seen->stillOpen);
    EXPECT_TRUE(takeBoxes().empty());
    std::vector<store::Route> routes = storedRoutes();
    ASSERT_EQ(routes.size(), 1u);
    // Stored in the order shown in the window: Ворота (0000A1B2) before Склад (0000A1B3).
    EXPECT_EQ(routes[0].marks, QStringList({"0000A1B2", "0000A1B3"}));
    EXPECT_TRUE(routes[0].ordered);
    // Weekdays left untouched in the window come out as all weekdays, and no ERD means none is
    // required.
    EXPECT_EQ(routes[0].weekdays, store::AllWeekdays);
    EXPECT_TRUE(routes[0].erds.isEmpty());
    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Вечер")}));
    // The grid's second column joins the marks' labels with arrows in route order.
    EXPECT_EQ(column("ASGRoutes", 1), QStringList({u("Ворота → Склад")}));
    // Kept to show that no refused save below changes the stored route.
    const std::vector<store::Route> before = routes;

    // Bad input: a box with the reason, the window open with what was typed, nothing stored.
    struct Bad {
        const char* name;
        const char* start;
        const char* end;
        int interval;
        bool marks;
        const char* box;
    };
    // Each case differs from a valid input in one thing: "Вечер" already exists, 25:00 is no time,
    // "8:00" lacks the hour's leading zero, and 150 minutes exceeds the 06:00–08:00 shift of 120
    // minutes; box is a part of the expected message.
    const Bad cases[] = {
        {"", "20:00", "23:00", 60, true, "Введите название маршрута."},
        {"Вечер", "20:00", "23:00", 60, true, "Маршрут с названием \"Вечер\" уже есть."},
        {"Утро", "20:00", "23:00", 60, false, "В маршруте нет ни одной метки."},
        {"Утро", "25:00", "23:00", 60, true, "Время начала смены \"25:00\" указано неверно."},
        {"Утро", "06:00", "8:00", 60, true, "Время окончания смены \"8:00\" указано неверно."},
        {"Утро", "06:00", "08:00", 0, true, "не меньше 1 минуты"},
        {"Утро", "06:00", "08:00", 150, true, "(150 мин) длиннее смены (120 мин)"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.box);
        // c is captured by reference, which holds because the timer fires during add->click within
        // the same pass of the loop.
        seen = answerRoute([&c](QDialog* d) {
            typeRoute(d, u(c.name), c.start, c.end, c.interval);
            if (c.marks)
                addMark(d, "Гараж");
        });
        add->click();
        ASSERT_TRUE(seen->opened);
        EXPECT_TRUE(seen->stillOpen);
        EXPECT_EQ(seen->name, u(c.name));
        EXPECT_EQ(seen->start, c.start);
        EXPECT_EQ(seen->end, c.end);
        // The window keeps the mark that was added before the refusal.
        EXPECT_EQ(seen->routeMarks.size(), c.marks ? 1 : 0);
        const std::vector<Box> boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Kind::Error);
        EXPECT_TRUE(boxes[0].text.contains(u(c.box))) << boxes[0].text.toStdString();
        EXPECT_EQ(storedRoutes(), before);
    }

    // Edit: the window shows the route; a new interval and an allowed ERD are stored.
    child<QTableWidget>("ASGRoutes")->selectRow(0);
    auto* edit = child<QToolButton>("BEditRoute");
    ASSERT_TRUE(edit->isEnabled());
    seen = answerRoute([](QDialog* d) {
        EXPECT_EQ(in<QLineEdit>(d, "ERouteName")->text(), u("Вечер"));
        EXPECT_TRUE(in<QCheckBox>(d, "CBOrdered")->isChecked());
        in<QSpinBox>(d, "SEInterval")->setValue(30);
        auto* erds = in<QListWidget>(d, "LBRouteErds");
        const auto petrov = erds->findItems(u("Петров"), Qt::MatchStartsWith);
        ASSERT_EQ(petrov.size(), 1);
        // Checking Петров's item lets that ERD walk the route; it is stored by number as 000103.
        petrov.front()->setCheckState(Qt::Checked);
    });
    edit->click();
    ASSERT_TRUE(seen->opened);
    EXPECT_FALSE(seen->stillOpen);
    // The window shows each mark as its label with the number in parentheses.
    EXPECT_EQ(seen->routeMarks, QStringList({u("Ворота (0000A1B2)"), u("Склад (0000A1B3)")}));
    routes = storedRoutes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].intervalMinutes, 30);
    EXPECT_EQ(routes[0].erds, QStringList({"000103"}));
    // Same id: the edit updated the route instead of adding a new one.
    EXPECT_EQ(routes[0].id, before[0].id);

    // Delete asks first; No keeps the route.
    auto* del = child<QToolButton>("BDelRoute");
    ASSERT_TRUE(del->isEnabled());
    // The queued answer to the question box: false is No.
    prompt.answers = {false};
    del->click();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Question);
    EXPECT_EQ(boxes[0].text, u("Удалить маршрут \"Вечер\"?"));
    EXPECT_EQ(storedRoutes().size(), 1u);
    prompt.answers = {true};
    del->click();
    // The second delete shows only its question box, answered Yes.
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_TRUE(storedRoutes().empty());
    EXPECT_EQ(child<QTableWidget>("ASGRoutes")->rowCount(), 0);
    // With the last route gone there is nothing selected to delete.
    EXPECT_FALSE(del->isEnabled());
}

// Enter saves, as in the register's edit window, and never presses a button that moves marks.
TEST_F(RoundsWindowTest, EnterInTheRouteWindowSaves) {
    auto seen = std::make_shared<QStringList>();
    // The timer runs inside the modal window opened by the click at the end of the test.
    QTimer::singleShot(0, [seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // An ASSERT in the lambda leaves only the lambda, not the test.
        ASSERT_NE(d, nullptr);
        typeRoute(d, u("Утро"), "06:00", "08:00", 60);
        addMark(d, "Склад");
        // Return is pressed in the name field; the route's marks are read afterwards, so a button
        // that moved or removed marks would show up in the list.
        QTest::keyClick(in<QLineEdit>(d, "ERouteName"), Qt::Key_Return);
        auto* marks = in<QListWidget>(d, "LBRouteMarks");
        for (int i = 0; i < marks->count(); ++i)
            *seen << marks->item(i)->text();
        // Closes the window if Enter did not, so the opening click returns.
        if (d->isVisible())
            in<QToolButton>(d, "BRouteCancel")->click();
    });
    child<QToolButton>("BAddRoute")->click();
    // Still the one mark, unchanged by the Enter.
    EXPECT_EQ(*seen, QStringList({u("Склад (0000A1B3)")}));
    EXPECT_TRUE(takeBoxes().empty());
    const std::vector<store::Route> routes = storedRoutes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].name, u("Утро"));
    EXPECT_EQ(routes[0].marks, QStringList({"0000A1B3"}));
}

TEST_F(RoundsWindowTest, RoutesLoadFromAFileAndRefusedOnesAreNamed) {
    const QString path = dir.file("routes.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two routes: the second uses 0000FFFF, which is not among the store's three registered marks.
    f.write(R"({"routes": [
        {"name": "Вечер", "marks": ["0000A1B2", "0000A1B3"], "ordered": true, "weekdays": 127,
         "shift_start": "20:00", "shift_end": "23:00", "interval_min": 60, "erds": []},
        {"name": "Чужой", "marks": ["0000FFFF"], "ordered": false, "weekdays": 127,
         "shift_start": "08:00", "shift_end": "20:00", "interval_min": 60, "erds": []}]})");
    f.close();
    // Answers the open-file dialog with the written file, after checking it is the routes dialog.
    world.fileDialog = [path](QFileDialog* d) {
        EXPECT_EQ(d->objectName(), "OpnRoutesDlg");
        return path;
    };
    child<QToolButton>("BLoadRoutes")->click();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A partial load is reported as a warning that counts the added routes and names each refused
    // one with its reason.
    EXPECT_EQ(boxes[0].kind, Kind::Warning);
    EXPECT_TRUE(boxes[0].text.contains(u("Добавлено маршрутов: 1.")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(u("\"Чужой\": Метки 0000FFFF нет в реестре")));
    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Вечер")}));
    // The report's route list follows.
    auto* choice = child<QComboBox>("CBRoundsRoute");
    // Item 0 is not a route; the loaded route follows it at index 1.
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), u("Вечер"));
}
} // namespace
} // namespace kordan::test
