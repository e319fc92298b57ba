/*
 * Builds the day-by-hour event table: a header row, then for each date a date row followed by rows
 * grouped by ERD label and, within one ERD, by mark label, with each event's time in the cell of
 * its hour. add compares each row only with the previous one's date, ERD and mark, so it needs
 * rows sorted that way, as the event query gives them. Spans record merged cells, and each row's
 * line count follows its tallest cell.
 */
#include "store/EventTable.h"

#include "store/StoreTexts.h"

#include <QStringList>

namespace kordan::store {

namespace {

int lineCount(const QString& text) {
    return int(text.count(u'\n')) + 1;
}

// A run of 1 or 2 ASCII digits at pos, as a number; -1 when there is none.
int twoDigits(const QString& s, qsizetype& pos) {
    int value = 0;
    const qsizetype start = pos;
    while (pos < s.size() && pos - start < 2 && s[pos] >= u'0' && s[pos] <= u'9')
        value = value * 10 + (s[pos++].unicode() - u'0');
    return pos == start ? -1 : value;
}

} // namespace

// Takes h:mm or hh:mm with optional :ss, one or two digits each and nothing after. For example
// "9:05" gives (9*60+5)*60 = 32700, while "24:00" or "9:05x" gives -1.
int secondOfDay(const QString& time) {
    qsizetype pos = 0;
    const int hour = twoDigits(time, pos);
    if (hour < 0 || hour > 23 || pos >= time.size() || time[pos++] != u':')
        return -1;
    const int minute = twoDigits(time, pos);
    if (minute < 0 || minute > 59)
        return -1;
    int second = 0;
    if (pos < time.size()) { // seconds
        if (time[pos++] != u':')
            return -1;
        second = twoDigits(time, pos);
        if (second < 0 || second > 59 || pos != time.size())
            return -1;
    }
    return (hour * 60 + minute) * 60 + second;
}

int hourOf(const QString& time) {
    const int second = secondOfDay(time);
    return second < 0 ? -1 : second / 3600;
}

EventTable::EventTable() {
    Row& header = append(EventRowKind::Header);
    header.cells[ErdColumn].text = QString::fromUtf8(texts::EventsErdTitle);
    header.cells[MarkColumn].text = QString::fromUtf8(texts::EventsMarkTitle);
    for (int h = 0; h < 24; ++h)
        header.cells[size_t(FirstHourColumn + h)].text = QString::number(h) + QStringLiteral(":00");
    // The first add turns this Empty row into its date row instead of appending one, which is why
    // hasEvents looks for a date in row 1.
    append(EventRowKind::Empty);
}

int EventTable::columnWidth(int column) {
    return column < FirstHourColumn ? LabelWidth : HourWidth;
}

bool EventTable::hasEvents() const {
    return rows_.size() > 1 && !rows_[1].cells[FirstHourColumn].text.isEmpty();
}

EventTable::Row& EventTable::append(EventRowKind kind) {
    rows_.emplace_back();
    rows_.back().kind = kind;
    return rows_.back();
}

void EventTable::setCell(int r, int column, const QString& text, CellAlign align) {
    Row& row = rows_[size_t(r)];
    row.cells[size_t(column)] = {text, align};
    row.lines = std::max(row.lines, lineCount(text));
}

bool EventTable::add(const QString& erdLabel, const QString& markLabel, const QString& date,
                     const QString& time) {
    const int hour = hourOf(time);
    if (hour < 0)
        return false;
    int r = rowCount() - 1;
    if (!started_ || date != lastDate_) {
        if (started_) {
            append(EventRowKind::Date);
            r = rowCount() - 1;
        }
        rows_[size_t(r)].kind = EventRowKind::Date;
        setCell(r, ErdColumn, QString::fromUtf8(texts::DateRowTitle), CellAlign::Right);
        setCell(r, FirstHourColumn, date, CellAlign::Center);
        spans_.push_back({r, ErdColumn, 1, FirstHourColumn});
        spans_.push_back({r, FirstHourColumn, 1, Columns - FirstHourColumn});
        started_ = true;
        lastDate_ = date;
        lastErd_.clear();
        lastMark_.clear();
        // Even an empty ERD label starts a group under a new date.
        groupStart_ = -1;
    }
    // A new ERD label, or the first group under a date, opens an Erd row that also carries the
    // first mark. When both the ERD and the mark are unchanged, the time goes into the last row.
    if (groupStart_ < 0 || erdLabel != lastErd_) {
        append(EventRowKind::Erd);
        r = rowCount() - 1;
        setCell(r, ErdColumn, erdLabel, CellAlign::Left);
        setCell(r, MarkColumn, markLabel, CellAlign::Left);
        groupStart_ = r;
        groupSpan_ = -1;
    } else if (markLabel != lastMark_) {
        append(EventRowKind::Mark);
        r = rowCount() - 1;
        setCell(r, MarkColumn, markLabel, CellAlign::Left);
        // The ERD label's span is made at the group's second mark and lengthened at each later
        // one: an Erd row 5 with mark rows 6 and 7 spans 3 rows.
        if (groupSpan_ < 0) {
            groupSpan_ = int(spans_.size());
            spans_.push_back({groupStart_, ErdColumn, 1, 1});
        }
        spans_[size_t(groupSpan_)].rows = r - groupStart_ + 1;
    }
    // The times of a cell in chronological order, whatever order the rows came in: two ERDs
    // of one description, or two marks of one location, share the cell. Equal times keep
    // the order of the result.
    EventCell& cell = rows_[size_t(r)].cells[size_t(FirstHourColumn + hour)];
    // Only the last time is parsed when rows come in time order; otherwise the time goes after
    // every earlier or equal one, so 10:20 into "10:05\n10:30" gives "10:05\n10:20\n10:30".
    const int second = secondOfDay(time);
    if (cell.text.isEmpty()) {
        cell.text = time;
    } else if (secondOfDay(cell.text.mid(cell.text.lastIndexOf(u'\n') + 1)) <= second) {
        cell.text += u'\n' + time;
    } else {
        QStringList times = cell.text.split(u'\n');
        qsizetype at = times.size();
        while (at > 0 && secondOfDay(times[at - 1]) > second)
            --at;
        times.insert(at, time);
        cell.text = times.join(u'\n');
    }
    // The cell was changed in place, not through setCell, so lines is raised here.
    rows_[size_t(r)].lines = std::max(rows_[size_t(r)].lines, lineCount(cell.text));
    lastErd_ = erdLabel;
    lastMark_ = markLabel;
    ++events_;
    return true;
}

} // namespace kordan::store
