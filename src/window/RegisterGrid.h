#pragma once

// The register grids: views of a store::Register, with a search bar at their foot.
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace kordan::store {
class Register;
}

namespace kordan::window {

// A grid over reg: whole-row selection of one or several rows, header row 21 pixels high,
// column 1 120 pixels wide, no editing in place.
QTableView* registerGrid(QWidget* parent, const char* name, store::Register* reg);

// Column 2 takes the grid's width less 180 pixels; then every row height is fitted.
void fitRegisterColumns(QTableView* grid, const store::Register& reg);

// Fits each row's height to its text: one line unless the text breaks or is wider than
// its column.
void fitRegisterRows(QTableView* grid, const store::Register& reg);

// Column 0 is sized to its contents, or 20 pixels when the register is empty.
void sizeNumberColumn(QTableView* grid, const store::Register& reg);

// Selects row (and only it) and shows it.
void selectRegisterRow(QTableView* grid, int row);

// Runs what after every resize of the widget.
void onResize(QWidget* widget, std::function<void()> what);

// The search bar under a register grid: a text with "Далее" (find next) and "Назад" (find
// previous), searching the numbers and texts from the current row on, wrapping around. When
// no row holds the text, no row stays selected and "Не найдено" stands beside the buttons.
class SearchBar : public QWidget {
public:
    SearchBar(QWidget* parent, const char* name, QTableView* grid, store::Register* reg);

    // Selects the next (previous) row holding the text; false when none does.
    bool find(bool forward);

    QLineEdit* Text;
    QLabel* Result;
    QPushButton* Next;
    QPushButton* Previous;

private:
    QTableView* grid_;
    store::Register* reg_;
};

// A register page: the grid with its search bar on the left; returns the column of buttons
// on the right for the caller to fill.
QVBoxLayout* registerPage(QWidget* page, QTableView* grid, SearchBar* search);

} // namespace kordan::window
