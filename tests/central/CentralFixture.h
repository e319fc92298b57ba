#pragma once

// What the central store's tests share: one private cluster per test process, a fresh
// database per test, and local stores ("sites") filled with events and registers.
#include "PgCluster.h"
#include "central/CentralSettings.h"
#include "central/PgConnection.h"
#include "store/Database.h"
#include "support/TempDir.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <tuple>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kordan::test {

// The cluster of this process, started on first use.
PgCluster& sharedCluster();

// One event as the central store keeps it, comparable with a local one.
using EventKey = std::tuple<QString, QString, QString, QString>; // erd, mark, date, time
using EventSet = std::multiset<EventKey>;

// A local store in a scratch folder, as the program creates it.
class LocalSite {
public:
    explicit LocalSite(const QString& name);
    const QString& name() const { return name_; }
    QString path() const { return dir_.file("kordan.dbs"); }
    store::Database& db() { return *db_; }
    std::shared_ptr<store::Database> shared() { return db_; }

    // Runs SQL on the store; fails the test when it fails.
    void exec(const QString& sql);
    void addEvent(const QString& erd, const QString& mark, const QString& date,
                  const QString& time);
    // count events over days from 01.01.2020, a few ERDs and marks.
    void addEvents(int count, int seed = 0);
    void addMark(const QString& number, const QString& location);
    void addErd(const QString& number, const QString& holder);
    // Every event as "dd.mm.yyyy"/"hh:mm" text.
    EventSet events();
    // Closes the store and returns its file's bytes; reopen() opens it again.
    QByteArray closedBytes();
    void reopen();

private:
    QString name_;
    TempDir dir_;
    std::shared_ptr<store::Database> db_;
};

class CentralTest : public ::testing::Test {
protected:
    void SetUp() override;

    PgCluster& cluster() { return sharedCluster(); }
    // Settings that reach this test's database as the superuser over the socket.
    central::CentralSettings settings(const QString& site) const;
    std::unique_ptr<central::PgConnection> connect();
    // SQL on this test's database as the superuser (psql).
    QString sql(const QString& text);
    // The central events of one site in the local text forms.
    EventSet centralEvents(const QString& site);

    QString db_; // this test's database
};

// Runs the event loop until done() or about timeoutMs passed; done()'s last answer.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000);

} // namespace kordan::test
