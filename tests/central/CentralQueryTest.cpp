// The head office view: the event query on the central store gives, for one site, the very
// table the same query gives on that site's own store, and for all sites the table of a
// store holding both sites' events.
#include "central/CentralQuery.h"

#include "CentralFixture.h"
#include "central/CentralSchema.h"
#include "central/CentralSend.h"
#include "central/Outbox.h"
#include "store/EventQuery.h"
#include "support/TestContext.h"

namespace {

using namespace kordan;
using namespace kordan::central;

void expectSameTable(const store::EventTable& central, const store::EventTable& local,
                     const std::string& what) {
    ASSERT_EQ(central.rowCount(), local.rowCount()) << what;
    for (int r = 0; r < local.rowCount(); ++r) {
        EXPECT_EQ(central.row(r).kind, local.row(r).kind) << what << " row " << r;
        for (int c = 0; c < store::EventTable::Columns; ++c)
            EXPECT_EQ(central.cell(r, c).text, local.cell(r, c).text)
                << what << " row " << r << " column " << c;
    }
    EXPECT_EQ(central.spans(), local.spans()) << what;
    EXPECT_EQ(central.events(), local.events()) << what;
}

class CentralQueryTest : public test::CentralTest {
protected:
    void fill(test::LocalSite& s, int seed) {
        s.addEvents(3000, seed);
        // Descriptions that sort differently as Windows-1251 bytes and as Unicode (Ё and ё
        // come before А there), an empty one, one ERD and one mark in no register.
        s.addErd("000100", "Ёжиков");
        s.addErd("000101", "Андреев");
        s.addErd("000102", "ёлкин");
        s.addErd("000103", "");
        s.addMark("A0000000", "Ворота №2");
        s.addMark("A0000001", "ворота");
        s.addMark("A0000002", "");
        s.addMark("A0000003", "Ёлка");
        s.addEvent("00FFFF", "BBBBBBBB", "01.01.2020", "23:59");
    }
    void send(test::LocalSite& s, PgConnection& pg) {
        OutboxRead read = Outbox::next(s.db(), s.name(), "t", 1000000);
        ASSERT_TRUE(read.ok);
        ASSERT_TRUE(sendPayload(pg, read.batch.payload).committed) << pg.error().toStdString();
    }
};

TEST_F(CentralQueryTest, EqualsTheLocalQueryForOneSiteAndForAll) {
    test::LocalSite a("site a"), b("site b"), both("both");
    fill(a, 1);
    fill(b, 2);
    auto pg = connect();
    ASSERT_TRUE(prepareSchema(*pg).ready());
    send(a, *pg);
    send(b, *pg);
    ASSERT_TRUE(setReadOnly(*pg));
    EXPECT_FALSE(pg->exec("INSERT INTO kordan.sites (site) VALUES ('intruder')"));
    EXPECT_EQ(centralSites(*pg), QStringList({"site a", "site b"}));
    EXPECT_EQ(centralRegister(*pg, store::RegisterKind::Erd, "site a").size(), 4u);

    const store::MarkOrder orders[] = {store::MarkOrder::Number, store::MarkOrder::Location};
    for (test::LocalSite* site : {&a, &b}) {
        for (store::MarkOrder order : orders) {
            for (const QString& erd : {QString(), QStringLiteral("000101")}) {
                store::EventQuery q{erd, QDate(2020, 1, 1), QDate(2020, 1, 31), order};
                const store::EventQueryResult local =
                    store::queryEvents(test::TestContext(&site->db()), q);
                const store::EventQueryResult central = queryCentralEvents(*pg, q, site->name());
                ASSERT_TRUE(central.prepared) << central.error.toStdString();
                ASSERT_GT(local.table.events(), 10);
                expectSameTable(central.table, local.table,
                                site->name().toStdString() + " order " +
                                    std::to_string(int(order)) + " erd " + erd.toStdString());
            }
        }
    }

    // All sites: the same query on one store holding both sites' events, where the sites
    // use different ERD numbers and the same descriptions.
    test::LocalSite c("c"), d("d");
    c.addEvent("000001", "00000001", "03.01.2020", "10:00");
    c.addEvent("000002", "00000002", "03.01.2020", "09:00");
    d.addEvent("000003", "00000001", "03.01.2020", "11:00");
    d.addEvent("000004", "00000001", "03.01.2020", "08:00");
    c.addErd("000001", "Пост");
    d.addErd("000003", "Пост");
    c.addMark("00000001", "Дверь");
    d.addMark("00000001", "Дверь");
    for (const auto& [erd, holder] : {std::pair{"000001", "Пост"}, {"000003", "Пост"}})
        both.addErd(erd, holder);
    both.addMark("00000001", "Дверь");
    for (test::LocalSite* s : {&c, &d})
        for (const auto& [e, m, day, t] : s->events())
            both.addEvent(e, m, day, t);
    auto writer = connect();
    send(c, *writer);
    send(d, *writer);
    for (store::MarkOrder order : orders) {
        store::EventQuery q{QString(), QDate(2020, 1, 3), QDate(2020, 1, 3), order};
        const auto all = queryCentralEvents(*pg, q, QString());
        // Sites a and b have no events that day.
        expectSameTable(all.table, store::queryEvents(test::TestContext(&both.db()), q).table,
                        "all sites");
    }
}

} // namespace
