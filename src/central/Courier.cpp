/*
 * Runs the central store's network work on a dedicated QThread. A QObject moved to that thread
 * receives queued lambdas, so jobs run one at a time in posting order, and each reply is queued
 * back to the thread of the caller's context object. The PgConnection and schemaReady_ are touched
 * only by jobs on the worker thread; only the socket descriptor is shared, under socketMutex_, so
 * the destructor can shut it down and unblock a transfer in progress. stop_ makes still-queued
 * jobs do nothing and is passed to PgConnection::open so a connection attempt can stop as well.
 */
#include "central/Courier.h"

#include "central/CentralSchema.h"
#include "central/CentralSend.h"
#include "central/CentralTexts.h"
#include "central/PgConnection.h"

#include <sys/socket.h>

namespace kordan::central {

Courier::Courier(ConnectParams params)
    : params_(std::move(params)), worker_(std::make_unique<QObject>()) {
    // The worker has no parent, so it can be moved; jobs posted to it run on thread_ once the
    // thread starts.
    worker_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("central-courier"));
    thread_.start();
}

Courier::~Courier() {
    // Set before the shutdown, so a connect that finishes after this point sees stop_ and shuts
    // its own new socket down.
    stop_ = true;
    {
        // A transfer blocked on the network returns at once with an error.
        std::lock_guard lock(socketMutex_);
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
    }
    // The job that is running returns first, hastened by the shutdown above; any job still queued
    // returns without work because stop_ is set.
    thread_.quit();
    thread_.wait();
    // The connection is closed only after the join, when no job can use it any more.
    pg_.reset();
}

void Courier::post(QObject* context, Done done, std::function<CourierReply()> job) {
    QMetaObject::invokeMethod(
        worker_.get(),
        [this, context, done = std::move(done), job = std::move(job)] {
            if (stop_)
                return;
            CourierReply reply = job();
            // The reply is copied into the queued call; because the call is bound to context, Qt
            // drops it when context has been deleted in the meantime.
            QMetaObject::invokeMethod(
                context, [done, reply] { done(reply); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Courier::send(SendPayload payload, QObject* context, Done done) {
    post(context, std::move(done),
         [this, payload = std::move(payload)] { return doSend(payload); });
}

void Courier::check(QObject* context, Done done) {
    post(context, std::move(done), [this] { return doCheck(); });
}

bool Courier::connect(QString& error) {
    // A connection is reused until it reports itself broken.
    if (pg_ && !pg_->broken())
        return true;
    // Clears socket_ before reopening, so the destructor never shuts down a descriptor that was
    // already closed.
    drop();
    PgConnection::Opened opened = PgConnection::open(params_, &stop_);
    if (!opened.connection) {
        error = QString::fromUtf8(texts::NoConnection) + opened.error;
        return false;
    }
    pg_ = std::move(opened.connection);
    std::lock_guard lock(socketMutex_);
    // Published under the lock so the destructor and this thread never race on socket_; if
    // stopping began during open, the socket is shut down here.
    socket_ = pg_->socket();
    if (stop_ && socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    return true;
}

void Courier::drop() {
    {
        std::lock_guard lock(socketMutex_);
        socket_ = -1;
    }
    pg_.reset();
    // The tables are prepared once per connection, so a new connection has to prepare them again.
    schemaReady_ = false;
}

CourierReply Courier::doSend(const SendPayload& payload) {
    CourierReply reply;
    if (!connect(reply.message))
        return reply;
    if (!schemaReady_) {
        const SchemaCheck schema = prepareSchema(*pg_);
        if (!schema.ready()) {
            reply.message = schema.error;
            // Only a newer or foreign schema is refused; a failed preparation stays a plain
            // failure that can be tried again.
            reply.refused = schema.outcome == SchemaCheck::Outcome::Newer ||
                            schema.outcome == SchemaCheck::Outcome::Foreign;
            // A connection that still works is kept; schemaReady_ stays false, so the next send
            // prepares the schema again.
            if (pg_->broken())
                drop();
            return reply;
        }
        schemaReady_ = true;
    }
    const SendResult sent = sendPayload(*pg_, payload);
    if (!sent.committed) {
        // A broken connection is reported as lost contact, anything else as a failed send.
        reply.message = (pg_->broken() ? QString::fromUtf8(texts::NoConnection)
                                       : QString::fromUtf8(texts::SendFailed)) +
                        sent.error;
        if (pg_->broken())
            drop();
        return reply;
    }
    reply.ok = true;
    return reply;
}

CourierReply Courier::doCheck() {
    CourierReply reply;
    // Drops any open connection, so a check always tests a fresh one; the next send then prepares
    // the tables again.
    drop();
    if (!connect(reply.message))
        return reply;
    const SchemaCheck schema = checkSchema(*pg_);
    switch (schema.outcome) {
    case SchemaCheck::Outcome::Ready:
        reply.ok = true;
        reply.message = QStringLiteral("Связь с центральным хранилищем есть, его таблицы "
                                       "готовы (версия схемы %1).")
                            .arg(schema.version);
        break;
    // Counts as a working connection, because doSend creates the tables through prepareSchema on
    // the first send.
    case SchemaCheck::Outcome::Absent:
        reply.ok = true;
        reply.message = QStringLiteral("Связь с центральным хранилищем есть; его таблицы будут "
                                       "созданы при первой отправке.");
        break;
    case SchemaCheck::Outcome::Newer:
    case SchemaCheck::Outcome::Foreign:
        reply.refused = true;
        reply.message = schema.error;
        break;
    // A failure is neither ok nor refused, so trying again may help.
    case SchemaCheck::Outcome::Failed:
        reply.message = schema.error;
        break;
    }
    return reply;
}

} // namespace kordan::central
