/*
 * Paints report pages on a paged device from a PageLayout that has already split the table into
 * pages. printReport sets the device's page to the whole sheet with no margins, builds the layout,
 * clamps the requested range and opens one QPainter for all pages. PagePainter then draws each
 * page: title and page number in the layout's rectangles, then the grid in grid units after
 * translating and scaling the painter. place must fill the row and column positions of a page
 * before paintArea reads them.
 */
#include "reports/ReportPrinter.h"

#include "reports/PageLayout.h"
#include "reports/ReportTexts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <set>

namespace kordan::reports {

namespace {

const QColor GridLine(0x80, 0x80, 0x80);
const QColor FixedFill(0xe6, 0xe6, 0xe6);
constexpr double GridLineUnits = 1; // a tenth of a millimetre

// A row of a page and where it starts, in grid units from the grid's top.
struct PlacedRow {
    RowPiece piece;
    double y;
};

class PagePainter {
public:
    PagePainter(QPainter& p, const ReportTable& t, const PageLayout& l) : p_(p), t_(t), l_(l) {}

    // page is 0-based here; the footer shows page + 1 and the layout's page count, so page 0 of
    // three reads with 1 and 3.
    void paint(int page, const ReportSettings& s) {
        p_.setPen(Qt::black);
        p_.setFont(l_.fonts().title);
        p_.drawText(l_.titleRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s.title);
        p_.setFont(l_.fonts().footer);
        p_.drawText(l_.footerRect(), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                    QString::fromUtf8(texts::PageNumber).arg(page + 1).arg(l_.pageCount()));

        // save and restore confine the grid's translation and scale to the grid, so the next
        // page's title and footer are drawn in page coordinates again.
        p_.save();
        p_.translate(l_.gridRect().topLeft());
        p_.scale(l_.scale(), l_.scale());
        place(page);
        // A merged area is reached once for each visible row and column it covers; keying by its
        // first cell paints it once, so a 2×2 area met four times is drawn on the first.
        std::set<std::pair<int, int>> drawn;
        for (const PlacedRow& row : rows_)
            for (size_t k = 0; k < columns_.size(); ++k) {
                const Span area = t_.areaOf(row.piece.row, columns_[k]);
                if (drawn.insert({area.row, area.column}).second)
                    paintArea(area);
            }
        p_.restore();
    }

private:
    // Fixed rows start at y 0 on every page and the page's own row pieces follow below them; xs_
    // runs parallel to columns_, each entry the sum of the widths before it.
    void place(int page) {
        rows_.clear();
        double y = 0;
        // The min keeps a table with fewer rows than fixedRows from reading past its end.
        for (int r = 0; r < std::min(t_.fixedRows(), t_.rowCount()); ++r) {
            rows_.push_back({{r, 0, l_.rowHeight(r), true}, y});
            y += l_.rowHeight(r);
        }
        for (const RowPiece& piece : l_.pageRows(page)) {
            rows_.push_back({piece, y});
            y += piece.height;
        }
        columns_ = l_.pageColumns(page);
        xs_.clear();
        double x = 0;
        for (int c : columns_) {
            xs_.push_back(x);
            x += l_.columnWidth(c);
        }
    }

    void paintArea(const Span& area) {
        // Bounds start beyond any real coordinate so the first matching column and row set them;
        // the rectangle covers only the part of the area placed on this page.
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        for (size_t k = 0; k < columns_.size(); ++k)
            if (columns_[k] >= area.column && columns_[k] <= area.lastColumn()) {
                left = std::min(left, xs_[k]);
                right = std::max(right, xs_[k] + l_.columnWidth(columns_[k]));
            }
        const PlacedRow* cut = nullptr; // a row that is only partly on this page
        for (const PlacedRow& row : rows_)
            if (row.piece.row >= area.row && row.piece.row <= area.lastRow()) {
                top = std::min(top, row.y);
                bottom = std::max(bottom, row.y + row.piece.height);
                if (!row.piece.whole)
                    cut = &row;
            }
        const QRectF rect(left, top, right - left, bottom - top);
        // Fill and border come before the empty-text check so empty cells still show the grid.
        const bool fixed = t_.isFixed(area.row, area.column);
        if (fixed)
            p_.fillRect(rect, FixedFill);
        p_.setPen(QPen(GridLine, GridLineUnits * l_.unit()));
        p_.drawRect(rect);

        const Cell& cell = t_.cell(area.row, area.column);
        if (cell.text.isEmpty())
            return;
        const QFont& font = l_.fontOf(area.row, area.column);
        const QFontMetricsF fm(font, p_.device());
        const QStringList lines = l_.lines(area.row, area.column, rect.width());
        double y = rect.top() + (rect.height() - lines.size() * fm.lineSpacing()) / 2;
        // For a single-row area whose row is cut, y puts the text where the whole row would have
        // it, moved up by the part already on earlier pages, so lines carry on across the break
        // instead of centring in each piece.
        if (cut && area.rows == 1) // lines stay where they were before the row was cut
            y = cut->y - cut->piece.from + l_.paddingY();
        p_.save();
        // The clip keeps lines wider than the cell inside it.
        p_.setClipRect(rect);
        p_.setFont(font);
        p_.setPen(Qt::black);
        for (const QString& line : lines) {
            const double w = fm.horizontalAdvance(line);
            double x = rect.left() + l_.paddingX();
            if (cell.align == Align::Center)
                x = rect.center().x() - w / 2;
            else if (cell.align == Align::Right)
                x = rect.right() - l_.paddingX() - w;
            const double middle = y + fm.lineSpacing() / 2; // a row is cut between lines
            // A line is drawn only where its middle lies inside the rectangle, so a line split by
            // a page break prints on one of the two pages, not on both.
            if (middle > rect.top() && middle < rect.bottom())
                p_.drawText(QPointF(x, y + fm.ascent()), line);
            y += fm.lineSpacing();
        }
        p_.restore();
    }

    QPainter& p_;
    const ReportTable& t_;
    const PageLayout& l_;
    std::vector<PlacedRow> rows_;
    std::vector<int> columns_;
    std::vector<double> xs_;
};

} // namespace

PrintResult printReport(const ReportTable& table, const ReportSettings& settings,
                        QPagedPaintDevice& device, int first, int last) {
    // Full-page mode with zero margins makes the painter's coordinates start at the paper's edge,
    // leaving the settings' own margins to place the grid.
    QPageLayout page = device.pageLayout();
    page.setOrientation(settings.orientation);
    page.setMode(QPageLayout::FullPageMode);
    page.setMargins(QMarginsF(0, 0, 0, 0));
    device.setPageLayout(page);

    PrintResult result;
    // The layout is built after the page is set, so it measures the sheet in the chosen
    // orientation.
    const PageLayout layout(table, settings, &device);
    result.pages = layout.pageCount();
    // With 5 pages: 0 and 0 give 1 to 5, 3 and 9 give 3 to 5, while 6 and 0 give 6 after 5 and no
    // pages.
    first = std::max(1, first);
    last = last <= 0 ? result.pages : std::min(last, result.pages);
    // result.pages is set before this check, so even this failure reports the table's page count.
    if (first > last) {
        result.failure = PrintFailure::NoPagesInRange;
        return result;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        result.failure = PrintFailure::DeviceFailed;
        return result;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter pages(painter, table, layout);
    for (int n = first; n <= last; ++n) {
        // The device is already on its first page; newPage runs only between pages.
        if (n > first)
            device.newPage();
        pages.paint(n - 1, settings);
        ++result.printed;
    }
    painter.end();
    return result;
}

} // namespace kordan::reports
