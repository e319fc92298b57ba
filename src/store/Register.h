#pragma once

// A register of the store (marks or ERDs) as a table model: the register grids are its
// views. Row r of the model is grid row r + 1 (grid row 0 is the header). An empty register
// still shows one row with three empty cells.
#include "store/StoreResult.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <vector>

namespace kordan::store {

class Database;

enum class RegisterKind { Marks, Erd };

struct RegisterEntry {
    QString number;
    QString text; // where a mark is fixed; who carries an ERD
};

// The grids' compare rule of a column: column 1 compares numerically when both cells read
// as decimal numbers, otherwise (and in every other column) by character codes.
int compareCells(int column, const QString& a, const QString& b);

class Register : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Change { Loaded, Cleared, Added, Edited, Removed };

    struct LoadResult {
        bool prepareFailed = false; // "SELECT * FROM <table>" could not be prepared
        bool readFailed = false;    // the file is damaged, or stepping through the rows failed
        bool busy = false;          // another connection held the store locked; try again later
        int code = 0;               // the library's result code of the failure
        QString error;              // the library's error text of that failure
    };

    explicit Register(RegisterKind kind, QObject* parent = nullptr);

    RegisterKind kind() const { return kind_; }
    QString numberTitle() const;
    QString textTitle() const;
    // The text a newly registered number gets.
    QString defaultText(const QString& number) const;

    bool empty() const { return rows_.empty(); }
    int size() const { return int(rows_.size()); }
    const RegisterEntry& at(int row) const { return rows_[size_t(row)]; }
    // The text, or the number when the text is empty (the ERD list of the query tab).
    QString label(int row) const;
    // The first row from the top whose number is number, or -1.
    int find(const QString& number, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The next row after from (before it when !forward), wrapping around, whose number or
    // text contains text, letter case ignored; -1 when none does.
    int findText(const QString& text, int from, bool forward) const;

    // Reads the register from the store, sorted by number. On a failure the register is
    // left empty. A store held locked by another connection is not taken for a damaged one.
    LoadResult load(Database& db);
    void clear();

    // Stores text (the number when text is empty) as the row's text, then shows it.
    StoreResult setText(Database& db, int row, const QString& text);
    // Deletes every entry in one statement, in one transaction.
    StoreResult removeAll(Database& db);
    // Deletes the given rows one by one in one transaction: all of them or none.
    StoreResult removeRows(Database& db, QList<int> rows);
    // Registers number with its default text and puts it in its sorted place.
    StoreResult add(Database& db, const QString& number);
    // Registers number with its default text as the last row, unsorted.
    StoreResult insert(Database& db, const QString& number);
    void sortByNumber();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // After every change, once the model has been updated; row is the added or edited row
    // (-1 for the other changes).
    void changed(kordan::store::Register::Change change, int row);

private:
    void append(RegisterEntry entry);

    RegisterKind kind_;
    std::vector<RegisterEntry> rows_;
};

} // namespace kordan::store
