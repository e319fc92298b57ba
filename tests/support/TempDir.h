#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kordan::test {

// A scratch folder removed after the test; paths returned end without a separator.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes raw bytes to a file in the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

} // namespace kordan::test
