/*
 * Splits an initialisation file into lines, each keeping its own ending, so bytes() gives back the
 * same bytes unless setValue changed something. Lookups are linear scans: findSection finds a
 * header, sectionEnd the next header, and findKey a key line between them. Both value and setValue
 * build on these. New lines take the ending the file already uses.
 */
#include "app/IniFile.h"

namespace kordan {

namespace {

bool isSectionHeader(const QByteArray& trimmed) {
    // A ']' anywhere after the '[' makes a header; any text after the ']' is ignored.
    return trimmed.startsWith('[') && trimmed.indexOf(']') > 0;
}

QByteArray sectionName(const QByteArray& trimmed) {
    // For example, "[ Ports ] x" gives "Ports".
    return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
}

bool isComment(const QByteArray& trimmed) {
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QByteArray& bytes) {
    // Only a UTF-8 mark is recognised; it is kept apart so that no line holds it.
    static const QByteArray Bom("\xEF\xBB\xBF");
    qsizetype pos = 0;
    if (bytes.startsWith(Bom)) {
        bom_ = Bom;
        pos = Bom.size();
    }
    while (pos < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.mid(pos, nl - pos);
            line.eol = "\n";
            pos = nl + 1;
        }
        // A CR before the LF moves into the ending, so CRLF files keep CRLF. A file ending in a
        // newline gets no empty last line, because the loop stops at its end.
        if (line.text.endsWith('\r')) {
            line.text.chop(1);
            line.eol.prepend('\r');
        }
        lines_.push_back(std::move(line));
    }
}

int IniFile::findSection(const QByteArray& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The first matching header wins; a repeated section later in the file is never read or
        // changed.
        QByteArray t = lines_[i].text.trimmed();
        if (isSectionHeader(t) && sameName(sectionName(t), section))
            return int(i);
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const {
    size_t i = size_t(sectionLine) + 1;
    // The end is the next header's index or lines_.size(); comments and blank lines do not end a
    // section.
    while (i < lines_.size() && !isSectionHeader(lines_[i].text.trimmed()))
        ++i;
    return int(i);
}

int IniFile::findKey(int sectionLine, const QByteArray& key) const {
    int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QByteArray& text = lines_[size_t(i)].text;
        QByteArray t = text.trimmed();
        // Blank lines, comment lines and lines without '=' are skipped; the first matching key
        // wins.
        qsizetype eq = text.indexOf('=');
        if (t.isEmpty() || isComment(t) || eq < 0)
            continue;
        if (sameName(text.left(eq).trimmed(), key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    int s = findSection(section.toUtf8());
    if (s < 0)
        return std::nullopt;
    int k = findKey(s, key.toUtf8());
    if (k < 0)
        return std::nullopt;
    const QByteArray& text = lines_[size_t(k)].text;
    // Everything after the first '=' is the value, so "a=b=c" gives "b=c".
    return QString::fromUtf8(text.mid(text.indexOf('=') + 1).trimmed());
}

QByteArray IniFile::newEol() const {
    // The first line that has an ending sets the style; a file with no ending anywhere (empty, or
    // one line) gets LF.
    for (const Line& l : lines_)
        if (!l.eol.isEmpty())
            return l.eol;
    return "\n";
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray sec = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    const QByteArray eol = newEol();

    int s = findSection(sec);
    if (s < 0) {
        // A last line without an ending gets one first, or the new header would join it.
        if (!lines_.empty() && lines_.back().eol.isEmpty())
            lines_.back().eol = eol;
        lines_.push_back({"[" + sec + "]", eol});
        lines_.push_back({k + "=" + v, eol});
        return;
    }
    int line = findKey(s, k);
    if (line >= 0) {
        QByteArray& text = lines_[size_t(line)].text;
        // The name is kept as written but trimmed, and the blanks around '=' are dropped, so
        // "Index = 3" set to 15 becomes "Index=15".
        text = text.left(text.indexOf('=')).trimmed() + "=" + v;
        return;
    }
    // After the section's last non-blank line, so blank lines before the next section stay.
    int at = sectionEnd(s);
    // Example: header at 2, key at 3, blank lines at 4 and 5, next header at 6. sectionEnd gives
    // 6, the loop stops at 4, and the new key goes at 4 with the blank lines after it.
    while (at - 1 > s && lines_[size_t(at - 1)].text.trimmed().isEmpty())
        --at;
    // If the line before the new key is the file's last line without an ending, it gets one.
    if (at - 1 >= 0 && lines_[size_t(at - 1)].eol.isEmpty())
        lines_[size_t(at - 1)].eol = eol;
    lines_.insert(lines_.begin() + at, Line{k + "=" + v, eol});
}

QByteArray IniFile::bytes() const {
    QByteArray out = bom_;
    for (const Line& l : lines_)
        out += l.text + l.eol;
    return out;
}

} // namespace kordan
