/*
 * Keeps the current lack and its cause and runs a repeating QTimer while an open store lacks
 * something. Each tick emits due so the owner calls retry. retry hands the work to recoverStore
 * and swaps the caller's db for the connection it returns. The replaced connection is held in
 * retired_ until closed().
 */
#include "store/StoreRecovery.h"

namespace kordan::store {

StoreRecovery::StoreRecovery(QObject* parent) : QObject(parent), timer_(this) {
    timer_.setObjectName(QStringLiteral("storeRetryTimer"));
    timer_.setInterval(RetryMs);
    // Each timer tick is forwarded as the due signal.
    connect(&timer_, &QTimer::timeout, this, &StoreRecovery::due);
}

void StoreRecovery::take(const OpenOutcome& o) {
    lack_ = o.lack;
    cause_ = lackCause(o.lack, o.lackError);
    watch(o.db != nullptr);
}

std::optional<OpenOutcome> StoreRecovery::retry(std::shared_ptr<Database>& db, const QString& path,
                                                Register& marks, Register& erd, int busyWaitMs) {
    if (lack_ == StoreLack::None || !db) {
        watch(db != nullptr);
        return std::nullopt;
    }
    OpenOutcome o = recoverStore(db, lack_, path, marks, erd, busyWaitMs);
    // The replaced connection stays alive here; a later replacement overwrites retired_ and
    // releases the earlier one.
    if (o.db != db)
        retired_ = db;
    db = o.db;
    take(o);
    return o;
}

void StoreRecovery::closed() {
    retired_.reset();
    timer_.stop();
}

void StoreRecovery::watch(bool open) {
    // The timer is started only when inactive, so repeated take calls do not restart the interval.
    if (lack_ == StoreLack::None || !open)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

} // namespace kordan::store
