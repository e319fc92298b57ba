#pragma once

// The events grid ASGEvents: shows a store::EventTable with its header row as the grid's
// header and its two label columns fixed at the left while the hour columns scroll.
// Columns are as wide as the table says, or wider where the screen font needs it.
#include <QTableWidget>

namespace kordan::store {
class EventTable;
}

namespace kordan::window {

class EventGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit EventGrid(QWidget* parent);

    // The table: row 0 is the header, row r of the table is grid row r - 1; cells, merges,
    // alignment, widths and heights as the table says.
    void showTable(const store::EventTable& table);
    // One empty cell, no header, nothing fixed.
    void clearTable();

    // The view over the fixed columns; hidden while nothing is fixed.
    QTableView* fixedView() const { return fixed_; }
    int fixedColumns() const { return fixedCount_; }
    // The height of a row of the given number of lines.
    int rowHeightFor(int lines) const;
    // The table's width of a column, or more where the font needs it: every time whole, the
    // labels up to a limit.
    int columnWidthFor(const store::EventTable& table, int column) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void placeFixedView();
    int fixedWidth() const;

    QTableView* fixed_;
    int fixedCount_ = 0;
};

// The grid's table is cleared as ClearGrid does it; w is ASGEvents.
void clearEventGrid(QTableWidget* w);

} // namespace kordan::window
