#pragma once

// How each of the three grids is printed and exported. Sizes and widths are in print units
// of a tenth of a millimetre.
#include <QDate>
#include <QPageLayout>
#include <QString>
#include <optional>
#include <vector>

namespace kordan::reports {

enum class ReportGrid { Marks, Erd, Events };

// Print units per millimetre.
inline constexpr double UnitsPerMm = 10.0;

struct ReportSettings {
    QString title;     // at the top left of every page
    QString sheetName; // of the .xls workbook's one sheet
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int headerSize = 70;  // from the top edge of the paper to the title
    int footerSize = 50;  // from the bottom edge of the paper to the page number line
    int leftMargin = 150; // from the left edge of the paper to the grid and the title
    int rightMargin = 100;
    int titleSpacing = 30; // between the title and the grid, and the grid and the footer
    bool repeatFixedColumns = false;
    std::vector<int> columnWidths; // one per column

    // Fonts: sizes in pixels of a 96 dpi screen, as the grids show them.
    double cellPixels = 11;  // cells; fixed cells are bold
    double titlePixels = 19; // the title
    double footerPixels = 11;

    // The HTML page: cell padding (-1: the browser's) and whether cell texts may wrap.
    int htmlCellPadding = -1;
    bool htmlNoWrap = false;
};

// The design-time settings of a grid; the title of the event grid is set before each print.
ReportSettings reportSettings(ReportGrid grid, int columns);

// The printed width of a column: 200, 300, 1200 for the registers, 180, 190 and 78 for every
// hour column of the event grid; width is kept for a column the table does not name.
int printColumnWidth(ReportGrid grid, int column, int width);

// "КОРДАН : События " [ "ПРС '" erd "' " ] "за " first [ " - " last ]: the second date
// only when it lies after the first.
QString eventsTitle(const std::optional<QString>& erd, QDate first, QDate last);

} // namespace kordan::reports
