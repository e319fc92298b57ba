#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kordan {

// An initialisation file ("[Section]" headers, "key=value" lines) edited in place:
// lines that are not changed, comments, unknown keys and sections and line endings all
// stay byte for byte as they were. Section and key names compare case-insensitively.
// Values are UTF-8 text with surrounding blanks trimmed; a leading byte-order mark is skipped.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QByteArray& bytes);

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Changes the key's first line, or adds the key at the end of its section, or adds
    // the section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    QByteArray bytes() const;

private:
    struct Line {
        QByteArray text; // without the line ending
        QByteArray eol;  // "\r\n", "\n" or empty for a last line without one
    };
    int findSection(const QByteArray& section) const;
    int findKey(int sectionLine, const QByteArray& key) const;
    int sectionEnd(int sectionLine) const;
    QByteArray newEol() const;

    QByteArray bom_; // a UTF-8 byte-order mark the file began with, kept when written
    std::vector<Line> lines_;
};

} // namespace kordan
