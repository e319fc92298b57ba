/*
 * Creates a scratch folder backed by QTemporaryDir and reads and writes whole files in it. It
 * throws when the folder cannot be made or a write fails.
 */
#include "support/TempDir.h"

#include <QFile>
#include <stdexcept>

namespace kordan::test {

TempDir::TempDir() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    // A short write counts as a failure, so a returned path holds all the bytes.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
    return f.fileName();
}

QByteArray TempDir::read(const QString& name) const {
    QFile f(file(name));
    // A missing file reads as empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kordan::test
