#include "store/StoreOpen.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kordan::store {

QString mainStorePath(const QString& exeDir) {
    return exeDir + QString::fromLatin1(StoreFileName);
}

QString otherStorePath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(StoreFileName));
}

int createSchema(Database& db) {
    static const char* const Tables[] = {
        "CREATE TABLE marks(num_mark PRIMARY KEY UNIQUE, location TEXT);",
        "CREATE TABLE erd(num_erd PRIMARY KEY UNIQUE, holder TEXT);",
        "CREATE TABLE events(event_erd NOT NULL, event_mark NOT NULL, event_date NOT NULL, "
        "event_time NOT NULL, PRIMARY KEY (event_erd, event_mark, event_date, event_time));",
    };
    for (const char* sql : Tables)
        if (const int rc = db.exec(sql); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

OpenOutcome openStore(const QString& path, bool mainStore, Register& marks, Register& erd) {
    OpenOutcome out;
    const bool existed = QFileInfo::exists(path);
    Database::Opened opened = Database::open(path, mainStore ? Database::Access::ReadWriteCreate
                                                             : Database::Access::ReadOnly);
    if (!opened.db) {
        out.openFailed = true;
        out.error = opened.error;
        return out;
    }
    if (existed) {
        out.marks = marks.load(*opened.db);
        if (!out.marks.readFailed)
            out.erd = erd.load(*opened.db);
        if (out.readFailed()) {
            marks.clear();
            erd.clear();
            return out; // the connection closes here
        }
        out.db = std::move(opened.db);
        return out;
    }
    marks.clear();
    erd.clear();
    if (createSchema(*opened.db) != SQLITE_OK) {
        out.createFailed = true;
        out.error = opened.db->errorText();
        opened.db.reset();
        if (mainStore)
            QFile::remove(path);
        return out;
    }
    out.created = true;
    out.db = std::move(opened.db);
    return out;
}

} // namespace kordan::store
