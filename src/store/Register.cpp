/*
 * Keeps one register (marks or ERDs) in memory as a Qt table model and writes each change to the
 * store through prepared statements with bound values. load replaces all rows with the table's
 * SELECT result, sorted by number. setText, removeAll, removeRows and insert change rows_ only
 * after their statement or commit has succeeded, so a failure leaves the model as it was. Each
 * change ends with the changed signal, sent after the model's own notifications. compareCells
 * gives the order used both by sortByNumber and by the grids.
 */
#include "store/Register.h"

#include "store/Cp1251.h"
#include "store/Database.h"
#include "store/StoreFailure.h"
#include "store/StoreTexts.h"

#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace kordan::store {

namespace {

// The statements of one register table. Values are always bound.
struct TableSql {
    // The SELECT must return the number and then the text as its first two columns, because load
    // reads columns 0 and 1.
    const char* select;
    const char* update;
    const char* removeAll;
    const char* removeOne;
    const char* insert;
};

const TableSql MarksSql{
    "SELECT * FROM marks",
    "UPDATE marks SET location=?1 WHERE num_mark=?2;",
    "DELETE FROM marks",
    "DELETE FROM marks WHERE num_mark=?1;",
    "INSERT INTO marks VALUES(?1,?2);",
};

const TableSql ErdSql{
    "SELECT * FROM erd",
    "UPDATE erd SET holder=?1 WHERE num_erd=?2;",
    "DELETE FROM erd",
    "DELETE FROM erd WHERE num_erd=?1;",
    "INSERT INTO erd VALUES(?1,?2);",
};

// Any kind other than Marks gets the erd table's statements.
const TableSql& sqlOf(RegisterKind kind) {
    return kind == RegisterKind::Marks ? MarksSql : ErdSql;
}

// A failure inside the store: the library's result code together with the connection's current
// error message.
StoreResult failure(Database& db, int code) {
    return {StoreResult::Verdict::Failed, code, db.errorText()};
}

// A value the store's encoding cannot hold: code 0, with the text that cp1251::unrepresentable
// makes of it.
StoreResult refusal(const QString& text) {
    return {StoreResult::Verdict::Refused, 0, cp1251::unrepresentable(text)};
}

// A decimal number: optional sign, digits, optionally a decimal point and more digits.
bool readsAsDecimal(const QString& s) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    // isDigit also accepts digits of other scripts, so the code-point check keeps only ASCII 0 to
    // 9.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80)
        ++i;
    if (i == digitsStart)
        return false;
    // A comma is accepted as the decimal point too, and compareCells turns it into a point before
    // converting. For example, "-3,5" and "12" read as decimal, while "1." and ".5" do not.
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        const qsizetype fractionStart = i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80)
            ++i;
        if (i == fractionStart)
            return false;
    }
    // Anything left over, such as a space or a second point, means the text is not a number.
    return i == s.size();
}

// QString::compare only promises the sign of its result, so it is folded to -1, 0 or 1.
int compareCodes(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// In column 1, "9" sorts before "10" (-1) by value, while "A9" and "A10" compare by character
// codes, which puts "A10" first. "1,0" and "1.0" compare equal (0).
int compareCells(int column, const QString& a, const QString& b) {
    if (column == 1 && readsAsDecimal(a) && readsAsDecimal(b)) {
        // replace changes the string it is called on, so it works on a copy and leaves the
        // argument as it was.
        const double x = QString(a).replace(u',', u'.').toDouble();
        const double y = QString(b).replace(u',', u'.').toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return compareCodes(a, b);
}

Register::Register(RegisterKind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

QString Register::numberTitle() const {
    return QString::fromUtf8(kind_ == RegisterKind::Marks ? texts::MarkNumberTitle
                                                          : texts::ErdNumberTitle);
}

QString Register::textTitle() const {
    return QString::fromUtf8(kind_ == RegisterKind::Marks ? texts::MarkTextTitle
                                                          : texts::ErdTextTitle);
}

QString Register::defaultText(const QString& number) const {
    return QString::fromUtf8(kind_ == RegisterKind::Marks ? texts::MarkDefaultPrefix
                                                          : texts::ErdDefaultPrefix) +
           number;
}

QString Register::label(int row) const {
    const RegisterEntry& e = at(row);
    return e.text.isEmpty() ? e.number : e.text;
}

// Scans linearly from the top, so when a number occurs twice the topmost row wins. updateRegister
// calls this once per candidate.
int Register::find(const QString& number, Qt::CaseSensitivity cs) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number.compare(number, cs) == 0)
            return int(i);
    return -1;
}

int Register::findText(const QString& text, int from, bool forward) const {
    const int n = size();
    // An empty text is contained in every string, so it is treated as finding nothing.
    if (n == 0 || text.isEmpty())
        return -1;
    for (int step = 1; step <= n; ++step) {
        // Visits each of the n rows once: it starts next to from and ends on from itself, so the
        // current row is returned only when no other row matches. The double modulo keeps negative
        // values in range: with n = 5, from = 0 and !forward, step 1 gives ((-1 % 5) + 5) % 5 = 4.
        const int row = ((forward ? from + step : from - step) % n + n) % n;
        const RegisterEntry& e = rows_[size_t(row)];
        if (e.number.contains(text, Qt::CaseInsensitive) ||
            e.text.contains(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

Register::LoadResult Register::load(Database& db) {
    LoadResult result;
    std::vector<RegisterEntry> rows;
    Statement st(db, sqlOf(kind_).select);
    // The prepare result decides the case. A lock gives busy. A corrupt file gives readFailed; the
    // mask takes the primary code from an extended result code. Any other failure gives
    // prepareFailed.
    result.code = st.prepareResult();
    if (isBusy(result.code)) {
        result.busy = true;
        result.error = db.errorText();
    } else if ((result.code & 0xFF) == SQLITE_CORRUPT) {
        // A damaged file is not used: writing to it could spread the damage.
        result.readFailed = true;
        result.error = db.errorText();
    } else if (!st.prepared()) {
        result.prepareFailed = true;
        result.error = db.errorText();
    } else {
        // Reads columns 0 and 1 of each row until stepping stops. The outcome of the read is then
        // taken from finalize's result.
        while (st.step() == SQLITE_ROW)
            rows.push_back({st.text(0), st.text(1)});
        result.code = st.finalize();
        result.busy = isBusy(result.code);
        result.readFailed = result.code != SQLITE_OK && !result.busy;
        if (result.code != SQLITE_OK)
            result.error = db.errorText();
    }
    // Rows read before a failure are dropped, so the model never holds part of a register.
    if (result.readFailed || result.busy)
        rows.clear();
    // stable_sort keeps the store's order among numbers that compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const RegisterEntry& a, const RegisterEntry& b) {
        return compareCells(1, a.number, b.number) < 0;
    });
    // The model is always reset, even when the rows did not change, so every view reads all rows
    // again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    emit changed(Change::Loaded, -1);
    return result;
}

void Register::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit changed(Change::Cleared, -1);
}

StoreResult Register::setText(Database& db, int row, const QString& text) {
    // An index out of range gives SQLITE_MISUSE with no text, and the store is not touched.
    if (row < 0 || row >= size())
        return {StoreResult::Verdict::Failed, SQLITE_MISUSE, {}};
    const QString& number = rows_[size_t(row)].number;
    // An empty text is stored as the number itself, so a row's text is never blank after an edit.
    const QString stored = text.isEmpty() ? number : text;
    // This check comes before any statement is prepared: a text the store's encoding cannot hold
    // is refused at once.
    if (!cp1251::encode(stored))
        return refusal(stored);
    Statement st(db, sqlOf(kind_).update);
    if (!st.prepared())
        return failure(db, st.prepareResult());
    if (!st.bind(1, stored) || !st.bind(2, number))
        return refusal(number);
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        return failure(db, rc);
    // The model takes the new text only after the UPDATE reached SQLITE_DONE. Only column 2, the
    // text, is announced as changed.
    rows_[size_t(row)].text = stored;
    emit dataChanged(index(row, 2), index(row, 2));
    emit changed(Change::Edited, row);
    return {};
}

StoreResult Register::removeAll(Database& db) {
    Transaction t(db);
    // Every early return below leaves the transaction uncommitted, and the model keeps its rows.
    if (!t.begun())
        return failure(db, t.beginResult());
    const int rc = db.exec(sqlOf(kind_).removeAll);
    if (rc != SQLITE_OK)
        return failure(db, rc);
    const int committed = t.commit();
    if (committed != SQLITE_OK)
        return failure(db, committed);
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit changed(Change::Removed, -1);
    return {};
}

StoreResult Register::removeRows(Database& db, QList<int> rows) {
    // The list is sorted, duplicates are dropped and out-of-range rows are removed, so each row is
    // deleted once and runs of neighbours can be found below. For example, {5, 2, 5, 9} with 6
    // rows becomes {2, 5}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= size(); });

    Transaction t(db);
    if (!t.begun())
        return failure(db, t.beginResult());
    Statement st(db, sqlOf(kind_).removeOne);
    // With no rows left, nothing is prepared or deleted. The empty transaction is still committed,
    // and Removed is still emitted.
    if (!rows.isEmpty() && !st.prepared())
        return failure(db, st.prepareResult());
    for (int r : rows) {
        // reset lets the one prepared statement run again with the next binding.
        st.reset();
        if (!st.bind(1, rows_[size_t(r)].number))
            return refusal(rows_[size_t(r)].number);
        const int rc = st.step();
        if (rc != SQLITE_DONE)
            return failure(db, rc);
    }
    st.finalize();
    const int committed = t.commit();
    if (committed != SQLITE_OK)
        return failure(db, committed);

    // When every row is deleted, a single reset replaces many removals.
    if (rows.size() == size()) {
        beginResetModel();
        rows_.clear();
        endResetModel();
    } else {
        // Contiguous runs from the bottom, so that the rows above keep their indexes.
        for (qsizetype i = rows.size() - 1; i >= 0;) {
            qsizetype first = i;
            // For example, rows {1, 2, 3, 7}: with i = 3, row 7 is removed alone. Then with i = 2,
            // first walks down to 0, and rows 1 to 3 go in one beginRemoveRows call.
            while (first > 0 && rows[first - 1] == rows[first] - 1)
                --first;
            beginRemoveRows({}, rows[first], rows[i]);
            rows_.erase(rows_.begin() + rows[first], rows_.begin() + rows[i] + 1);
            endRemoveRows();
            i = first - 1;
        }
    }
    emit changed(Change::Removed, -1);
    return {};
}

StoreResult Register::insert(Database& db, const QString& number) {
    // The default text is stored together with the number and is shown until setText replaces it.
    const QString text = defaultText(number);
    Statement st(db, sqlOf(kind_).insert);
    if (!st.prepared())
        return failure(db, st.prepareResult());
    // A failed bind is reported as a refusal of the default text, which contains the number.
    if (!st.bind(1, number) || !st.bind(2, text))
        return refusal(text);
    const int rc = st.step();
    if (rc != SQLITE_DONE)
        return failure(db, rc);
    // The entry is appended unsorted at the end. add sorts after each insert, and updateRegister
    // sorts once after a whole list.
    append({number, text});
    return {};
}

StoreResult Register::add(Database& db, const QString& number) {
    StoreResult r = insert(db, number);
    // Sorting happens only on success, so a failed insert leaves the rows and their order
    // untouched.
    if (r.ok())
        sortByNumber();
    return r;
}

void Register::append(RegisterEntry entry) {
    // Inserting a row here would contradict rowCount, which stays at 1 when the first entry
    // arrives.
    if (rows_.empty()) {
        // The empty register already shows one row; it now shows the entry.
        rows_.push_back(std::move(entry));
        emit dataChanged(index(0, 0), index(0, 2));
    } else {
        beginInsertRows({}, size(), size());
        rows_.push_back(std::move(entry));
        endInsertRows();
    }
    // In both branches, size() - 1 is the row that was just appended.
    emit changed(Change::Added, size() - 1);
}

void Register::sortByNumber() {
    // Sorts a permutation of row indexes rather than the rows themselves, so that both the old and
    // the new position of each row are known for the persistent indexes.
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return compareCells(1, rows_[size_t(a)].number, rows_[size_t(b)].number) < 0;
    });
    // An order of 0, 1, 2, ... means the rows are already sorted, and no layout signals are sent.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<RegisterEntry> sorted;
    sorted.reserve(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // newRowOf maps each old row to its new one. For example, order {2, 0, 1} gives newRowOf
        // {1, 2, 0}: old row 2 is now row 0.
        newRowOf[size_t(order[i])] = int(i);
        sorted.push_back(std::move(rows_[size_t(order[i])]));
    }
    rows_ = std::move(sorted);
    // The persistent indexes still carry their old rows here. Each is moved to its row's new place
    // before layoutChanged.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.push_back(index(newRowOf[size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int Register::rowCount(const QModelIndex& parent) const {
    // Returns at least one row, so an empty register still shows a blank row. Child indexes have
    // no rows.
    return parent.isValid() ? 0 : std::max(1, size());
}

int Register::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant Register::data(const QModelIndex& index, int role) const {
    // The blank row of an empty register has row 0, which is not below size() 0, so its cells stay
    // empty. Only the display role is served.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= size())
        return {};
    const RegisterEntry& e = rows_[size_t(index.row())];
    switch (index.column()) {
    case 0:
        // Column 0 is the 1-based position, worked out from the row rather than stored, so it
        // follows sorting and removal.
        return QString::number(index.row() + 1);
    case 1:
        return e.number;
    default:
        return e.text;
    }
}

QVariant Register::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The number column's header is centred; the other headers are left-aligned.
    if (role == Qt::TextAlignmentRole)
        return section == 1 ? QVariant(Qt::AlignCenter)
                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QString::fromUtf8(texts::RowNumberTitle);
    case 1:
        return numberTitle();
    default:
        return textTitle();
    }
}

} // namespace kordan::store
