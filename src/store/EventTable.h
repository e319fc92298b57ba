#pragma once

// The day-by-hour table of the event query as plain data: what the events grid shows and
// what printing and export read. Row 0 is the header; every date has a date row, then one
// row per ERD and mark with the touch times in 24 hour columns.
#include <QString>
#include <array>
#include <vector>

namespace kordan::store {

enum class CellAlign { Center, Left, Right };

struct EventCell {
    QString text; // several times are separated by '\n'
    CellAlign align = CellAlign::Center;
};

enum class EventRowKind {
    Header,
    Empty, // the row under the header while no event is listed
    Date,
    Erd,  // the first row of an ERD: its label and the first mark
    Mark, // a further mark of the same ERD
};

// A merged area: the cell at (row, column) covers rows x columns cells.
struct CellSpan {
    int row;
    int column;
    int rows;
    int columns;

    bool operator==(const CellSpan&) const = default;
};

class EventTable {
public:
    static constexpr int Columns = 26; // ERD, mark, the hours 0 to 23
    static constexpr int ErdColumn = 0;
    static constexpr int MarkColumn = 1;
    static constexpr int FirstHourColumn = 2;
    static constexpr int FixedRows = 1;
    static constexpr int FixedColumns = 2;
    static constexpr int LabelWidth = 120; // pixels, columns 0 and 1
    static constexpr int HourWidth = 40;   // pixels, the hour columns
    static constexpr int HeaderHeight = 21;

    struct Row {
        EventRowKind kind = EventRowKind::Empty;
        std::array<EventCell, Columns> cells;
        int lines = 1; // the most lines in one of its cells: the height it needs
    };

    // The header row and one empty row.
    EventTable();

    int rowCount() const { return int(rows_.size()); }
    const Row& row(int r) const { return rows_[size_t(r)]; }
    const EventCell& cell(int r, int column) const {
        return rows_[size_t(r)].cells[size_t(column)];
    }
    const std::vector<CellSpan>& spans() const { return spans_; }
    static int columnWidth(int column);
    // At least one event is listed (the date cell of row 1 is filled).
    bool hasEvents() const;
    int events() const { return events_; }

    // Adds one event of the result, which comes ordered by date, ERD and mark. Labels and
    // dates are told apart as exact text; the times of a cell are kept in chronological
    // order. False, with nothing added, when the time is not a time of day "hh:nn".
    bool add(const QString& erdLabel, const QString& markLabel, const QString& date,
             const QString& time);

private:
    Row& append(EventRowKind kind);
    void setCell(int r, int column, const QString& text, CellAlign align);

    std::vector<Row> rows_;
    std::vector<CellSpan> spans_;
    QString lastDate_, lastErd_, lastMark_;
    bool started_ = false; // a date row has been written
    int groupStart_ = -1;  // the ERD row of the current group
    int groupSpan_ = -1;   // index in spans_ of the group's merged ERD cell, -1 while none
    int events_ = 0;
};

// The hour of "hh:nn" (seconds may follow), or -1 when the text is no time of day.
int hourOf(const QString& time);

// The seconds since midnight of "hh:nn" or "hh:nn:ss", or -1 when the text is no time of day.
int secondOfDay(const QString& time);

} // namespace kordan::store
