#pragma once

// The store keeps every text as Windows-1251 bytes, so that store and archive files move
// between installations unchanged. Texts are converted here, at the database boundary only.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kordan::store::cp1251 {

// The Windows-1251 bytes of text; nothing when any character has no Windows-1251 form.
std::optional<QByteArray> encode(const QString& text);

// The characters of text that Windows-1251 cannot hold, each once, in the order found.
QString unrepresentable(const QString& text);

// Text of Windows-1251 bytes; a byte without a character reads as U+FFFD.
QString decode(const char* bytes, qsizetype size);
inline QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

} // namespace kordan::store::cp1251
