/*
 * Shows an EventTable in a QTableWidget and lays a second QTableView over its left edge. The
 * overlay shares the grid's model and selection model, so the label columns stay in place while
 * the hour columns scroll. showTable rebuilds the items, widths, heights and spans from the table,
 * then shows and places the overlay, while clearTable returns the grid to one bare cell and hides
 * it. The overlay's column widths, row heights and vertical scroll follow the grid through header
 * and scroll-bar signals, and resizeEvent places it again. moveCursor and scrollTo keep the
 * current cell from hiding under the fixed columns.
 */
#include "window/events/EventGrid.h"

#include "store/EventTable.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSet>

namespace kordan::window {

using namespace kordan::store;

namespace {

constexpr int CellPadding = 6;
constexpr int TextMargin = 12; // the room a cell keeps around its text
// This is the upper limit for label columns, unless the table's own width for the column is
// larger.
constexpr int WidestLabelColumn = 320;

// Any value other than Left or Right comes out centred.
Qt::Alignment alignmentOf(CellAlign a) {
    switch (a) {
    case CellAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::Center:
        break;
    }
    return Qt::AlignCenter;
}

} // namespace

EventGrid::EventGrid(QWidget* parent) : QTableWidget(1, 1, parent), fixed_(new QTableView(this)) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false); // labels wider than their column are cut short; times keep their lines
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No column can be dragged narrower than an hour column.
    horizontalHeader()->setFixedHeight(EventTable::HeaderHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(EventTable::HourWidth);
    // A minimum of 1 lets rows be set lower than the style's own minimum. The default height is
    // that of one line.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeightFor(1));

    fixed_->setObjectName("ASGEventsFixed");
    // Because the overlay shares the model and selection model, the items set on the grid show in
    // it without copying. A selection made in either view also shows in both.
    fixed_->setModel(model());
    fixed_->setSelectionModel(selectionModel());
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fixed_->setWordWrap(false);
    fixed_->verticalHeader()->hide();
    fixed_->verticalHeader()->setMinimumSectionSize(1);
    fixed_->verticalHeader()->setDefaultSectionSize(rowHeightFor(1));
    fixed_->horizontalHeader()->setFixedHeight(EventTable::HeaderHeight);
    fixed_->horizontalHeader()->setHighlightSections(false);
    // The overlay's widths are never set by hand. They come from the grid, through the
    // sectionResized connection and in showTable.
    fixed_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed cells look like the header.
    QPalette p = fixed_->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    fixed_->setPalette(p);
    // The grid's viewport is stacked under the overlay, so the overlay paints over the cells it
    // covers.
    viewport()->stackUnder(fixed_);
    fixed_->hide();

    // Only the fixed columns' widths are copied to the overlay. Its total width changes with them,
    // so it is placed again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (column < fixedCount_) {
                    fixed_->setColumnWidth(column, size);
                    placeFixedView();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { fixed_->setRowHeight(row, size); });
    // The vertical scroll is synchronised both ways. setValue with an unchanged value emits
    // nothing, so the pair of connections does not loop.
    connect(fixed_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixed_->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

int EventGrid::rowHeightFor(int lines) const {
    const QFontMetrics fm = fontMetrics();
    // For example, with a font height of 16 and a line spacing of 17, three lines give 16 + 2 × 17
    // + 6 = 56.
    return fm.height() + (lines - 1) * fm.lineSpacing() + CellPadding;
}

int EventGrid::columnWidthFor(const EventTable& table, int column) const {
    const QFontMetrics fm = fontMetrics();
    const int least = EventTable::columnWidth(column);
    // An hour column is as wide as the table says, or wider if "00:00" plus the 12 pixel margin
    // needs more.
    if (column >= EventTable::FirstHourColumn) // a time is never cut short
        return std::max(least, fm.horizontalAdvance(QStringLiteral("00:00")) + TextMargin);
    // Labels get the room they need, within reason; a longer one shows whole in its hint.
    QSet<QString> labels;
    // Only ERD and mark rows below the fixed rows are measured. The set drops repeated labels, so
    // each distinct label is measured once.
    for (int r = EventTable::FixedRows; r < table.rowCount(); ++r)
        if (table.row(r).kind == EventRowKind::Erd || table.row(r).kind == EventRowKind::Mark)
            labels.insert(table.cell(r, column).text);
    int widest = 0;
    for (const QString& label : std::as_const(labels))
        widest = std::max(widest, fm.horizontalAdvance(label));
    // With a table width of 100, a widest label of 250 gives 262, and one of 400 is held to 320.
    // With a table width of 350 the limit itself rises to 350. If no labels were found, 0 + 12 is
    // raised to the table width.
    return std::clamp(widest + TextMargin, least, std::max(least, WidestLabelColumn));
}

void EventGrid::showTable(const EventTable& table) {
    // Updates stay off while the grid is rebuilt and are turned back on at the end, so it repaints
    // once.
    setUpdatesEnabled(false);
    clearSpans();
    fixed_->clearSpans();
    clear();
    // The old rows are dropped before the new size is set. For example, a table of 10 rows with 1
    // fixed row would give 9 grid rows.
    setRowCount(0);
    setColumnCount(EventTable::Columns);
    setRowCount(table.rowCount() - EventTable::FixedRows);

    QStringList header;
    for (int c = 0; c < EventTable::Columns; ++c)
        header << table.cell(0, c).text;
    setHorizontalHeaderLabels(header);
    horizontalHeader()->show();
    fixed_->horizontalHeader()->show();
    for (int c = 0; c < EventTable::Columns; ++c) {
        const int width = columnWidthFor(table, c);
        setColumnWidth(c, width);
        // The overlay keeps every column but hides all of them from FixedColumns on. It is given
        // the same widths as the grid, so its visible columns line up with the grid's.
        fixed_->setColumnHidden(c, c >= EventTable::FixedColumns);
        fixed_->setColumnWidth(c, width);
    }

    const int oneLine = rowHeightFor(1);
    // The default height is set again because the font may have changed since the constructor ran.
    verticalHeader()->setDefaultSectionSize(oneLine);
    fixed_->verticalHeader()->setDefaultSectionSize(oneLine);
    for (int r = EventTable::FixedRows; r < table.rowCount(); ++r) {
        const EventTable::Row& row = table.row(r);
        const int gridRow = r - EventTable::FixedRows;
        for (int c = 0; c < EventTable::Columns; ++c) {
            const EventCell& cell = row.cells[size_t(c)];
            // An empty cell gets no item at all.
            if (cell.text.isEmpty())
                continue;
            auto* item = new QTableWidgetItem(cell.text);
            item->setTextAlignment(alignmentOf(cell.align));
            // A date row shows its date in the ERD column, followed by the text of the first hour
            // cell, in bold.
            if (row.kind == EventRowKind::Date && c == EventTable::ErdColumn) {
                // The date where the eye starts: the hour band's middle is often out of view.
                item->setText(cell.text + u' ' + row.cells[EventTable::FirstHourColumn].text);
                QFont bold = font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // Only left-aligned cells in the fixed columns get a tooltip.
            if (c < EventTable::FixedColumns && cell.align == CellAlign::Left)
                item->setToolTip(cell.text); // the whole label, when the column cuts it short
            setItem(gridRow, c, item);
        }
        // Only rows of more than one line get their own height. The grid's setRowHeight reaches
        // the overlay through the vertical header's signal.
        if (row.lines > 1)
            setRowHeight(gridRow, rowHeightFor(row.lines));
    }
    for (const CellSpan& s : table.spans()) {
        // Spans move up by FixedRows, just as items do. Spans belong to a view rather than the
        // model, so those starting in a fixed column are repeated on the overlay.
        setSpan(s.row - EventTable::FixedRows, s.column, s.rows, s.columns);
        if (s.column < EventTable::FixedColumns)
            fixed_->setSpan(s.row - EventTable::FixedRows, s.column, s.rows, s.columns);
    }
    // fixedCount_ is set only after the widths. While it is still 0 after clearTable, the
    // sectionResized handler ignores every column, which is why the overlay's widths are set
    // directly above.
    fixedCount_ = EventTable::FixedColumns;
    fixed_->show();
    placeFixedView();
    setUpdatesEnabled(true);
}

// With fixedCount_ at 0, the section handler leaves the overlay alone and scrollTo lets every
// column scroll into view.
void EventGrid::clearTable() {
    clearSpans();
    fixed_->clearSpans();
    clear();
    setRowCount(0);
    setColumnCount(1);
    setRowCount(1);
    horizontalHeader()->hide();
    fixedCount_ = 0;
    fixed_->hide();
}

int EventGrid::fixedWidth() const {
    int w = 0;
    // The sum stops at the grid's column count even if fixedCount_ is larger.
    for (int c = 0; c < fixedCount_ && c < columnCount(); ++c)
        w += columnWidth(c);
    return w;
}

void EventGrid::placeFixedView() {
    if (!fixedCount_)
        return;
    // The overlay starts inside the frame and is as tall as the viewport plus the header when the
    // header is shown, so it covers the header cells too.
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    fixed_->setGeometry(frameWidth(), frameWidth(), fixedWidth(), viewport()->height() + header);
}

void EventGrid::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    placeFixedView();
}

// After the base move, a step left onto a scrolling column whose left edge lies under the overlay
// scrolls until that edge meets the overlay. For example, with a scroll value of 300, the cell at
// x 100 and a fixed width of 200, the new value is 300 + 100 - 200 = 200.
QModelIndex EventGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableWidget::moveCursor(cursorAction, modifiers);
    // A cell that would pass under the fixed columns scrolls out from under them.
    if (cursorAction == MoveLeft && current.column() >= fixedCount_ &&
        visualRect(current).topLeft().x() < fixedWidth()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - fixedWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

// Cells in the fixed columns are shown by the overlay however far the grid is scrolled, so no
// scroll is made for them.
void EventGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.column() >= fixedCount_)
        QTableWidget::scrollTo(index, hint);
}

// Only an EventGrid is cleared. Any other widget, or a null pointer, is left as it is.
void clearEventGrid(QTableWidget* w) {
    if (auto* grid = qobject_cast<EventGrid*>(w))
        grid->clearTable();
}

} // namespace kordan::window
