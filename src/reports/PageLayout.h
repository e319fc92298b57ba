#pragma once

// Where a table goes on the pages of a paint device: the fonts, the row heights, the column
// bands (pages side by side for a grid wider than the paper) and the row bands (pages one
// under the other), the fixed rows on every page and, where the settings say so, the fixed
// columns too. A row taller than a whole page is cut between its lines.
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"

#include <QFont>
#include <QRectF>
#include <vector>

class QPaintDevice;

namespace kordan::reports {

struct ReportFonts {
    QFont cell, fixed, title, footer;
};

// A row, or the part of it that lies on one page: from and height in grid units.
struct RowPiece {
    int row = 0;
    double from = 0;
    double height = 0;
    bool whole = true;
};

class PageLayout {
public:
    // Measures on device, whose page is the whole sheet of paper (no printer margins).
    PageLayout(const ReportTable& table, const ReportSettings& settings, QPaintDevice* device);

    int pageCount() const { return int(rowBands_.size() * columnBands_.size()); }
    // The columns of page (0-based) in their order across it, fixed columns first.
    const std::vector<int>& pageColumns(int page) const;
    // The body rows of page, under the fixed rows.
    const std::vector<RowPiece>& pageRows(int page) const;

    const ReportFonts& fonts() const { return fonts_; }
    // Device pixels per grid unit: the grid shrinks when one column band would not fit.
    double scale() const { return scale_; }
    // In grid units.
    double columnWidth(int column) const { return columnWidths_[size_t(column)]; }
    double rowHeight(int row) const { return rowHeights_[size_t(row)]; }
    // Device pixels per print unit.
    double unit() const { return unit_; }
    double paddingX() const { return padX_; }
    double paddingY() const { return padY_; }
    const QFont& fontOf(int row, int column) const;
    // In device pixels: the title line, the grid's area and the page number line.
    QRectF titleRect() const { return titleRect_; }
    QRectF gridRect() const { return gridRect_; }
    QRectF footerRect() const { return footerRect_; }

    // The lines of a cell's text set in a width of grid units.
    QStringList lines(int row, int column, double width) const;

private:
    void makeFonts(const ReportTable& table);
    void measureRows(const ReportTable& table);
    void makeColumnBands(const ReportTable& table, bool repeatFixed);
    void makeRowBands(const ReportTable& table);

    const ReportTable& table_;
    QPaintDevice* device_;
    double unit_;                // device pixels per print unit
    double padX_ = 0, padY_ = 0; // grid units
    double scale_ = 1;
    ReportFonts fonts_;
    std::vector<double> columnWidths_;
    std::vector<double> rowHeights_;
    std::vector<std::vector<int>> columnBands_;
    std::vector<std::vector<RowPiece>> rowBands_;
    QRectF titleRect_, gridRect_, footerRect_;
};

} // namespace kordan::reports
