#include "reports/XlsWriter.h"

#include "reports/BiffWriter.h"
#include "reports/OleFile.h"
#include "reports/ReportTexts.h"

namespace kordan::reports {

namespace {

using namespace biff;

// BOF: the build and year of the application that wrote the file, as Excel 97 gives them.
constexpr uint16_t BuildId = 0x0DBB;
constexpr uint16_t BuildYear = 0x07CC;
constexpr uint32_t LowestBiffVersion = 6;

constexpr uint16_t FontHeight = 200;      // twips: 10 points
constexpr uint16_t TitleFontHeight = 280; // 14 points
constexpr uint16_t FontWeightNormal = 400, FontWeightBold = 700;
constexpr uint16_t FontBoldFlag = 0x0001;
constexpr uint16_t AutomaticColour = 0x7FFF;
constexpr uint8_t FontFamilySwiss = 2;
constexpr uint8_t CyrillicCharset = 204;
constexpr int FontRecords = 4;                  // font index 4 does not exist; 0 to 3 are all used
constexpr uint16_t BoldFont = 5, TitleFont = 6; // the records after those four

// XF fields
constexpr uint16_t StyleXfFlags = 0xFFF5; // locked, a style, no parent
constexpr uint16_t CellXfFlags = 0x0001;  // locked, parent style 0
constexpr uint8_t AlignBottom = 0x20;
constexpr uint8_t AlignVCenter = 0x10;
constexpr uint8_t AlignWrap = 0x08;
constexpr uint8_t HorizontalLeft = 1, HorizontalCenter = 2, HorizontalRight = 3;
constexpr uint8_t StyleAttributesUnused = 0xF4;
constexpr uint8_t AlignmentUsed = 0x10;
constexpr uint8_t FontUsed = 0x08, BorderUsed = 0x20, FillUsed = 0x40;
constexpr uint16_t DefaultColours = 0x20C0; // window text on window background
constexpr uint16_t FirstOwnXf = StyleXfs + 1;
constexpr uint16_t TitleXf = FirstOwnXf + 12; // after the cells' twelve
// Thin lines on all four sides in the automatic colour, as the printed grid draws them.
constexpr uint32_t ThinLine = 1;
constexpr uint32_t AutomaticLine = 0x40;
constexpr uint32_t Borders1 = ThinLine | ThinLine << 4 | ThinLine << 8 | ThinLine << 12 |
                              AutomaticLine << 16 | AutomaticLine << 23;
constexpr uint32_t Borders2 = AutomaticLine | AutomaticLine << 7;
constexpr uint32_t SolidFill = uint32_t(1) << 26;
constexpr uint16_t GreyFillColours = 0x2000 | 22; // 25 % grey on window background

constexpr uint16_t BuiltInStyle = 0x8000;
constexpr uint8_t NormalStyle = 0;

constexpr uint16_t Window1Width = 0x4000, Window1Height = 0x2000;
constexpr uint16_t Window1Flags = 0x0038; // scroll bars and sheet tabs shown
constexpr uint16_t TabRatio = 0x0258;
// Grid lines, headers, zeros, default grid colour, outline symbols, selected, paged.
constexpr uint16_t Window2Flags = 0x06B6;
constexpr uint16_t Window2HeaderColour = 0x40;

// Page breaks shown, outline sums below and right, outline symbols shown: Excel's defaults;
// and the print scaled to fit the pages of SETUP.
constexpr uint16_t WsBoolDefaults = 0x04C1;
constexpr uint16_t WsBoolFitToPage = 0x0100;
constexpr uint16_t PagesAcross = 1, PagesDown = 0; // as many pages down as the rows need
constexpr int HeaderFooterChars = 255;

// SETUP: A4 at full size, the orientation chosen, one copy; header and footer margins in
// inches.
constexpr uint16_t PaperA4 = 9;
constexpr uint16_t FullSize = 100;
constexpr uint16_t SetupPortrait = 0x0002;
constexpr uint16_t PrintResolution = 600;
constexpr double HeaderMargin = 0.3;

constexpr uint16_t RowLineHeight = 255; // twips of a line of 10-point Arial
constexpr uint16_t HighestRow = 8190;   // twips: 409.5 points
constexpr uint32_t RowFlags = 0x0100;   // a reserved bit Excel sets
constexpr uint32_t RowHeightSet = 0x0040;
constexpr int NarrowestColumn = 4, WidestColumn = 60; // characters
constexpr int SmallestStream = 4096; // Excel reads a workbook stream kept in small blocks badly

// The rows above the table: its title and an empty row.
int titleRows(const ReportSettings& s) {
    return s.title.isEmpty() ? 0 : XlsTitleRows;
}

// Cells have borders; fixed cells are bold on grey, as printed.
int xfIndex(Align a, bool wrap, bool fixed) {
    return FirstOwnXf + (fixed ? 6 : 0) + int(a) * 2 + (wrap ? 1 : 0);
}

struct XfLook {
    uint16_t font = 0;
    uint32_t borders1 = 0, borders2 = 0;
    uint16_t colours = DefaultColours;
};

void writeXf(Stream& s, uint16_t flags, uint8_t align, uint8_t used, const XfLook& look = {}) {
    s.record(Xf, Data()
                     .u16(look.font)
                     .u16(0) // number format: general
                     .u16(flags)
                     .u8(align)
                     .u8(0) // rotation
                     .u8(0) // indent, shrink, reading order
                     .u8(used)
                     .u32(look.borders1)
                     .u32(look.borders2)
                     .u16(look.colours));
}

void writeFont(Stream& s, uint16_t height, uint16_t weight) {
    s.record(Font, Data()
                       .u16(height)
                       .u16(weight >= FontWeightBold ? FontBoldFlag : 0) // for older readers
                       .u16(AutomaticColour)
                       .u16(weight)
                       .u16(0)
                       .u8(0)
                       .u8(FontFamilySwiss)
                       .u8(CyrillicCharset)
                       .u8(0)
                       .shortString(QStringLiteral("Arial")));
}

// A page header or footer text: & starts a code there, so a text's own & is doubled.
QString headerText(const QString& text) {
    QString out = text;
    return out.replace(u'&', QStringLiteral("&&"));
}

QString cleanSheetName(const QString& name) {
    QString s = name.left(31);
    for (QChar& ch : s)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = u'_';
    return s.isEmpty() ? QStringLiteral("1") : s;
}

// Widths in characters: the longest line of a column's own cells, within limits.
std::vector<int> columnChars(const ReportTable& t) {
    std::vector<int> chars(size_t(t.columnCount()), NarrowestColumn);
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            if (t.areaOf(r, c).columns != 1)
                continue;
            for (const QString& line : t.cell(r, c).text.split(u'\n'))
                chars[size_t(c)] = std::max(chars[size_t(c)], int(line.size()) + 2);
        }
    for (int& w : chars)
        w = std::min(w, WidestColumn);
    return chars;
}

void writeGlobals(Stream& s, const QString& sheetName, const StringTable& strings,
                  qsizetype& sheetOffsetAt) {
    s.record(Bof, Data()
                      .u16(Biff8Version)
                      .u16(GlobalsSubstream)
                      .u16(BuildId)
                      .u16(BuildYear)
                      .u32(0)
                      .u32(LowestBiffVersion));
    s.record(CodePage, Data().u16(Utf16CodePage));
    s.record(Window1, Data()
                          .u16(0)
                          .u16(0)
                          .u16(Window1Width)
                          .u16(Window1Height)
                          .u16(Window1Flags)
                          .u16(0)
                          .u16(0)
                          .u16(1)
                          .u16(TabRatio));
    for (int i = 0; i < FontRecords; ++i)
        writeFont(s, FontHeight, FontWeightNormal);
    writeFont(s, FontHeight, FontWeightBold);
    writeFont(s, TitleFontHeight, FontWeightBold);
    for (int i = 0; i < StyleXfs; ++i)
        writeXf(s, StyleXfFlags, AlignBottom, i == 0 ? 0 : StyleAttributesUnused);
    writeXf(s, CellXfFlags, AlignBottom, 0);
    for (bool fixed : {false, true})
        for (uint8_t h : {HorizontalLeft, HorizontalCenter, HorizontalRight})
            for (bool wrap : {false, true}) {
                XfLook look;
                look.borders1 = Borders1;
                look.borders2 = Borders2 | (fixed ? SolidFill : 0);
                if (fixed) {
                    look.font = BoldFont;
                    look.colours = GreyFillColours;
                }
                writeXf(s, CellXfFlags, uint8_t(h | AlignVCenter | (wrap ? AlignWrap : 0)),
                        AlignmentUsed | BorderUsed | FillUsed | (fixed ? FontUsed : 0), look);
            }
    XfLook title;
    title.font = TitleFont;
    writeXf(s, CellXfFlags, uint8_t(HorizontalLeft | AlignBottom), AlignmentUsed | FontUsed, title);
    s.record(Style, Data().u16(BuiltInStyle | 0).u8(NormalStyle).u8(0xFF));
    sheetOffsetAt = s.record(BoundSheet, Data().u32(0).u8(0).u8(0).shortString(sheetName)) + 4;
    strings.write(s);
    s.record(Eof, QByteArray());
}

// The table's cells from row top of the sheet on: a text cell for each text, a blank one,
// with the borders, for the rest. False with result set when a text does not fit a cell.
bool writeCells(const ReportTable& t, int top, const std::vector<int>& chars, StringTable& strings,
                Stream& cells, std::vector<uint16_t>& rowLines, XlsResult& result) {
    std::vector<uint16_t> blanks; // the run of blank cells being gathered in a row
    int firstBlank = 0;
    auto flush = [&](int r) {
        if (blanks.size() == 1)
            cells.record(
                Blank, Data().u16(uint16_t(top + r)).u16(uint16_t(firstBlank)).u16(blanks.front()));
        else if (!blanks.empty()) {
            Data run;
            run.u16(uint16_t(top + r)).u16(uint16_t(firstBlank));
            for (uint16_t xf : blanks)
                run.u16(xf);
            cells.record(MulBlank, run.u16(uint16_t(firstBlank + int(blanks.size()) - 1)));
        }
        blanks.clear();
    };
    for (int r = 0; r < t.rowCount(); ++r) {
        for (int c = 0; c < t.columnCount(); ++c) {
            const Cell& cell = t.cell(r, c);
            const bool fixed = t.isFixed(r, c);
            if (cell.text.isEmpty() || t.covered(r, c)) {
                if (blanks.empty())
                    firstBlank = c;
                blanks.push_back(uint16_t(xfIndex(Align::Center, false, fixed)));
                continue;
            }
            flush(r);
            if (cell.text.size() > XlsMaxCellText) {
                result.failure = XlsFailure::TextTooLong;
                result.row = r;
                return false;
            }
            const Span area = t.areaOf(r, c);
            int room = 0;
            for (int k = area.column; k <= area.lastColumn(); ++k)
                room += chars[size_t(k)];
            int lines = 0;
            bool wrap = false;
            for (const QString& line : cell.text.split(u'\n')) {
                const int n = std::max(1, int((line.size() + room - 1) / std::max(1, room)));
                lines += n;
                wrap = wrap || n > 1;
            }
            wrap = wrap || lines > 1;
            if (area.rows == 1)
                rowLines[size_t(top + r)] =
                    uint16_t(std::max<int>(rowLines[size_t(top + r)], lines));
            const uint32_t sst = strings.add(cell.text);
            cells.record(LabelSst, Data()
                                       .u16(uint16_t(top + r))
                                       .u16(uint16_t(c))
                                       .u16(uint16_t(xfIndex(cell.align, wrap, fixed)))
                                       .u32(sst));
        }
        flush(r);
    }
    return true;
}

} // namespace

XlsResult xlsWorkbook(const ReportTable& t, const ReportSettings& settings) {
    XlsResult result;
    const int top = titleRows(settings);
    const int rows = top + t.rowCount();
    if (rows > XlsMaxRows) {
        result.failure = XlsFailure::TooManyRows;
        return result;
    }
    if (t.columnCount() > XlsMaxColumns) {
        result.failure = XlsFailure::TooManyColumns;
        return result;
    }
    const std::vector<int> chars = columnChars(t);

    // The sheet's cells, and the strings they use.
    StringTable strings;
    Stream cells;
    std::vector<uint16_t> rowLines(size_t(rows), 1);
    if (top)
        cells.record(LabelSst, Data().u16(0).u16(0).u16(TitleXf).u32(strings.add(settings.title)));
    if (!writeCells(t, top, chars, strings, cells, rowLines, result))
        return result;

    Stream globals;
    qsizetype sheetOffsetAt = 0;
    writeGlobals(globals, cleanSheetName(settings.sheetName), strings, sheetOffsetAt);
    globals.patch32(sheetOffsetAt, uint32_t(globals.size()));

    Stream& s = globals; // the sheet follows the globals in the same stream
    s.record(Bof, Data()
                      .u16(Biff8Version)
                      .u16(SheetSubstream)
                      .u16(BuildId)
                      .u16(BuildYear)
                      .u32(0)
                      .u32(LowestBiffVersion));
    const bool portrait = settings.orientation == QPageLayout::Portrait;
    // Spreadsheet programs read SETUP after WSBOOL.
    s.record(WsBool, Data().u16(WsBoolDefaults | WsBoolFitToPage));
    // Printed like the grid: the title at the top left, the page number at the bottom right.
    s.record(Header,
             Data().string(QStringLiteral("&L") + headerText(settings.title), HeaderFooterChars));
    s.record(Footer, Data().string(QStringLiteral("&R") +
                                       QString::fromUtf8(texts::PageNumber)
                                           .arg(QStringLiteral("&P"), QStringLiteral("&N")),
                                   HeaderFooterChars));
    s.record(Setup, Data()
                        .u16(PaperA4)
                        .u16(FullSize)
                        .u16(1) // first page number
                        .u16(PagesAcross)
                        .u16(PagesDown)
                        .u16(portrait ? SetupPortrait : 0)
                        .u16(PrintResolution)
                        .u16(PrintResolution)
                        .f64(HeaderMargin)
                        .f64(HeaderMargin)
                        .u16(1)); // copies
    for (int c = 0; c < t.columnCount(); ++c)
        s.record(ColInfo, Data()
                              .u16(uint16_t(c))
                              .u16(uint16_t(c))
                              .u16(uint16_t(chars[size_t(c)] * 256))
                              .u16(DefaultCellXf)
                              .u16(0)
                              .u16(0));
    s.record(Dimensions,
             Data().u32(0).u32(uint32_t(rows)).u16(0).u16(uint16_t(t.columnCount())).u16(0));
    for (int r = 0; r < rows; ++r)
        if (rowLines[size_t(r)] > 1)
            s.record(Row, Data()
                              .u16(uint16_t(r))
                              .u16(0)
                              .u16(uint16_t(t.columnCount()))
                              .u16(uint16_t(
                                  std::min<int>(rowLines[size_t(r)] * RowLineHeight, HighestRow)))
                              .u16(0)
                              .u16(0)
                              .u32(RowFlags | RowHeightSet));
    QByteArray workbook = s.bytes();
    workbook += cells.bytes();
    Stream tail;
    tail.record(Window2, Data()
                             .u16(Window2Flags)
                             .u16(0)
                             .u16(0)
                             .u16(Window2HeaderColour)
                             .u16(0)
                             .u16(0)
                             .u16(0)
                             .u32(0));
    const std::vector<Span>& spans = t.spans();
    for (size_t first = 0; first < spans.size(); first += MergesPerRecord) {
        const size_t n = std::min(spans.size() - first, size_t(MergesPerRecord));
        Data merges;
        merges.u16(uint16_t(n));
        for (size_t i = first; i < first + n; ++i)
            merges.u16(uint16_t(top + spans[i].row))
                .u16(uint16_t(top + spans[i].lastRow()))
                .u16(uint16_t(spans[i].column))
                .u16(uint16_t(spans[i].lastColumn()));
        tail.record(MergedCells, merges);
    }
    tail.record(Eof, QByteArray());
    workbook += tail.bytes();
    if (workbook.size() < SmallestStream)
        workbook.append(SmallestStream - workbook.size(), '\0');

    const std::optional<QByteArray> file = oleFile({{QStringLiteral("Workbook"), workbook}});
    if (!file) {
        result.failure = XlsFailure::Container;
        return result;
    }
    result.bytes = *file;
    return result;
}

} // namespace kordan::reports
