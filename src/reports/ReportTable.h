#pragma once

// A grid as plain data for printing and export: cell texts, their alignment, merged areas
// and the fixed rows and columns. The printer and the .xls/.rtf/.html writers read only this.
#include <QString>
#include <vector>

namespace kordan::store {
class EventTable;
class Register;
} // namespace kordan::store

namespace kordan::reports {

enum class Align { Left, Center, Right };

struct Cell {
    QString text; // lines separated by '\n'
    Align align = Align::Left;
    // Lines are never broken: the printer makes the font small enough for them instead
    // (the times of the event grid).
    bool keepLines = false;
};

// A merged area: the cell at (row, column) covers rows x columns cells.
struct Span {
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;

    int lastRow() const { return row + rows - 1; }
    int lastColumn() const { return column + columns - 1; }
    bool operator==(const Span&) const = default;
};

class ReportTable {
public:
    explicit ReportTable(int columns = 0, int fixedRows = 1, int fixedColumns = 0);

    int rowCount() const { return int(cells_.size() / size_t(columns_ ? columns_ : 1)); }
    int columnCount() const { return columns_; }
    int fixedRows() const { return fixedRows_; }
    int fixedColumns() const { return fixedColumns_; }
    bool isFixed(int row, int column) const { return row < fixedRows_ || column < fixedColumns_; }

    // Appends an empty row and returns its index.
    int addRow();
    Cell& cell(int row, int column) { return cells_[index(row, column)]; }
    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }

    // Merges an area; false, with nothing changed, when it leaves the table, covers a
    // single cell or overlaps an area merged before.
    bool merge(const Span& span);
    const std::vector<Span>& spans() const { return spans_; }
    // The merged area whose first cell is (row, column), or nullptr.
    const Span* spanAt(int row, int column) const;
    // Whether (row, column) lies inside a merged area without being its first cell.
    bool covered(int row, int column) const;
    // The area drawn for the cell: its merged area, or the cell alone.
    Span areaOf(int row, int column) const;

    // A heading row (a date) heads the rows under it up to the next one: a page that goes on
    // among them repeats it under the fixed rows.
    void setHeading(int row) { headings_[size_t(row)] = true; }
    bool isHeading(int row) const { return headings_[size_t(row)]; }

private:
    size_t index(int row, int column) const {
        return size_t(row) * size_t(columns_) + size_t(column);
    }

    int columns_;
    int fixedRows_;
    int fixedColumns_;
    std::vector<Cell> cells_;
    std::vector<Span> spans_;
    // Per cell: -1 alone, otherwise the index in spans_ of the area it lies in.
    std::vector<int> owner_;
    std::vector<bool> headings_; // per row
};

// The register of marks or ERDs as printed: the header row "№", number, text, then one row
// per entry numbered from 1; an empty register gives one row of empty cells.
ReportTable registerReport(const store::Register& reg);

// The query's day-by-hour table with its header row, merges and alignment; its two label
// columns are fixed. A date row names its date in the label columns too ("Дата: 01.03.2013"),
// where a reader's eye starts, and heads the rows of its day.
ReportTable eventsReport(const store::EventTable& table);

// "Дата: " and the date, as a date row's label columns show it.
QString dateLabel(const QString& date);

} // namespace kordan::reports
