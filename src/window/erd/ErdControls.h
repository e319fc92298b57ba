#pragma once

class QTableView;
class QToolButton;
class QWidget;

namespace kordan::store {
class Register;
}
namespace kordan::window {
class SearchBar;
}

namespace kordan::window {

// The ERD tab: the ERD register, its grid with the search bar, and the buttons. Built in
// ErdLayout.cpp; the main window's handlers address them by name.
struct ErdControls {
    QWidget* TSERD = nullptr;
    store::Register* ErdRegister = nullptr;
    QTableView* ASGERD = nullptr;
    SearchBar* ASGERDSearch = nullptr;
    QToolButton* BDelERD = nullptr;
    QToolButton* BPrnERD = nullptr;
    QToolButton* BExptERD = nullptr;
};

} // namespace kordan::window
