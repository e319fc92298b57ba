#pragma once

// Readable gtest output for the Qt values that tests compare.
#include <QDateTime>
#include <QString>
#include <ostream>

inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toStdString()
                        : std::string("(null)"));
}

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
