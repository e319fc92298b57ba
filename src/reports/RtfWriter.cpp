/*
 * Writes a table as an RTF document: a header declaring code page 1251, one Arial font and a
 * colour table, an A4 page in the settings' orientation, an optional bold title, then one RTF
 * table row per table row. rtfText escapes each cell's text, and column edges come from the
 * settings' printed widths scaled to the width between the margins. Merged areas become one wide
 * cell across columns and a \clvmgf/\clvmrg chain down rows.
 */
#include "reports/RtfWriter.h"

#include "store/Cp1251.h"

namespace kordan::reports {

namespace {

// A4 in twips, a twentieth of a point; landscape swaps the two.
constexpr int A4Short = 11906, A4Long = 16838; // twips
constexpr int PageMargin = 567;                // 1 cm
constexpr int CellGap = 40;                    // half the space between cell texts
constexpr int FontSize = 16;                   // half-points: a time fits an hour column
constexpr int TitleSize = 28;

const char* const Border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";

const char* alignWord(Align a) {
    switch (a) {
    case Align::Left:
        return "\\ql";
    case Align::Right:
        return "\\qr";
    case Align::Center:
        break;
    }
    return "\\qc";
}

} // namespace

QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // RTF's own control characters are escaped with a backslash.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Any other control character is dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u)));
            const std::optional<QByteArray> b = store::cp1251::encode(QString(ch));
            // The fallback must be exactly one character, so text that is not one cp1251 byte
            // becomes '?'; the byte is written as two hex digits.
            if (b && b->size() == 1)
                out += "\\'" + QByteArray::number(uchar(b->at(0)), 16).rightJustified(2, '0');
            else
                out += '?';
        }
    }
    return out;
}

QByteArray rtfDocument(const ReportTable& t, const ReportSettings& s) {
    const bool landscape = s.orientation == QPageLayout::Landscape;
    // Colour 1 is black and colour 2 the light grey that \clcbpat2 gives fixed cells.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red230\\green230\\blue230;}\n";
    out += "\\paperw" + QByteArray::number(landscape ? A4Long : A4Short) + "\\paperh" +
           QByteArray::number(landscape ? A4Short : A4Long);
    for (const char* m : {"\\margl", "\\margr", "\\margt", "\\margb"})
        out += m + QByteArray::number(PageMargin);
    out += landscape ? "\\landscape\\sectd\\lndscpsxn\n" : "\\sectd\n";
    if (!s.title.isEmpty())
        out += "\\pard\\ql\\sa200\\b\\f0\\fs" + QByteArray::number(TitleSize) + " " +
               rtfText(s.title) + "\\b0\\par\n";

    // The printed widths, stretched or shrunk to the width between the margins.
    std::vector<int> right; // the right edge of each column, in twips
    // Widths missing from the settings or negative count as 0.
    double units = 0;
    for (int c = 0; c < t.columnCount(); ++c)
        units += c < int(s.columnWidths.size()) ? std::max(0, s.columnWidths[size_t(c)]) : 0;
    const double textWidth = (landscape ? A4Long : A4Short) - 2 * PageMargin;
    // Portrait registers: 11906 − 1134 = 10772 twips over 200 + 300 + 1200 = 1700 units gives
    // about 6.34 twips per unit and edges 1267, 3168 and 10772; with no widths at all every edge
    // is 0.
    const double twipsPerUnit = units > 0 ? textWidth / units : 0;
    double x = 0;
    for (int c = 0; c < t.columnCount(); ++c) {
        x += (c < int(s.columnWidths.size()) ? std::max(0, s.columnWidths[size_t(c)]) : 0) *
             twipsPerUnit;
        // Each edge is rounded from the running sum, so rounding errors never add up along the
        // row.
        right.push_back(int(x + 0.5));
    }
    for (int r = 0; r < t.rowCount(); ++r) {
        out += "\\trowd\\trgaph" + QByteArray::number(CellGap) + "\\trleft0";
        // \trhdr makes fixed rows repeat at the top of each page.
        if (r < t.fixedRows())
            out += "\\trhdr";
        // Cell definitions go into out while contents gather in texts, since RTF wants every
        // \cellx of a row before its paragraphs.
        QByteArray texts;
        for (int c = 0; c < t.columnCount();) {
            const Span area = t.areaOf(r, c);
            if (area.column != c) { // inside an area begun in an earlier column of this row
                ++c;
                continue;
            }
            // The first row of a vertical merge starts it and later rows continue it; they still
            // need their own definition and an empty \cell.
            if (area.rows > 1)
                out += area.row == r ? "\\clvmgf" : "\\clvmrg";
            out += "\\clvertalc";
            out += Border;
            if (t.isFixed(r, c))
                out += "\\clcbpat2";
            // A horizontal merge is a single cell reaching the right edge of its last column.
            out += "\\cellx" + QByteArray::number(right[size_t(area.lastColumn())]);
            texts += "\\pard\\intbl";
            // Alignment comes from the area's first row, also in the rows that continue it.
            texts += alignWord(t.cell(area.row, c).align);
            texts += "\\f0\\fs" + QByteArray::number(FontSize) + " ";
            // Only the area's first row carries text.
            if (area.row == r)
                texts += rtfText(t.cell(r, c).text);
            texts += "\\cell\n";
            // Steps past every column the area covers.
            c += area.columns;
        }
        out += "\n" + texts + "\\row\n";
    }
    // An empty paragraph ends the table before the document's group closes.
    out += "\\pard\\par\n}\n";
    return out;
}

} // namespace kordan::reports
