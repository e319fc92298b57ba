// A main store that another program holds locked, or whose file cannot be written, at the
// start: the user is told what is wrong, and the program goes on with the store once the
// cause is gone, without a restart.
#include "store/Database.h"
#include "store/RegisterUpdate.h"
#include "store/StoreOpen.h"
#include "support/RecordingLog.h"
#include "support/StoreFaults.h"
#include "support/WidgetLookup.h"
#include "window/TFMain.h"
#include "window/store/StoreWindow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace kordan::test {
namespace {

// Every test starts with a main store holding one mark, one ERD and one event. That lets the test
// see whether the registers were read.
class StoreRecoveryTest : public StoreWindowTest {
protected:
    void SetUp() override {
        StoreWindowTest::SetUp();
        makeStore(mainPath(), {{"0000000A", "\xE2\xF5\xEE\xE4"}}, {{"000001", "\xCF\xD0\xD1 1"}},
                  {{"000001", "0000000A", "10.12.2026", "09:15"}});
    }
    // The timer that tries again every few seconds.
    static QTimer* retryTimer() { return FMain->findChild<QTimer*>("storeRetryTimer"); }
};

TEST_F(StoreRecoveryTest, AStoreLockedAtTheStartIsReadOnceItIsFree) {
    // A second connection holds an exclusive transaction, so the window's reads fail with
    // "database is locked" at start.
    auto other = std::make_unique<RawDb>(mainPath());
    other->exec("BEGIN EXCLUSIVE;");
    start();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Warning);
    EXPECT_EQ(boxes[0].text,
              u("Хранилище данных %1 занято другой программой (database is locked).\r\nСписки "
                "меток и ПРС будут прочитаны, как только она его освободит; перезапускать "
                "программу не нужно.")
                  .arg(QDir::toNativeSeparators(mainPath())));
    // The store counts as open even though its registers are still unread, and the retry timer is
    // left running to read them later.
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({""}));
    ASSERT_TRUE(retryTimer());
    EXPECT_TRUE(retryTimer()->isActive());

    // Still locked: the registers stay unread, no box again, and a register update adds
    // nothing rather than taking every number for a new one.
    EXPECT_FALSE(FMain->retryStore());
    // Both numbers fail while the store is locked. Reporting them as errors keeps them from being
    // counted as new.
    const store::RegisterUpdateResult r = updateErds({"000001", "000002"});
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(r.errors, 2);
    EXPECT_EQ(r.error, u("хранилище данных занято другой программой (database is locked)"));
    RecordingLog log;
    // storeWritable writes three lines: the operation's title, the cause, and the abort notice.
    EXPECT_FALSE(FMain->storeWritable(log, u("Загрузка данных с УСД")));
    EXPECT_EQ(log.texts(), QStringList({u("Загрузка данных с УСД"),
                                        u("Ошибка хранилища данных: хранилище данных занято "
                                          "другой программой (database is locked)"),
                                        u("Операция прервана")}));
    EXPECT_TRUE(takeBoxes().empty());

    // Committing and dropping the connection frees the lock. After that, one retry must read
    // everything without a box and stop the timer.
    other->exec("COMMIT;");
    other.reset();
    EXPECT_TRUE(FMain->retryStore());
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_FALSE(retryTimer()->isActive());
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"0000000A"}));
    EXPECT_EQ(erdList(), QStringList({u("ПРС 1")}));
    EXPECT_TRUE(test::widget<QToolButton>(FMain, "BDelMark")->isEnabled());
    EXPECT_EQ(test::widget<QLabel>(FMain, "LLastDate")->text(), "10.12.2026");
    // Only 000002 is new now, so one number is added.
    EXPECT_EQ(updateErds({"000001", "000002"}).added, 1);
    EXPECT_TRUE(FMain->storeWritable(log, u("Загрузка данных с УСД")));
}

TEST_F(StoreRecoveryTest, AStoreThatCannotBeWrittenIsWrittenOnceItCanBe) {
    StoreFaults faults;
    // The file is made read-only. Reading still works, but every write attempt fails.
    faults.setReadOnly(mainPath(), true);
    start();
    std::vector<Box> boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Kind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith(
        u("Файл хранилища данных %1 недоступен для записи: он открыт только для чтения.")
            .arg(QDir::toNativeSeparators(mainPath()))))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(state.MainStoreOpen);
    EXPECT_EQ(gridColumn("ASGMarks", 1), QStringList({"0000000A"})); // read as ever
    EXPECT_TRUE(retryTimer()->isActive());

    const QString cause =
        u("файл хранилища данных недоступен для записи (attempt to write a readonly database)");
    // A register update reports the same cause that storeWritable logs as its second line.
    EXPECT_EQ(updateErds({"000002"}).error, cause);
    RecordingLog log;
    EXPECT_FALSE(FMain->storeWritable(log, u("Поиск новых ПРС")));
    EXPECT_EQ(log.texts()[1], u("Ошибка хранилища данных: ") + cause);
    EXPECT_FALSE(FMain->retryStore());

    faults.setReadOnly(mainPath(), false);
    // Once the file is writable again, a retry reopens the store for writing and stops the timer.
    EXPECT_TRUE(FMain->retryStore());
    EXPECT_FALSE(retryTimer()->isActive());
    EXPECT_TRUE(state.Db->writable());
    EXPECT_EQ(updateErds({"000002"}).added, 1);
    RawDb raw(mainPath());
    // The erd table now holds the original number plus the one just added.
    EXPECT_EQ(raw.rows("SELECT num_erd FROM erd ORDER BY num_erd").size(), 2u);
    EXPECT_TRUE(takeBoxes().empty());
}

} // namespace
} // namespace kordan::test
