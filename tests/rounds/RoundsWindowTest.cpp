// The rounds tab of the main window: routes added, edited and deleted through the route
// window (bad input refused with a box, the window keeping what was typed), routes loaded
// from a file, the report grid's rows and colours, printing and saving, and another
// installation's store that is only read.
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
namespace {

QByteArray cp(const char* utf8) {
    return store::cp1251::encode(u(utf8)).value();
}

template <class T> T* child(const char* name) {
    T* w = FMain->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

template <class T> T* in(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What the route window showed after the test's hand went through it.
struct DialogSeen {
    bool opened = false;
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
        FMain->StoreClock = [] {
            return QDateTime(QDate(2013, 12, 10), QTime(12, 0));
        };
        takeBoxes();
    }

    // Runs hand over the route window once it is open, presses "Сохранить", notes what the
    // window shows then and closes it with "Отмена" if it stayed open.
    std::shared_ptr<DialogSeen> answerRoute(std::function<void(QDialog*)> hand) {
        auto seen = std::make_shared<DialogSeen>();
        QTimer::singleShot(0, [seen, hand] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != "FRoute")
                return;
            seen->opened = true;
            hand(d);
            in<QToolButton>(d, "BRouteSave")->click();
            seen->stillOpen = d->isVisible();
            seen->name = in<QLineEdit>(d, "ERouteName")->text();
            seen->start = in<QLineEdit>(d, "EShiftStart")->text();
            seen->end = in<QLineEdit>(d, "EShiftEnd")->text();
            auto* marks = in<QListWidget>(d, "LBRouteMarks");
            for (int i = 0; i < marks->count(); ++i)
                seen->routeMarks << marks->item(i)->text();
            if (d->isVisible())
                in<QToolButton>(d, "BRouteCancel")->click();
        });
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
        const auto found = marks->findItems(u(label), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << label;
        marks->clearSelection();
        found.front()->setSelected(true);
        in<QPushButton>(d, "BMarkAdd")->click();
    }

    std::vector<store::Route> storedRoutes() {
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
        FMain->OpenBase(true); // the tab reads the routes again
        takeBoxes();
    }

    void runReport(const QDate& from, const QDate& to) {
        child<QRadioButton>("RBRoundsPeriod")->setChecked(true);
        child<QDateEdit>("DTPRounds1")->setDate(from);
        child<QDateEdit>("DTPRounds2")->setDate(to);
        auto* run = child<QToolButton>("BRunRounds");
        ASSERT_TRUE(run->isEnabled());
        run->click();
    }
};

TEST_F(RoundsWindowTest, RoutesAreAddedEditedAndDeletedThroughTheRouteWindow) {
    auto* add = child<QToolButton>("BAddRoute");
    ASSERT_TRUE(add->isEnabled());
    EXPECT_FALSE(child<QToolButton>("BEditRoute")->isEnabled()); // no route yet

    // Склад first, then Ворота moved above it: the order the guard walks.
    auto seen = answerRoute([](QDialog* d) {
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
    EXPECT_EQ(routes[0].marks, QStringList({"0000A1B2", "0000A1B3"}));
    EXPECT_TRUE(routes[0].ordered);
    EXPECT_EQ(routes[0].weekdays, store::AllWeekdays);
    EXPECT_TRUE(routes[0].erds.isEmpty());
    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Вечер")}));
    EXPECT_EQ(column("ASGRoutes", 1), QStringList({u("Ворота → Склад")}));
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
        petrov.front()->setCheckState(Qt::Checked);
    });
    edit->click();
    ASSERT_TRUE(seen->opened);
    EXPECT_FALSE(seen->stillOpen);
    EXPECT_EQ(seen->routeMarks, QStringList({u("Ворота (0000A1B2)"), u("Склад (0000A1B3)")}));
    routes = storedRoutes();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].intervalMinutes, 30);
    EXPECT_EQ(routes[0].erds, QStringList({"000103"}));
    EXPECT_EQ(routes[0].id, before[0].id);

    // Delete asks first; No keeps the route.
    auto* del = child<QToolButton>("BDelRoute");
    ASSERT_TRUE(del->isEnabled());
    prompt.answers = {false};
    del->click();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Question);
    EXPECT_EQ(boxes[0].text, u("Удалить маршрут \"Вечер\"?"));
    EXPECT_EQ(storedRoutes().size(), 1u);
    prompt.answers = {true};
    del->click();
    EXPECT_EQ(takeBoxes().size(), 1u);
    EXPECT_TRUE(storedRoutes().empty());
    EXPECT_EQ(child<QTableWidget>("ASGRoutes")->rowCount(), 0);
    EXPECT_FALSE(del->isEnabled());
}

// Enter saves, as in the register's edit window, and never presses a button that moves marks.
TEST_F(RoundsWindowTest, EnterInTheRouteWindowSaves) {
    auto seen = std::make_shared<QStringList>();
    QTimer::singleShot(0, [seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        typeRoute(d, u("Утро"), "06:00", "08:00", 60);
        addMark(d, "Склад");
        QTest::keyClick(in<QLineEdit>(d, "ERouteName"), Qt::Key_Return);
        auto* marks = in<QListWidget>(d, "LBRouteMarks");
        for (int i = 0; i < marks->count(); ++i)
            *seen << marks->item(i)->text();
        if (d->isVisible())
            in<QToolButton>(d, "BRouteCancel")->click();
    });
    child<QToolButton>("BAddRoute")->click();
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
    f.write(R"({"routes": [
        {"name": "Вечер", "marks": ["0000A1B2", "0000A1B3"], "ordered": true, "weekdays": 127,
         "shift_start": "20:00", "shift_end": "23:00", "interval_min": 60, "erds": []},
        {"name": "Чужой", "marks": ["0000FFFF"], "ordered": false, "weekdays": 127,
         "shift_start": "08:00", "shift_end": "20:00", "interval_min": 60, "erds": []}]})");
    f.close();
    FMain->ExecFileDialog = [path](QFileDialog* d) {
        EXPECT_EQ(d->objectName(), "OpnRoutesDlg");
        return path;
    };
    child<QToolButton>("BLoadRoutes")->click();
    const std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Warning);
    EXPECT_TRUE(boxes[0].text.contains(u("Добавлено маршрутов: 1.")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(u("\"Чужой\": Метки 0000FFFF нет в реестре")));
    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Вечер")}));
    // The report's route list follows.
    auto* choice = child<QComboBox>("CBRoundsRoute");
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1), u("Вечер"));
}

TEST_F(RoundsWindowTest, TheReportGridListsTheRoundsInTheirStatusColours) {
    saveNightRoute();
    runReport(QDate(2013, 12, 8), QDate(2013, 12, 9));
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(column("ASGRounds", 0), QStringList({"08.12.2013", "08.12.2013", "08.12.2013",
                                                   "09.12.2013", "09.12.2013", "09.12.2013"}));
    EXPECT_EQ(column("ASGRounds", 2),
              QStringList({"20:00", "21:00", "22:00", "20:00", "21:00", "22:00"}));
    const QStringList statuses = {u("Выполнен"), u("Нарушен порядок"), u("Неполный"),
                                  u("Пропущен"), u("Пропущен"),        u("Пропущен")};
    EXPECT_EQ(column("ASGRounds", 4), statuses);
    EXPECT_EQ(column("ASGRounds", 5)[2], u("Склад"));
    EXPECT_EQ(column("ASGRounds", 8)[0], u("Иванов"));
    const rounds::RoundStatus kinds[] = {rounds::RoundStatus::Done, rounds::RoundStatus::OutOfOrder,
                                         rounds::RoundStatus::Incomplete,
                                         rounds::RoundStatus::Missed};
    auto* grid = child<QTableWidget>("ASGRounds");
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QColor want(QRgb(rounds::statusColour(kinds[qMin(r, 3)])));
        for (int c = 0; c < grid->columnCount(); ++c)
            EXPECT_EQ(grid->item(r, c)->background().color(), want) << r << "," << c;
    }
    // Different colours for different statuses.
    EXPECT_NE(grid->item(0, 0)->background().color(), grid->item(3, 0)->background().color());
    EXPECT_EQ(column("ASGRouteSummary", 0), QStringList({u("Вечер")}));
    EXPECT_EQ(column("ASGRouteSummary", 1), QStringList({"6"}));
    EXPECT_EQ(column("ASGRouteSummary", 5), QStringList({"3"}));
    EXPECT_EQ(column("ASGMarkSummary", 1), QStringList({u("Ворота"), u("Склад")}));
    EXPECT_EQ(column("ASGMarkSummary", 2), QStringList({"3", "2"}));
}

TEST_F(RoundsWindowTest, TheReportPrintsAndSavesWithItsTitle) {
    saveNightRoute();
    auto* print = child<QToolButton>("BPrnRounds");
    EXPECT_FALSE(print->isEnabled()); // nothing to print before a report
    child<QComboBox>("CBRoundsRoute")->setCurrentIndex(1);
    runReport(QDate(2013, 12, 8), QDate(2013, 12, 9));
    ASSERT_TRUE(print->isEnabled());

    const QString pdf = dir.file("rounds.pdf");
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    FMain->ExecPrintDialog = [&](QPrintDialog* d) {
        QPrinter* p = d->printer();
        orientation = p->pageLayout().orientation();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        p->setPrintRange(QPrinter::AllPages);
        return true;
    };
    print->click();
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    const QString text = pdfText(pdf).simplified();
    for (const char* expected :
         {"КОРДАН : Обходы маршрута 'Вечер' за 08.12.2013 - 09.12.2013", "Выполнен",
          "Нарушен порядок", "Неполный", "Пропущен", "Сводка по маршрутам", "Сводка по меткам",
          "Иванов", "Страница 1 из 1"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();

    const QString xls = dir.file("rounds.xls");
    FMain->ExecFileDialog = [xls](QFileDialog*) {
        return xls;
    };
    child<QToolButton>("BExptRounds")->click();
    EXPECT_TRUE(takeBoxes().empty());
    const QJsonObject book = readXls(xls);
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_FALSE(sheets.isEmpty());
    const std::vector<QStringList> cells = jsonCells(sheets[0].toObject());
    QStringList statuses;
    for (const QStringList& row : cells)
        if (row.size() > 4 && row[0] == "08.12.2013")
            statuses << row[4];
    EXPECT_EQ(statuses, QStringList({u("Выполнен"), u("Нарушен порядок"), u("Неполный")}));
    bool summary = false;
    for (const QStringList& row : cells)
        summary = summary || row.value(0) == u("Сводка по маршрутам");
    EXPECT_TRUE(summary);
}

TEST_F(RoundsWindowTest, AnotherInstallationsStoreIsReportedOnAndNeverWritten) {
    TempDir other;
    const QString otherStore = QDir(other.path()).filePath("kordan.dbs");
    makeStore(otherStore, {{"0000A1B2", cp("Ворота")}}, {},
              {{"000102", "0000A1B2", "08.12.2013", "20:10"}});
    {
        auto db = store::Database::open(otherStore, store::Database::Access::ReadWriteCreate).db;
        ASSERT_TRUE(db);
        store::Route r;
        r.name = u("Чужой");
        r.marks = QStringList{"0000A1B2"};
        r.shiftStart = "20:00";
        r.shiftEnd = "22:00";
        r.intervalMinutes = 60;
        ASSERT_TRUE(store::saveRoute(*db, r).ok);
    }
    const QByteArray bytes = fileBytes(otherStore);
    state.StoragePath = other.path();
    FMain->RBSetPathDB->setChecked(true);
    takeBoxes();
    ASSERT_TRUE(state.OtherStoreOpen);

    EXPECT_EQ(column("ASGRoutes", 0), QStringList({u("Чужой")}));
    for (const char* b : {"BAddRoute", "BEditRoute", "BDelRoute", "BLoadRoutes"})
        EXPECT_FALSE(child<QToolButton>(b)->isEnabled()) << b;
    auto* note = child<QLabel>("LRoutesNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(u("только для чтения")));

    runReport(QDate(2013, 12, 8), QDate(2013, 12, 8));
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(column("ASGRounds", 4), QStringList({u("Выполнен"), u("Пропущен")}));
    FMain->CloseBase();
    EXPECT_EQ(fileBytes(otherStore), bytes);
}

} // namespace
} // namespace kordan::test
