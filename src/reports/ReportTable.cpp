/*
 * Stores a grid as a row-major vector of cells with a parallel owner vector that maps each cell to
 * the merged area it lies in, and builds such tables from a register or an event query. addRow
 * grows cells, owners and heading flags together, keeping every index valid. merge records an area
 * and marks its cells, and spanAt, covered and areaOf read those marks. Rows must exist before an
 * area covering them can be merged.
 */
#include "reports/ReportTable.h"

#include "store/EventTable.h"
#include "store/Register.h"
#include "store/StoreTexts.h"

namespace kordan::reports {

// Counts are clamped: negatives become 0 and fixed columns never exceed columns, so (3, 1, 5)
// keeps 3 fixed columns.
ReportTable::ReportTable(int columns, int fixedRows, int fixedColumns)
    : columns_(std::max(0, columns)), fixedRows_(std::max(0, fixedRows)),
      fixedColumns_(std::clamp(fixedColumns, 0, std::max(0, columns))) {}

int ReportTable::addRow() {
    cells_.resize(cells_.size() + size_t(columns_));
    // New cells get owner -1, standing alone.
    owner_.resize(cells_.size(), -1);
    headings_.push_back(false);
    return rowCount() - 1;
}

bool ReportTable::merge(const Span& s) {
    // A 1×1 area is refused since it merges nothing; 2 rows by 1 column is accepted.
    if (s.row < 0 || s.column < 0 || s.rows < 1 || s.columns < 1 || s.lastRow() >= rowCount() ||
        s.lastColumn() >= columns_ || s.rows * s.columns == 1)
        return false;
    // The whole area is checked for overlap before any cell is marked, so a refused merge leaves
    // spans_ and owners as they were.
    for (int r = s.row; r <= s.lastRow(); ++r)
        for (int c = s.column; c <= s.lastColumn(); ++c)
            if (owner_[index(r, c)] >= 0)
                return false;
    const int id = int(spans_.size());
    spans_.push_back(s);
    for (int r = s.row; r <= s.lastRow(); ++r)
        for (int c = s.column; c <= s.lastColumn(); ++c)
            owner_[index(r, c)] = id;
    return true;
}

const Span* ReportTable::spanAt(int row, int column) const {
    // row and column must lie inside the table; the index is not bounds-checked.
    const int id = owner_[index(row, column)];
    if (id < 0)
        return nullptr;
    const Span& s = spans_[size_t(id)];
    // Only an area's first cell returns it; the other cells it covers give nullptr.
    return s.row == row && s.column == column ? &s : nullptr;
}

bool ReportTable::covered(int row, int column) const {
    const int id = owner_[index(row, column)];
    if (id < 0)
        return false;
    const Span& s = spans_[size_t(id)];
    return s.row != row || s.column != column;
}

Span ReportTable::areaOf(int row, int column) const {
    const int id = owner_[index(row, column)];
    return id < 0 ? Span{row, column, 1, 1} : spans_[size_t(id)];
}

ReportTable registerReport(const store::Register& reg) {
    // Three columns, the header row fixed, no fixed columns.
    ReportTable t(3, 1, 0);
    t.addRow();
    t.cell(0, 0).text = QString::fromUtf8(store::texts::RowNumberTitle);
    t.cell(0, 1) = {reg.numberTitle(), Align::Center};
    t.cell(0, 2).text = reg.textTitle();
    // An empty register still gets one body row of empty cells under the header.
    if (reg.empty())
        t.addRow();
    for (int i = 0; i < reg.size(); ++i) {
        const int r = t.addRow();
        t.cell(r, 0).text = QString::number(i + 1);
        t.cell(r, 1).text = reg.at(i).number;
        t.cell(r, 2).text = reg.at(i).text;
    }
    return t;
}

namespace {

Align alignOf(store::CellAlign a) {
    switch (a) {
    case store::CellAlign::Left:
        return Align::Left;
    case store::CellAlign::Right:
        return Align::Right;
    case store::CellAlign::Center:
        break;
    }
    // Center and any value not listed above map to Center.
    return Align::Center;
}

} // namespace

QString dateLabel(const QString& date) {
    return QString::fromUtf8(store::texts::DateRowTitle) + u' ' + date;
}

ReportTable eventsReport(const store::EventTable& table) {
    using store::EventTable;
    ReportTable t(EventTable::Columns, EventTable::FixedRows, EventTable::FixedColumns);
    for (int r = 0; r < table.rowCount(); ++r) {
        t.addRow();
        for (int c = 0; c < EventTable::Columns; ++c) {
            const store::EventCell& from = table.cell(r, c);
            Cell& to = t.cell(r, c);
            to.text = from.text;
            to.align = alignOf(from.align);
            // Times and dates print whole; labels may break between words.
            to.keepLines = r < EventTable::FixedRows || c >= EventTable::FirstHourColumn;
        }
        if (table.row(r).kind == store::EventRowKind::Date) {
            Cell& label = t.cell(r, EventTable::ErdColumn);
            // The label shows the date text held in the row's first hour cell.
            label.text = dateLabel(table.cell(r, EventTable::FirstHourColumn).text);
            label.keepLines = true;
            t.setHeading(r);
        }
    }
    // Merges run after every row exists because merge refuses an area reaching past rowCount(); a
    // span that overlaps an earlier one stays unmerged.
    for (const store::CellSpan& s : table.spans())
        t.merge({s.row, s.column, s.rows, s.columns});
    return t;
}

} // namespace kordan::reports
