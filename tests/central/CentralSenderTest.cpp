// The background sender against a real server: a server that dies mid-send, two sites at
// once, refused settings and servers, TLS, and the least rights the program's role needs.
#include "central/CentralSender.h"

#include "CentralFixture.h"
#include "central/CentralSchema.h"
#include "central/CentralTexts.h"
#include "central/Outbox.h"

#include <QCoreApplication>
#include <QFile>

namespace {

using namespace kordan;
using namespace kordan::central;
using Phase = SenderState::Phase;

SenderPolicy quickPolicy(int batch = 2000) {
    SenderPolicy p;
    p.firstPauseMs = 100;
    p.longestPauseMs = 400;
    p.batchEvents = batch;
    return p;
}

bool allSent(const CentralSender& s) {
    return s.state().phase == Phase::Idle && s.state().waiting == 0;
}

class CentralSenderTest : public test::CentralTest {};

// Stops the server with "immediate" partway through 60000 events, waits through failed retries,
// restarts it, and then requires the central copy to match the site's events exactly.
TEST_F(CentralSenderTest, AServerStoppedMidSendLosesAndDoublesNothing) {
    test::LocalSite site("depot");
    site.addEvents(60000);
    CentralSender sender(settings("depot"), quickPolicy());
    std::vector<SenderState> states;
    QObject::connect(&sender, &CentralSender::stateChanged,
                     [&](const SenderState& s) { states.push_back(s); });
    sender.attach(site.shared());
    // Fewer than 50000 waiting means more than 10000 of the 60000 events have already gone, so the
    // stop falls after some batches were sent.
    ASSERT_TRUE(test::waitFor([&] { return sender.state().waiting < 50000; }));
    ASSERT_TRUE(cluster().stop("immediate")) << cluster().error().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return sender.state().phase == Phase::Waiting; }));
    // A second try fails too, after a longer pause; then the server is back.
    ASSERT_TRUE(test::waitFor([&] { return sender.state().nextTryMs >= 200; }));
    // The count is captured while the server is down so the state text can be checked to show that
    // exact number.
    const qint64 stuck = sender.state().waiting;
    EXPECT_GT(stuck, 0);
    EXPECT_TRUE(sender.state().message.startsWith(QString::fromUtf8(texts::NoConnection)))
        << sender.state().message.toStdString();
    EXPECT_TRUE(stateText(sender.state()).contains(QString::number(stuck)));
    ASSERT_TRUE(cluster().start()) << cluster().error().toStdString();
    // The long limit allows for the retry pauses and the remaining batches after the restart.
    ASSERT_TRUE(test::waitFor([&] { return allSent(sender); }, 120000))
        << stateText(sender.state()).toStdString();
    EXPECT_EQ(centralEvents("depot"), site.events());
    EXPECT_TRUE(sender.state().lastSuccess.isValid());
    // A successful send must clear the earlier connection message.
    EXPECT_TRUE(sender.state().message.isEmpty());
}

// Two senders with batches of 1000 run against the same database at once, and each site's events
// must arrive under its own name.
TEST_F(CentralSenderTest, TwoSitesSendAtOnceIntoAnEmptyDatabase) {
    test::LocalSite a("alpha"), b("beta");
    a.addEvents(8000, 1);
    b.addEvents(8000, 2);
    // Both sites use the same ERD number with different holders, so the erd table must keep one
    // row per site rather than one per ERD.
    a.addErd("000101", "Обходчик А");
    b.addErd("000101", "Обходчик Б");
    CentralSender sa(settings("alpha"), quickPolicy(1000)), sb(settings("beta"), quickPolicy(1000));
    sa.attach(a.shared());
    sb.attach(b.shared());
    ASSERT_TRUE(test::waitFor([&] { return allSent(sa) && allSent(sb); }, 120000))
        << stateText(sa.state()).toStdString() << " / " << stateText(sb.state()).toStdString();
    EXPECT_EQ(centralEvents("alpha"), a.events());
    EXPECT_EQ(centralEvents("beta"), b.events());
    // string_agg is ordered by site, so alpha's row always comes first in the joined text.
    EXPECT_EQ(sql("SELECT string_agg(site || ':' || holder, ',' ORDER BY site) FROM kordan.erd"),
              "alpha:Обходчик А,beta:Обходчик Б");

    // New events after a download: woken, only they go.
    a.addEvents(5, 3);
    sa.wake();
    ASSERT_TRUE(test::waitFor([&] { return allSent(sa); }));
    EXPECT_EQ(centralEvents("alpha"), a.events());
}

// The name becomes the instance suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct FaultCase {
    const char* name;
    enum { WrongPassword, Unreachable, PasswordInString, NewerSchema } kind;
};

class CentralSenderFaultTest : public test::CentralTest,
                               public ::testing::WithParamInterface<FaultCase> {};

// Each fault must settle in a single expected phase with a matching message, and a manual
// connection check must report failure.
TEST_P(CentralSenderFaultTest, GivesOneCalmStateAndSendsNothing) {
    test::LocalSite site("post");
    site.addEvents(20);
    // The store file's bytes are taken while it is closed and compared later, after the sender has
    // been detached.
    const QByteArray storeBefore = site.closedBytes();
    site.reopen();

    CentralSettings s = settings("post");
    // Connection failures leave the sender Waiting to retry, while a bad setting or a newer schema
    // sets Refused.
    Phase expected = Phase::Waiting;
    QString message;
    switch (GetParam().kind) {
    case FaultCase::WrongPassword:
        // The role's real password is "right-one", but the passfile gives "wrong-one", so
        // authentication fails.
        ASSERT_TRUE(cluster().createRole("guard", "right-one"));
        s.connection = cluster().socketConnection(db_, "guard") +
                       " passfile=" + cluster().passFile("wrong.pgpass", "guard", "wrong-one");
        message = QString::fromUtf8(texts::NoConnection);
        break;
    case FaultCase::Unreachable:
        // freePort gives a port with no server on it, and connect_timeout=2 keeps each attempt
        // short.
        s.connection = QStringLiteral("host=127.0.0.1 port=%1 dbname=x connect_timeout=2")
                           .arg(test::freePort());
        message = QString::fromUtf8(texts::NoConnection);
        break;
    case FaultCase::PasswordInString:
        s.connection += " password=secret";
        expected = Phase::Refused;
        message = QString::fromUtf8(texts::PasswordInSettings);
        break;
    case FaultCase::NewerSchema: {
        auto pg = connect();
        // The schema is built first and its version then raised to 2, so the sender finds a schema
        // newer than the one it knows.
        ASSERT_TRUE(prepareSchema(*pg).ready());
        sql("UPDATE kordan.schema_version SET version = 2");
        expected = Phase::Refused;
        // Only the first 40 characters are matched against the start of the state message.
        message = QString::fromUtf8(texts::SchemaNewer).left(40);
        break;
    }
    }
    CentralSender sender(s, quickPolicy());
    int refusals = 0;
    QObject::connect(&sender, &CentralSender::stateChanged, [&](const SenderState& st) {
        refusals += st.phase == Phase::Refused ? 1 : 0;
    });
    sender.attach(site.shared());
    ASSERT_TRUE(test::waitFor([&] { return sender.state().phase == expected; }, 30000))
        << stateText(sender.state()).toStdString();
    EXPECT_TRUE(sender.state().message.startsWith(message)) << sender.state().message.toStdString();
    // A refused setting reads nothing from the store; the others count what waits.
    EXPECT_EQ(sender.state().waiting, GetParam().kind == FaultCase::PasswordInString ? 0 : 20);
    bool checked = false, checkOk = true;
    QObject::connect(&sender, &CentralSender::connectionChecked, [&](bool ok, const QString&) {
        checked = true;
        checkOk = ok;
    });
    // The answer arrives through the connectionChecked signal, so the test waits on the flag set
    // in the slot.
    sender.checkConnection();
    ASSERT_TRUE(test::waitFor([&] { return checked; }, 30000));
    EXPECT_FALSE(checkOk);
    if (expected == Phase::Refused) {
        EXPECT_EQ(refusals, 1);
    }
    if (GetParam().kind == FaultCase::PasswordInString) {
        // Refused before anything was written: the local store is as it was.
        sender.attach(nullptr);
        EXPECT_EQ(site.closedBytes(), storeBefore);
    }
    if (GetParam().kind == FaultCase::NewerSchema) {
        // With a refused schema, the events table that prepareSchema created must stay empty.
        EXPECT_EQ(sql("SELECT count(*) FROM kordan.events"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CentralSenderFaultTest,
                         ::testing::Values(FaultCase{"wrong_password", FaultCase::WrongPassword},
                                           FaultCase{"unreachable", FaultCase::Unreachable},
                                           FaultCase{"password_in_string",
                                                     FaultCase::PasswordInString},
                                           FaultCase{"newer_schema", FaultCase::NewerSchema}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rights the README gives the program's role: enough to send, no DELETE anywhere.
const char* const SiteRights =
    "GRANT USAGE ON SCHEMA kordan TO guard_site; "
    "GRANT SELECT ON kordan.schema_version TO guard_site; "
    "GRANT SELECT, INSERT ON kordan.events TO guard_site; "
    "GRANT SELECT, INSERT, UPDATE ON kordan.marks, kordan.erd, kordan.sites TO guard_site;";

// The program's role gets only SiteRights; it must be able to send events and marks, update a
// mark, and yet fail to delete events.
TEST_F(CentralSenderTest, TheLeastRightsSufficeAndForbidDeletingEvents) {
    auto pg = connect();
    ASSERT_TRUE(prepareSchema(*pg).ready());
    ASSERT_TRUE(cluster().createRole("guard_site", "site-pass"));
    // The grants need the kordan tables, so they run after prepareSchema.
    sql(SiteRights);
    test::LocalSite site("mill");
    site.addEvents(100);
    site.addMark("00000001", "Цех");
    CentralSettings s = settings("mill");
    s.connection = cluster().socketConnection(db_, "guard_site") +
                   " passfile=" + cluster().passFile("site.pgpass", "guard_site", "site-pass");
    CentralSender sender(s, quickPolicy());
    sender.attach(site.shared());
    ASSERT_TRUE(test::waitFor([&] { return allSent(sender); }))
        << stateText(sender.state()).toStdString();
    // The same mark with a new location can only reach the server through UPDATE on kordan.marks.
    site.addMark("00000001", "Цех 2");
    sender.wake();
    ASSERT_TRUE(test::waitFor(
        [&] { return allSent(sender) && sql("SELECT location FROM kordan.marks") == "Цех 2"; }));
    EXPECT_EQ(centralEvents("mill"), site.events());

    // A direct connection built from the same settings acts as guard_site outside the sender.
    auto params = connectParams(s);
    auto asSite = PgConnection::open(params.params);
    ASSERT_TRUE(asSite.connection) << asSite.error.toStdString();
    // The DELETE must fail because the role has no DELETE right; the error should name the events
    // table.
    EXPECT_FALSE(asSite.connection->exec("DELETE FROM kordan.events"));
    EXPECT_TRUE(asSite.connection->error().contains("kordan.events") ||
                asSite.connection->error().contains("events"));
    // The count is read through the fixture's own connection and shows that all 100 rows remain.
    EXPECT_EQ(sql("SELECT count(*) FROM kordan.events"), "100");
}

TEST(CentralTlsTest, SendsOverTlsWithSslmodeRequire) {
    // Options{true} starts a separate cluster with TLS, apart from the shared fixture cluster.
    test::PgCluster tls(test::PgCluster::Options{true});
    ASSERT_TRUE(tls.ok()) << tls.error().toStdString();
    ASSERT_TRUE(tls.createDatabase("guard"));
    ASSERT_TRUE(tls.createRole("guard", "tls-pass"));
    // No schema is prepared here, and the database-wide grant lets the role create schemas in this
    // database.
    tls.psql("guard", "GRANT ALL ON DATABASE guard TO guard");
    const QString pass = tls.passFile("tls.pgpass", "guard", "tls-pass");
    test::LocalSite site("harbour");
    site.addEvents(50);

    CentralSettings s;
    s.site = "harbour";
    s.connection = tls.tcpConnection("guard", "guard") + " sslmode=require passfile=" + pass;
    CentralSender sender(s, quickPolicy());
    sender.attach(site.shared());
    ASSERT_TRUE(test::waitFor([&] { return allSent(sender); }))
        << stateText(sender.state()).toStdString();
    EXPECT_EQ(tls.psql("guard", "SELECT count(*) FROM kordan.events"), "50");

    auto opened = PgConnection::open(connectParams(s).params);
    ASSERT_TRUE(opened.connection) << opened.error.toStdString();
    // pg_stat_ssl shows whether this backend's own connection, found by pg_backend_pid(), uses
    // SSL.
    PgResult r =
        opened.connection->query("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    // "t" is PostgreSQL's text form of a true boolean.
    EXPECT_EQ(textOf(r, 0, 0), "t");

    // The server takes no connection without TLS.
    s.connection = tls.tcpConnection("guard", "guard") + " sslmode=disable passfile=" + pass;
    EXPECT_FALSE(PgConnection::open(connectParams(s).params).connection);
}

// Default settings are not configured, so the sender must stay Off and create no outbox in the
// local store.
TEST(CentralSenderOffTest, AStoreWithoutACentralStoreIsNeverTouched) {
    test::LocalSite site("alone");
    site.addEvents(10);
    const QByteArray before = site.closedBytes();
    site.reopen();
    {
        CentralSender sender(CentralSettings{});
        sender.attach(site.shared());
        sender.wake();
        // Any queued work is run before the checks, so a deferred start would still be seen.
        QCoreApplication::processEvents();
        EXPECT_EQ(sender.state().phase, Phase::Off);
        EXPECT_TRUE(stateText(sender.state()).isEmpty());
        EXPECT_FALSE(Outbox::present(site.db()));
    }
    // The comparison comes after the sender is destroyed at the end of the block, so its teardown
    // must not change the file either.
    EXPECT_EQ(site.closedBytes(), before);
}

} // namespace
