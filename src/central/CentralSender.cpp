/*
 * Drives the background upload of the local outbox to the central store. attach binds a writable
 * database and starts a round. round reads the next batch through Outbox and hands it to the
 * Courier, and while it travels readAhead reads the following one. onReply confirms the sent batch
 * locally, then either sends the prepared batch at once or queues another round. Failures go
 * through fail, which stops at Refused or arms a single-shot retry timer whose pause doubles up to
 * the policy's limit. Every state change is emitted as stateChanged, and stateText turns a state
 * into the status line.
 */
#include "central/CentralSender.h"

#include "central/CentralTexts.h"
#include "central/Courier.h"
#include "store/Database.h"

#include <QLocale>

namespace kordan::central {

QString stateText(const SenderState& s) {
    if (s.phase == SenderState::Phase::Off)
        return QString();
    QString text = QStringLiteral("Центральное хранилище: ");
    if (s.phase == SenderState::Phase::Refused)
        return text + s.message;
    // Refused shows only its message. The other active phases show the waiting count and the last
    // success in local time, and Waiting adds its message and the pause.
    text += s.waiting == 0 ? QStringLiteral("всё отправлено")
                           : QStringLiteral("ожидают отправки событий: %1").arg(s.waiting);
    text += QStringLiteral("; последняя отправка: ") +
            (s.lastSuccess.isValid()
                 ? s.lastSuccess.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                 : QStringLiteral("не было"));
    // The pause is rounded up to whole seconds: 1500 ms shows as 2 s and 1000 ms as 1 s.
    if (s.phase == SenderState::Phase::Waiting)
        text += QStringLiteral(". %1 Следующая попытка через %2 с.")
                    .arg(s.message)
                    .arg((s.nextTryMs + 999) / 1000);
    if (s.unreadable > 0)
        text += QStringLiteral(". Не отправлено событий с неверной датой или временем: %1")
                    .arg(s.unreadable);
    return text;
}

CentralSender::CentralSender(const CentralSettings& settings, SenderPolicy policy, QObject* parent)
    : QObject(parent), settings_(settings), policy_(policy), connect_(connectParams(settings)),
      site_(siteName(settings)), target_(targetText(settings)) {
    // The timer fires once per failure, and fail restarts it with the next pause.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &CentralSender::round);
    // Without usable connection parameters no courier is made, and attach then reports Refused
    // while wake and round do nothing.
    if (connect_.ok)
        courier_ = std::make_unique<Courier>(connect_.params);
}

CentralSender::~CentralSender() {
    checker_.reset();
    courier_.reset();
}

void CentralSender::attach(std::shared_ptr<store::Database> db) {
    // Bumping generation_ makes onReply ignore replies still travelling for the previous database.
    // The in-flight batch, the read-ahead batch and the backoff are dropped along with them.
    ++generation_;
    inFlight_.reset();
    ahead_.reset();
    again_ = false;
    retry_.stop();
    pauseMs_ = 0;
    // A read-only database counts as none, and the sender then stays Off.
    db_ = db && !db->readOnly() ? std::move(db) : nullptr;
    state_ = SenderState{};
    if (!settings_.configured() || !db_) {
        publish();
        return;
    }
    if (!connect_.ok) {
        // Refused before the store is read or written.
        state_.phase = SenderState::Phase::Refused;
        state_.message = connect_.error;
        publish();
        return;
    }
    round();
}

void CentralSender::wake() {
    if (!db_ || !courier_)
        return;
    if (inFlight_) {
        again_ = true;
        return;
    }
    // While the retry timer runs, new events only update the count, and the next attempt still
    // waits for the timer.
    if (retry_.isActive()) {
        // The server is away: the pause runs on; only the count changes.
        refreshCounts();
        publish();
        return;
    }
    round();
}

void CentralSender::checkConnection() {
    if (!courier_) {
        emit connectionChecked(false, connect_.error);
        return;
    }
    // A connection of its own, so that a check never waits behind a transfer.
    if (!checker_)
        checker_ = std::make_unique<Courier>(connect_.params);
    checker_->check(this, [this](const CourierReply& reply) {
        emit connectionChecked(reply.ok, reply.message);
    });
}

void CentralSender::refreshCounts() {
    const OutboxState s = Outbox::state(*db_, site_, target_);
    // If the local read fails, the last known counts stay.
    if (s.ok) {
        state_.waiting = s.waiting;
        state_.lastSuccess = s.lastSuccess;
    }
}

void CentralSender::round() {
    if (!db_ || !courier_ || inFlight_)
        return;
    again_ = false;
    OutboxRead read = Outbox::next(*db_, site_, target_, policy_.batchEvents);
    if (!read.ok) {
        fail(SenderState::Phase::Waiting, QString::fromUtf8(texts::LocalFailed) + read.error);
        return;
    }
    refreshCounts();
    // fromRowid equal to lastRowid means nothing new at all, not even unreadable rows, so the
    // sender goes Idle until wake or attach.
    if (read.batch.empty() && read.batch.lastRowid == read.batch.fromRowid) {
        state_.phase = SenderState::Phase::Idle;
        state_.message.clear();
        publish();
        return;
    }
    state_.unreadable += read.batch.unreadable;
    // A batch of only unreadable rows is confirmed locally to step past them. The next round runs
    // from the event loop.
    if (read.batch.empty()) {
        // Only unreadable events: move past them without the network.
        Outbox::confirm(*db_, read.batch, QDateTime::currentDateTimeUtc());
        QTimer::singleShot(0, this, &CentralSender::round);
        return;
    }
    // During a retry the phase stays Waiting, so the status keeps the pause message until a reply
    // succeeds.
    if (state_.phase != SenderState::Phase::Waiting) {
        state_.phase = SenderState::Phase::Sending;
        publish();
    }
    send(std::move(read.batch));
}

void CentralSender::send(OutboxBatch batch) {
    inFlight_ = std::move(batch);
    // The generation at the time of sending travels with the reply, so a reply that arrives after
    // attach switched databases is dropped.
    const quint64 generation = generation_;
    courier_->send(inFlight_->payload, this,
                   [this, generation](const CourierReply& reply) { onReply(generation, reply); });
    // The next batch is read while this one travels, in a step of its own.
    QTimer::singleShot(0, this, &CentralSender::readAhead);
}

void CentralSender::readAhead() {
    if (!db_ || !inFlight_ || ahead_)
        return;
    // Reading starts after the in-flight batch's lastRowid, so the two batches never overlap. A
    // read that fails or finds nothing leaves ahead_ empty, and round reads again later.
    OutboxRead read = Outbox::next(*db_, site_, target_, policy_.batchEvents, inFlight_->lastRowid);
    if (read.ok && read.batch.lastRowid != read.batch.fromRowid)
        ahead_ = std::move(read.batch);
}

void CentralSender::onReply(quint64 generation, const CourierReply& reply) {
    if (generation != generation_ || !inFlight_)
        return;
    OutboxBatch batch = std::move(*inFlight_);
    inFlight_.reset();
    // The read-ahead batch is taken even when the reply failed and is then dropped; the next round
    // reads those rows from the outbox again.
    std::optional<OutboxBatch> ahead = std::move(ahead_);
    ahead_.reset();
    if (!reply.ok) {
        fail(reply.refused ? SenderState::Phase::Refused : SenderState::Phase::Waiting,
             reply.message);
        return;
    }
    // A success resets the backoff, so the next failure starts again from firstPauseMs.
    pauseMs_ = 0;
    QString error;
    if (!Outbox::confirm(*db_, batch, QDateTime::currentDateTimeUtc(), &error)) {
        // The server has the rows; they go again later and are kept once.
        fail(SenderState::Phase::Waiting, QString::fromUtf8(texts::LocalFailed) + error);
        return;
    }
    state_.message.clear();
    state_.phase = SenderState::Phase::Sending;
    state_.unreadable += ahead ? ahead->unreadable : 0;
    // Counting what waits walks every waiting row: between batches it is worked out instead.
    state_.waiting = qMax<qint64>(0, state_.waiting - batch.payload.eventCount - batch.unreadable);
    if (ahead) {
        publish();
        send(std::move(*ahead));
        return;
    }
    // Let the window's events run between batches.
    QTimer::singleShot(0, this, &CentralSender::round);
}

void CentralSender::fail(SenderState::Phase phase, const QString& message) {
    if (db_)
        refreshCounts();
    state_.phase = phase;
    state_.message = message;
    state_.nextTryMs = 0;
    if (phase == SenderState::Phase::Waiting) {
        // The first failure waits firstPauseMs, and each following one doubles the pause up to
        // longestPauseMs, e.g. 1000, 2000, 4000 ms. Refused arms no timer and keeps nextTryMs at
        // 0, so it holds until the next attach.
        pauseMs_ =
            pauseMs_ == 0 ? policy_.firstPauseMs : qMin(pauseMs_ * 2, policy_.longestPauseMs);
        state_.nextTryMs = pauseMs_;
        retry_.start(pauseMs_);
    }
    publish();
}

void CentralSender::publish() {
    emit stateChanged(state_);
}

} // namespace kordan::central
