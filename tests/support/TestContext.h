#pragma once

// Operation contexts for the core tests: over a store (or none), with the test's own
// registers, log and progress, and a fixed clock.
#include "app/OperationLog.h"
#include "app/Progress.h"
#include "store/Database.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreOpen.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace kordan::test {

// The main store open with its registers read.
inline store::OperationContext operationContext(store::Database* db, store::Register& erds,
                                                store::Register& marks, OperationLog& log,
                                                Progress& progress, const QDateTime& now = {},
                                                const QDateTime& epoch = {}) {
    return {{db, true, true, {}, 0}, erds, marks, log, progress, [now] { return now; }, epoch};
}

// A context with registers, a log and a progress of its own, for operations whose test looks
// at none of them.
struct TestContext {
    // progress: the test's own; none given, nothing is recorded.
    explicit TestContext(store::Database* db, const QDateTime& now = {},
                         Progress* progress = nullptr)
        : context(operationContext(db, erds, marks, log, progress ? *progress : none, now)) {}
    TestContext(const TestContext&) = delete;
    // A temporary one lasts to the end of the call it is made for.
    operator store::OperationContext&() { return context; }
    TestContext& operator=(const TestContext&) = delete;

    store::Register erds{store::RegisterKind::Erd};
    store::Register marks{store::RegisterKind::Marks};
    NoLog log;
    NoProgress none;
    store::OperationContext context;
};

// A main store in a scratch folder with both registers read, for operations that add to a
// register.
struct ScratchStore {
    ScratchStore() {
        const store::OpenOutcome o = store::openStore(dir.file("kordan.dbs"), true, marks, erds);
        EXPECT_TRUE(o.db) << o.error.toStdString();
        db = o.db;
    }
    store::OperationContext context(OperationLog& log, Progress& progress,
                                    const QDateTime& now = {}, const QDateTime& epoch = {}) {
        return operationContext(db.get(), erds, marks, log, progress, now, epoch);
    }
    // The store refuses these ERD numbers as a trigger of its own would.
    void refuseErds(const QStringList& numbers) {
        const QString sql = QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON erd WHEN "
                                           "NEW.num_erd IN ('%1') BEGIN SELECT "
                                           "RAISE(ABORT, 'refused'); END;")
                                .arg(numbers.join(QStringLiteral("','")));
        ASSERT_EQ(db->exec(sql.toUtf8().constData()), 0) << db->errorText().toStdString();
    }
    // The ERD register's numbers in its order.
    QStringList erdNumbers() const {
        QStringList out;
        for (int i = 0; i < erds.size(); ++i)
            out << erds.at(i).number;
        return out;
    }

    TempDir dir;
    store::Register marks{store::RegisterKind::Marks};
    store::Register erds{store::RegisterKind::Erd};
    std::shared_ptr<store::Database> db;
};

} // namespace kordan::test
