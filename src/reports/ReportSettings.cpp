/*
 * Fills ReportSettings for each grid from fixed per-grid choices and printed column widths: the
 * two registers share one width table and the event grid has its own. printColumnWidth picks the
 * width of one column and reportSettings stores one per column. eventsTitle builds the event
 * grid's title, which reportSettings leaves empty.
 */
#include "reports/ReportSettings.h"

#include "reports/ReportTexts.h"

namespace kordan::reports {

namespace {

constexpr int RegisterWidths[] = {200, 300, 1200};
constexpr int EventLabelWidths[] = {180, 190};
constexpr int EventHourWidth = 78;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

int printColumnWidth(ReportGrid grid, int column, int width) {
    // A negative column keeps the given width unchanged.
    if (column < 0)
        return width;
    if (grid == ReportGrid::Events)
        return column < 2 ? EventLabelWidths[column] : EventHourWidth;
    return column < 3 ? RegisterWidths[column] : width;
}

ReportSettings reportSettings(ReportGrid grid, int columns) {
    ReportSettings s;
    switch (grid) {
    case ReportGrid::Marks:
        s.title = text(texts::MarksTitle);
        s.sheetName = text(texts::MarksSheet);
        s.htmlCellPadding = 2;
        s.htmlNoWrap = true;
        break;
    case ReportGrid::Erd:
        s.title = text(texts::ErdTitle);
        s.sheetName = text(texts::ErdSheet);
        break;
    case ReportGrid::Events:
        s.sheetName = text(texts::EventsSheet);
        s.orientation = QPageLayout::Landscape;
        s.footerSize = 70;
        s.leftMargin = 100;
        s.rightMargin = 70;
        s.repeatFixedColumns = true;
        break;
    }
    // A column the table does not name keeps the width of a column of the grid's kind.
    const int unnamed = grid == ReportGrid::Events ? EventHourWidth : RegisterWidths[2];
    for (int c = 0; c < columns; ++c)
        s.columnWidths.push_back(printColumnWidth(grid, c, unnamed));
    return s;
}

QString eventsTitle(const std::optional<QString>& erd, QDate first, QDate last) {
    QString title = text(texts::EventsTitle);
    if (erd)
        title += text(texts::EventsTitleErd).arg(*erd);
    title += text(texts::EventsTitleFor) + first.toString(text(texts::DateFormat));
    // Only a last date after the first adds the range; an equal or earlier one prints the first
    // date alone.
    if (last > first)
        title += QStringLiteral(" - ") + last.toString(text(texts::DateFormat));
    return title;
}

} // namespace kordan::reports
