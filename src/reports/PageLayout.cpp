/*
 * Lays a table out on a paint device in four steps that the constructor runs in order: the fonts
 * shrink until lines that must stay whole fit their columns, rows are measured with those fonts,
 * columns are split into bands that fit the grid's width, and rows into bands that fit its height.
 * Sizes are in grid units, which start as device pixels converted from print units by unit_ and
 * become device pixels again through scale_ once the widest band is known. Pages run across the
 * column bands first: page p shows column band p mod bands and row band p div bands.
 */
#include "reports/PageLayout.h"

#include "reports/CellText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <cmath>

namespace kordan::reports {

namespace {

// Multiplied by unit_ to give the padding in grid units.
constexpr double PaddingX = 4; // print units around a cell's text
constexpr double PaddingY = 3;
// The cell fonts never shrink below half their size, however wide a kept line is.
constexpr double SmallestFontScale = 0.5;

// A sans-serif face with Cyrillic letters; the first one installed is used.
QFont reportFont(double pixels, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans"), QStringLiteral("FreeSans")});
    f.setStyleHint(QFont::SansSerif);
    // Pixels at 96 dpi converted to points: 12 px gives 9 pt.
    f.setPointSizeF(pixels * 72.0 / 96.0); // pixels of a 96 dpi screen
    f.setBold(bold);
    return f;
}

double lineSpacing(const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(font, device).lineSpacing();
}

} // namespace

PageLayout::PageLayout(const ReportTable& table, const ReportSettings& s, QPaintDevice* device)
    : table_(table), device_(device), unit_(device->logicalDpiY() / (25.4 * UnitsPerMm)) {
    padX_ = PaddingX * unit_;
    padY_ = PaddingY * unit_;
    for (int c = 0; c < table.columnCount(); ++c) {
        // Columns beyond the settings' list, and negative widths, get width 0.
        const int units = c < int(s.columnWidths.size()) ? s.columnWidths[size_t(c)] : 0;
        columnWidths_.push_back(std::max(0, units) * unit_);
    }
    fonts_.cell = reportFont(s.cellPixels, false);
    fonts_.fixed = reportFont(s.cellPixels, true);
    fonts_.title = reportFont(s.titlePixels, false);
    fonts_.footer = reportFont(s.footerPixels, false);
    // Runs after columnWidths_ and padX_ are set, because makeFonts measures against them, and
    // before measureRows, which must use the shrunk fonts.
    makeFonts(table);

    const double width = device->width();
    const double height = device->height();
    const double left = s.leftMargin * unit_;
    const double right = width - s.rightMargin * unit_;
    const double spacing = s.titleSpacing * unit_;
    titleRect_ =
        QRectF(left, s.headerSize * unit_, right - left, lineSpacing(fonts_.title, device));
    const double footerLine = lineSpacing(fonts_.footer, device);
    footerRect_ =
        QRectF(left, height - s.footerSize * unit_ - footerLine, right - left, footerLine);
    const double gridTop = titleRect_.bottom() + spacing;
    // The grid lies between the title and the footer with titleSpacing on both sides, and is never
    // less than 1 pixel high even when the margins overlap.
    gridRect_ =
        QRectF(left, gridTop, right - left, std::max(1.0, footerRect_.top() - spacing - gridTop));

    // The order matters: makeRowBands reads scale_, which makeColumnBands sets.
    measureRows(table);
    makeColumnBands(table, s.repeatFixedColumns);
    makeRowBands(table);
}

const QFont& PageLayout::fontOf(int row, int column) const {
    return table_.isFixed(row, column) ? fonts_.fixed : fonts_.cell;
}

QStringList PageLayout::lines(int row, int column, double width) const {
    const Cell& cell = table_.cell(row, column);
    return cellLines(cell.text, fontOf(row, column), device_, width - 2 * padX_, cell.keepLines);
}

const std::vector<int>& PageLayout::pageColumns(int page) const {
    // With 3 column bands, page 4 is column band 4 % 3 = 1 of row band 4 / 3 = 1.
    return columnBands_[size_t(page) % columnBands_.size()];
}

const std::vector<RowPiece>& PageLayout::pageRows(int page) const {
    return rowBands_[size_t(page) / columnBands_.size()];
}

// Lines that must stay whole set the font: it shrinks until the widest of them fits.
void PageLayout::makeFonts(const ReportTable& t) {
    // The smallest room-to-need ratio over all kept cells, starting at 1 for no shrinking.
    double fit = 1;
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            const Cell& cell = t.cell(r, c);
            if (!cell.keepLines || cell.text.isEmpty() || t.covered(r, c))
                continue;
            const Span area = t.areaOf(r, c);
            // The room is the widths of the spanned columns less the padding on both sides.
            double room = -2 * padX_;
            for (int k = area.column; k <= area.lastColumn(); ++k)
                room += columnWidths_[size_t(k)];
            const double need = widestLine(cell.text, fontOf(r, c), device_);
            if (need > room && need > 0)
                fit = std::min(fit, room / need);
        }
    fit = std::max(fit, SmallestFontScale);
    if (fit < 1) {
        fit *= 0.98; // what hinting at the smaller size may add
        // Only the cell and fixed fonts shrink; the title and footer fonts keep their sizes.
        for (QFont* f : {&fonts_.cell, &fonts_.fixed})
            f->setPointSizeF(f->pointSizeF() * fit);
    }
}

void PageLayout::measureRows(const ReportTable& t) {
    const double cellLine = lineSpacing(fonts_.cell, device_);
    const double fixedLine = lineSpacing(fonts_.fixed, device_);
    // Every row starts at one line of the taller font plus padding, even when it has no text.
    rowHeights_.assign(size_t(t.rowCount()), std::max(cellLine, fixedLine) + 2 * padY_);
    auto need = [&](int r, int c, const Span& area) {
        double width = 0;
        for (int k = area.column; k <= area.lastColumn(); ++k)
            width += columnWidths_[size_t(k)];
        const double line = t.isFixed(r, c) ? fixedLine : cellLine;
        return lines(r, c, width).size() * line + 2 * padY_;
    };
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) {
            const Span area = t.areaOf(r, c);
            // Only the first column of a one-row area counts here; areas over several rows are
            // handled below.
            if (area.rows == 1 && area.column == c && !t.cell(r, c).text.isEmpty())
                rowHeights_[size_t(r)] = std::max(rowHeights_[size_t(r)], need(r, c, area));
        }
    // An area over several rows lengthens its last row when its text needs more room.
    for (const Span& s : t.spans()) {
        if (s.rows == 1 || t.cell(s.row, s.column).text.isEmpty())
            continue;
        double have = 0;
        for (int r = s.row; r <= s.lastRow(); ++r)
            have += rowHeights_[size_t(r)];
        // Example: an area over two rows of 20 whose text needs 55 adds 15 to its last row.
        const double missing = need(s.row, s.column, s) - have;
        if (missing > 0)
            rowHeights_[size_t(s.lastRow())] += missing;
    }
}

void PageLayout::makeColumnBands(const ReportTable& t, bool repeatFixed) {
    std::vector<int> fixed;
    double fixedWidth = 0;
    // Without repeating, the fixed columns are banded in order like any other column.
    const int first = repeatFixed ? t.fixedColumns() : 0;
    for (int c = 0; c < first; ++c) {
        fixed.push_back(c);
        fixedWidth += columnWidths_[size_t(c)];
    }
    double widest = 0;
    for (int c = first; c < t.columnCount(); ++c)
        widest = std::max(widest, columnWidths_[size_t(c)]);
    // The grid shrinks as a whole when even one column beside the fixed ones would not fit.
    if (fixedWidth + widest > gridRect_.width())
        scale_ = gridRect_.width() / (fixedWidth + widest);
    // The grid's width in grid units, with a tiny margin so that rounding does not push a column
    // that just fits onto the next band.
    const double room = gridRect_.width() / scale_ * (1 + 1e-9);

    std::vector<int> band = fixed;
    double used = fixedWidth;
    for (int c = first; c < t.columnCount(); ++c) {
        const double w = columnWidths_[size_t(c)];
        // A band takes at least one column beside the fixed ones before it can be closed, so no
        // band is left with only fixed columns while columns remain.
        if (band.size() > fixed.size() && used + w > room) {
            columnBands_.push_back(band);
            band = fixed;
            used = fixedWidth;
        }
        band.push_back(c);
        used += w;
    }
    // The last band; it holds only the fixed columns when the table has no other columns.
    columnBands_.push_back(band);
}

void PageLayout::makeRowBands(const ReportTable& t) {
    double fixedHeight = 0;
    // The fixed rows are drawn on every page, so they stay out of the bands and their height is
    // taken off each page's room.
    const int firstBody = std::min(t.fixedRows(), t.rowCount());
    for (int r = 0; r < firstBody; ++r)
        fixedHeight += rowHeights_[size_t(r)];
    const double cellLine = lineSpacing(fonts_.cell, device_);
    // At least one line of a row fits under the fixed rows, however small the paper.
    const double room =
        std::max(gridRect_.height() / scale_ - fixedHeight, cellLine + 2 * padY_ + 1e-6);

    std::vector<RowPiece> band;
    double used = 0;
    int heading = -1; // the heading of the rows being placed
    // A new page; one that goes on under a heading starts with the heading again.
    auto close = [&](int next) {
        rowBands_.push_back(band);
        band.clear();
        used = 0;
        // The heading is not repeated when the next row is that heading itself.
        if (heading >= 0 && next != heading) {
            band.push_back({heading, 0, rowHeights_[size_t(heading)], true});
            used = rowHeights_[size_t(heading)];
        }
    };
    for (int r = firstBody; r < t.rowCount(); ++r) {
        const double h = rowHeights_[size_t(r)];
        if (t.isHeading(r)) {
            // Set before the check below, so close(r) does not repeat this same heading at the top
            // of the new page.
            heading = r;
            // A heading is not left alone at the foot of a page.
            if (r + 1 < t.rowCount() && used > 0 &&
                used + h + std::min(rowHeights_[size_t(r) + 1], room - h) > room * (1 + 1e-9))
                close(r);
        }
        // A row under an earlier heading must fit together with that heading, since a new page
        // would start with the heading again.
        const double headed = heading >= 0 && heading != r ? rowHeights_[size_t(heading)] : 0;
        if (h + headed <= room) {
            // Example: with room 500 and 480 used, a row of 30 closes the page and starts the next
            // one.
            if (used + h > room * (1 + 1e-9))
                close(r);
            band.push_back({r, 0, h, true});
            used += h;
            continue;
        }
        // Taller than a page: whole lines of it on each page, from the top of a new one.
        if (!band.empty() && !(band.size() == 1 && band[0].row == heading))
            close(r);
        // The room left under the heading, at least one line plus padding.
        const double left = std::max(room - headed, cellLine + 2 * padY_);
        // Whole lines only: 100 left with padding 3 and lines of 15 gives floor(94 / 15) = 6
        // lines, 90 high.
        const double lineSpan = std::max(1.0, std::floor((left - 2 * padY_) / cellLine)) * cellLine;
        for (double from = 0; from < h - 1e-6;) {
            // The first piece also carries the top padding; the last piece takes whatever remains
            // of the row.
            const double piece = std::min(from == 0 ? padY_ + lineSpan : lineSpan, h - from);
            band.push_back({r, from, piece, false});
            from += piece;
            // Every piece except the last ends its page; after the last, the following rows can
            // share the page.
            if (from < h - 1e-6)
                close(r);
            else
                used += piece;
        }
    }
    // The last band, or an empty one when there are no body rows, so that pageCount is at least 1.
    if (!band.empty() || rowBands_.empty())
        rowBands_.push_back(band);
}

} // namespace kordan::reports
