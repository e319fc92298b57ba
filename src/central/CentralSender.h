#pragma once

// Sends what the local store gained to the central store in the background. The sender
// lives on the window's thread and reads and marks the local store there, in short steps
// on the same connection the window uses; the network (connecting, COPY, COMMIT) runs on a
// worker thread of its own, so the window never waits for the server. A failure gives one
// calm state and a retry after a pause that grows up to a limit.
#include "central/CentralSettings.h"
#include "central/Outbox.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace kordan::store {
class Database;
}

namespace kordan::central {

class Courier;
struct CourierReply;

struct SenderPolicy {
    int firstPauseMs = 5000;     // the pause after the first failure; doubled after each one
    int longestPauseMs = 300000; // up to this
    int batchEvents = 20000;     // events per transaction
};

struct SenderState {
    enum class Phase {
        Off,     // no central store set, or no writable store attached
        Idle,    // everything confirmed
        Sending, // a batch is on its way
        Waiting, // the last try failed; another follows by itself
        Refused, // the settings or the server's tables forbid sending; message says why
    };
    Phase phase = Phase::Off;
    qint64 waiting = 0;    // events not yet confirmed by the server
    QDateTime lastSuccess; // UTC; invalid when nothing was ever confirmed
    QString message;       // why sending waits or is refused; empty otherwise
    int unreadable = 0;    // events of this run not sent: their date or time is no real one
    int nextTryMs = 0;     // Waiting: the pause until the next try
};

// One line for the status bar or the administration tab.
QString stateText(const SenderState& state);

class CentralSender : public QObject {
    Q_OBJECT
public:
    explicit CentralSender(const CentralSettings& settings, SenderPolicy policy = {},
                           QObject* parent = nullptr);
    // Stops the worker at once, also in the middle of connecting or sending; what was not
    // confirmed is sent by the next run.
    ~CentralSender() override;

    // The main store, open for writing; nullptr when no writable store is open (the other
    // store is read-only and never sends). Attaching starts a round.
    void attach(std::shared_ptr<store::Database> db);
    // The local store gained events or register rows: send them.
    void wake();
    // Connects anew and looks at the central store's tables; answers with connectionChecked.
    void checkConnection();

    const SenderState& state() const { return state_; }
    const CentralSettings& settings() const { return settings_; }

signals:
    void stateChanged(const kordan::central::SenderState& state);
    void connectionChecked(bool ok, const QString& message);

private:
    void round();
    void send(OutboxBatch batch);
    void readAhead();
    void onReply(quint64 generation, const CourierReply& reply);
    void refreshCounts();
    void fail(SenderState::Phase phase, const QString& message);
    void publish();

    CentralSettings settings_;
    SenderPolicy policy_;
    ConnectCheck connect_;
    QString site_, target_;
    std::shared_ptr<store::Database> db_;
    std::unique_ptr<Courier> courier_;
    std::unique_ptr<Courier> checker_;
    std::optional<OutboxBatch> inFlight_;
    std::optional<OutboxBatch> ahead_; // the next batch, read while inFlight_ travels
    quint64 generation_ = 0;           // bumped on attach: replies for another store are dropped
    bool again_ = false;               // woken while a batch was on its way
    int pauseMs_ = 0;
    QTimer retry_;
    SenderState state_;
};

} // namespace kordan::central
