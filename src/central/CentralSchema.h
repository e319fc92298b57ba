#pragma once

// The central store's tables, all in the PostgreSQL schema "kordan", and their version.
#include <QString>

namespace kordan::central {

class PgConnection;

// The schema version this program creates and understands.
inline constexpr int SchemaVersion = 1;

struct SchemaCheck {
    enum class Outcome {
        Ready,   // the tables are there in this program's version (created now or before)
        Newer,   // a newer program made them: refused, nothing changed
        Foreign, // a schema "kordan" that this program did not make: refused, nothing changed
        Absent,  // no tables of ours yet (only from checkSchema)
        Failed,  // the server refused a statement (rights, connection): error says why
    };
    Outcome outcome = Outcome::Failed;
    bool created = false; // made by this call
    int version = 0;      // the version found
    QString error;        // a Russian text for the user unless Ready

    bool ready() const { return outcome == Outcome::Ready; }
};

// Creates the tables when the database has none of ours yet; otherwise checks their version.
// Two installations preparing the same empty database at once are serialised by a lock.
SchemaCheck prepareSchema(PgConnection& pg);

// Only checks; never creates (the head office view opens the store read-only).
SchemaCheck checkSchema(PgConnection& pg);

} // namespace kordan::central
