#pragma once

// Sending one batch to the central store in one transaction.
#include <QString>

namespace kordan::central {

class PgConnection;
struct SendPayload;

struct SendResult {
    bool committed = false; // the server confirmed the COMMIT
    QString error;          // why not (libpq's text)
};

// Events by COPY (straight into the table, or where some are there already through a session
// table and INSERT ... ON CONFLICT DO NOTHING: an event already there is kept as it is);
// register rows through a session table, a row already there taking the text sent. Never
// deletes.
SendResult sendPayload(PgConnection& pg, const SendPayload& payload);

} // namespace kordan::central
