#pragma once

// SQLite's file layer with faults of the machine, for the store files a test names. A store
// file made read-only is opened as the library opens a file whose permissions forbid writing:
// read-only, although writing was asked for. (The tests run as root, whom permissions do not
// stop.) Installed as the library's default file layer while the object lives; one at a time.
#include <QSet>
#include <QString>

namespace kordan::test {

class StoreFaults {
public:
    StoreFaults();
    ~StoreFaults();
    StoreFaults(const StoreFaults&) = delete;
    StoreFaults& operator=(const StoreFaults&) = delete;

    // Connections opened from now on find the file read-only, or writable again.
    void setReadOnly(const QString& path, bool on);
    bool readOnly(const char* path) const;

private:
    QSet<QString> readOnly_;
};

} // namespace kordan::test
