#pragma once

// The sender's network half: one worker thread that holds the connection to the central
// store, prepares its tables once per connection and sends batches. Jobs run one after
// another; each answer is handed back on the thread of the context object.
#include "central/CentralSettings.h"
#include "central/Outbox.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kordan::central {

class PgConnection;

struct CourierReply {
    bool ok = false;      // sent and committed; for a check: connected and the tables usable
    bool refused = false; // trying again will not help until the program or the store changes
    QString message;      // Russian text for the user
};

class Courier {
public:
    explicit Courier(ConnectParams params);
    // Interrupts a connection attempt or a transfer in progress and joins the thread.
    ~Courier();
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    using Done = std::function<void(const CourierReply&)>;
    void send(SendPayload payload, QObject* context, Done done);
    void check(QObject* context, Done done);

private:
    void post(QObject* context, Done done, std::function<CourierReply()> job);
    // On the worker thread.
    CourierReply doSend(const SendPayload& payload);
    CourierReply doCheck();
    bool connect(QString& error);
    void drop();

    ConnectParams params_;
    QThread thread_;
    std::unique_ptr<QObject> worker_;
    std::atomic<bool> stop_{false};
    std::mutex socketMutex_;
    int socket_ = -1;
    std::unique_ptr<PgConnection> pg_;
    bool schemaReady_ = false;
};

} // namespace kordan::central
