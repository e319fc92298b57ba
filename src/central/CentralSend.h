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

// COPY into session tables, then INSERT ... ON CONFLICT: an event already there is kept as
// it is, a register row already there takes the text sent. Never deletes.
SendResult sendPayload(PgConnection& pg, const SendPayload& payload);

} // namespace kordan::central
