/*
 * Shared support for the central-store tests. One PostgreSQL cluster per process is started on
 * first use and stopped by a gtest global environment. LocalSite is a SQLite store in a temporary
 * folder, opened the way the program opens it, with helpers that insert events and register rows
 * and read all events back as text tuples. CentralTest makes a fresh database for each test. Its
 * helpers connect to that database, run psql on it, and read one site's central events in the
 * local text forms, so the two event sets compare directly.
 */
#include "CentralFixture.h"

#include "store/StoreOpen.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <sqlite3.h>

namespace kordan::test {

namespace {

// A function-local static is built on first call, whatever the order files are initialised in; the
// unique_ptr lets the environment destroy the cluster at a chosen moment.
std::unique_ptr<PgCluster>& clusterSlot() {
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

// Stops the cluster before the process ends.
class ClusterEnvironment : public ::testing::Environment {
public:
    // Runs when gtest finishes, before static destructors, so the cluster is stopped while the
    // process is still whole.
    void TearDown() override { clusterSlot().reset(); }
};

// Registering during static initialisation hands ownership of the environment to gtest; the
// variable exists only to make the call.
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

} // namespace

// A cluster is started only on the first call, so a process whose tests never ask for one starts
// none.
PgCluster& sharedCluster() {
    auto& slot = clusterSlot();
    if (!slot)
        slot = std::make_unique<PgCluster>();
    return *slot;
}

// done() is checked before the deadline, so a condition already true returns true at once. Each
// round handles queued events for up to 20 ms, then sleeps 5 ms rather than spinning.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Opens with creation allowed and new Marks and Erd registers. EXPECT is used because ASSERT
// cannot stop a constructor, so db_ may be null after a failure.
LocalSite::LocalSite(const QString& name) : name_(name) {
    store::Register marks(store::RegisterKind::Marks), erd(store::RegisterKind::Erd);
    store::OpenOutcome out = store::openStore(path(), true, marks, erd);
    EXPECT_TRUE(out.db) << out.error.toStdString();
    db_ = out.db;
}

void LocalSite::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    ASSERT_EQ(db_->exec(text.constData()), SQLITE_OK) << db_->errorText().toStdString();
}

void LocalSite::addEvent(const QString& erd, const QString& mark, const QString& date,
                         const QString& time) {
    // The placeholders follow the events column order (erd, mark, date, time), which is also the
    // order of EventKey.
    store::Statement st(*db_, "INSERT INTO events VALUES(?,?,?,?);");
    st.bind(1, erd);
    st.bind(2, mark);
    st.bind(3, date);
    st.bind(4, time);
    ASSERT_EQ(st.step(), SQLITE_DONE) << db_->errorText().toStdString();
}

// The batch runs in one transaction, committed at the end. OR IGNORE skips a row a constraint
// rejects instead of failing the test.
void LocalSite::addEvents(int count, int seed) {
    store::Transaction tx(*db_);
    store::Statement st(*db_, "INSERT OR IGNORE INTO events VALUES(?,?,?,?);");
    const QDate first(2020, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Worked case, seed 0, i=1500: ERD 0x100+0 gives "000100", mark A0000000+5 gives
        // "A0000005", day 1500/1440=1 gives 02.01.2020, and 60/60 and 1500%60 give "01:00". The
        // seed shifts n by 7919 per step, so seeds give different events.
        const int n = i + seed * 7919;
        st.bind(1, QStringLiteral("%1").arg(0x100 + n % 5, 6, 16, QChar('0')).toUpper());
        st.bind(2, QStringLiteral("%1").arg(0xA0000000u + unsigned(n % 23), 8, 16).toUpper());
        st.bind(3, first.addDays(n / 1440).toString(QStringLiteral("dd.MM.yyyy")));
        st.bind(4, QStringLiteral("%1:%2")
                       .arg((n % 1440) / 60, 2, 10, QChar('0'))
                       .arg(n % 60, 2, 10, QChar('0')));
        ASSERT_EQ(st.step(), SQLITE_DONE);
        // Reset lets the same prepared statement run again with the next bindings.
        st.reset();
    }
    ASSERT_EQ(tx.commit(), SQLITE_OK);
}

// OR REPLACE lets a test change an existing number's text, which simulates an edit.
void LocalSite::addMark(const QString& number, const QString& location) {
    store::Statement st(*db_, "INSERT OR REPLACE INTO marks VALUES(?,?);");
    st.bind(1, number);
    st.bind(2, location);
    ASSERT_EQ(st.step(), SQLITE_DONE);
}

void LocalSite::addErd(const QString& number, const QString& holder) {
    store::Statement st(*db_, "INSERT OR REPLACE INTO erd VALUES(?,?);");
    st.bind(1, number);
    st.bind(2, holder);
    ASSERT_EQ(st.step(), SQLITE_DONE);
}

// Releasing db_ closes the store only if no copy handed out by shared() still holds it.
QByteArray LocalSite::closedBytes() {
    db_.reset();
    QFile file(path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void LocalSite::reopen() {
    db_ = store::Database::open(path(), store::Database::Access::ReadWriteCreate).db;
    ASSERT_TRUE(db_);
}

// A multiset keeps duplicates and compares without regard to row order.
EventSet LocalSite::events() {
    EventSet set;
    store::Statement st(*db_, "SELECT event_erd, event_mark, event_date, event_time FROM events;");
    while (st.step() == SQLITE_ROW)
        set.insert({st.text(0), st.text(1), st.text(2), st.text(3)});
    return set;
}

void CentralTest::SetUp() {
    ASSERT_TRUE(cluster().ok()) << cluster().error().toStdString();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of databases are short; the test's full name is not.
    const QString name = QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name());
    db_ = QStringLiteral("t_%1").arg(qHash(name), 0, 16);
    ASSERT_TRUE(cluster().createDatabase(db_)) << db_.toStdString();
}

central::CentralSettings CentralTest::settings(const QString& site) const {
    central::CentralSettings s;
    s.connection = sharedCluster().socketConnection(db_);
    s.site = site;
    return s;
}

// Connection parameters come from settings(); on failure the EXPECTs report it and a null
// connection is returned.
std::unique_ptr<central::PgConnection> CentralTest::connect() {
    auto params = central::connectParams(settings("x"));
    EXPECT_TRUE(params.ok) << params.error.toStdString();
    auto opened = central::PgConnection::open(params.params);
    EXPECT_TRUE(opened.connection) << opened.error.toStdString();
    return std::move(opened.connection);
}

// psql returns rows separated by newlines, which the tests compare as plain text.
QString CentralTest::sql(const QString& text) {
    bool ok = false;
    QString out = cluster().psql(db_, text, &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    return out;
}

EventSet CentralTest::centralEvents(const QString& site) {
    EventSet set;
    auto pg = connect();
    // to_char renders the central date and time types as DD.MM.YYYY and HH24:MI, as
    // LocalSite::events gives them; the site is bound as $1.
    central::PgResult r =
        pg->query("SELECT erd, mark, to_char(event_date, 'DD.MM.YYYY'), "
                  "to_char(event_time, 'HH24:MI') FROM kordan.events WHERE site = $1",
                  {site.toUtf8()});
    EXPECT_TRUE(central::PgConnection::succeeded(r)) << pg->error().toStdString();
    for (int i = 0; i < central::rowsOf(r); ++i)
        set.insert({central::textOf(r, i, 0), central::textOf(r, i, 1), central::textOf(r, i, 2),
                    central::textOf(r, i, 3)});
    return set;
}

} // namespace kordan::test
