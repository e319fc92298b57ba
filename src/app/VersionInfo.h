#pragma once

#include <QString>

namespace kordan {

// The program's version facts, shown in the about box.
struct VersionInfo {
    QString fileDescription;
    QString productVersion;
    QString fileVersion;
    QString comments;
    QString legalCopyright;
};

VersionInfo programVersion();

} // namespace kordan
