#pragma once

// The register grids: views of a store::Register, with a search bar at their foot.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kordan::store {

class Register;

// A grid over reg: whole-row selection of one or several rows, header row 21 pixels high,
// column 1 120 pixels wide, no editing in place.
QTableView* registerGrid(QWidget* parent, const char* name, Register* reg);

// Column 2 takes the grid's width less 180 pixels; then every row height is fitted.
void fitRegisterColumns(QTableView* grid, const Register& reg);

// Fits each row's height to its text: one line unless the text breaks or is wider than
// its column.
void fitRegisterRows(QTableView* grid, const Register& reg);

// Column 0 is sized to its contents, or 20 pixels when the register is empty.
void sizeNumberColumn(QTableView* grid, const Register& reg);

// Selects row (and only it) and shows it.
void selectRegisterRow(QTableView* grid, int row);

// Runs what after every resize of the widget.
void onResize(QWidget* widget, std::function<void()> what);

// The search bar under a register grid: a text with "Далее" (find next) and "Назад" (find
// previous), searching the numbers and texts from the current row on, wrapping around. When
// no row holds the text, no row stays selected and "Не найдено" stands beside the buttons.
class SearchBar : public QWidget {
public:
    SearchBar(QWidget* parent, const char* name, QTableView* grid, Register* reg);

    // Selects the next (previous) row holding the text; false when none does.
    bool find(bool forward);

    QLineEdit* Text;
    QLabel* Result;
    QPushButton* Next;
    QPushButton* Previous;

private:
    QTableView* grid_;
    Register* reg_;
};

} // namespace kordan::store
