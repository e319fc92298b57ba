#pragma once

#include "store/StoreOpen.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace kordan::store {

class Database;

// A main store opened in a lesser state (its registers unread because another program held it
// locked, or read-only because its file could not be written) is made whole as soon as the
// cause is gone: on the timer every few seconds, and before each operation that writes.
class StoreRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr int RetryMs = 2000;

    explicit StoreRecovery(QObject* parent = nullptr);

    // What opening, or a retry, found; the timer runs while an open store lacks something.
    void take(const OpenOutcome& o);
    // Tries again what db lacks, waiting at most busyWaitMs for a lock; db becomes the
    // connection to use from now on. The connection it replaced stays open until closed(): an
    // operation that lets events run (a query) may still be using it. The outcome, or none
    // when nothing was lacking.
    std::optional<OpenOutcome> retry(std::shared_ptr<Database>& db, const QString& path,
                                     Register& marks, Register& erd, int busyWaitMs);
    // The store was closed.
    void closed();

    StoreLack lack() const { return lack_; }
    // What the store lacks, in the words of the operation logs.
    const QString& cause() const { return cause_; }

signals:
    // Time to try again.
    void due();

private:
    void watch(bool open);

    QTimer timer_;
    StoreLack lack_ = StoreLack::None;
    QString cause_;
    std::shared_ptr<Database> retired_;
};

} // namespace kordan::store
