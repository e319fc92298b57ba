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

// The marks tab: the marks register, its grid with the search bar, and the buttons. Built in
// MarksLayout.cpp; the main window's handlers address them by name.
struct MarksControls {
    QWidget* TSMarks = nullptr;
    store::Register* MarksRegister = nullptr;
    QTableView* ASGMarks = nullptr;
    SearchBar* ASGMarksSearch = nullptr;
    QToolButton* BAddMark = nullptr;
    QToolButton* BGoToMark = nullptr;
    QToolButton* BDelMark = nullptr;
    QToolButton* BPrnMark = nullptr;
    QToolButton* BExptMark = nullptr;
};

} // namespace kordan::window
