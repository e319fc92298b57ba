#pragma once

class QDateEdit;
class QFileDialog;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QWidget;

namespace kordan::window {

// The store administration tab: the store in use, its figures, deleting events and the
// archive. Built in AdminLayout.cpp; the main window's handlers address them by name.
struct AdminControls {
    QWidget* TSAdminDB = nullptr;
    QGroupBox* GBPathDB = nullptr;
    QRadioButton* RBDefPathDB = nullptr;
    QRadioButton* RBSetPathDB = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* LPathDB = nullptr;
    QToolButton* BSetPathDB = nullptr;
    QFileDialog* FldrDlg = nullptr;
    QGroupBox* GBInfoDB = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* LSizeDB = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* LFirstDate = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* LLastDate = nullptr;
    QGroupBox* GBDelEvents = nullptr;
    QRadioButton* RBDelEventsAll = nullptr;
    QRadioButton* RBDelEventsDate = nullptr;
    QLabel* Label12 = nullptr;
    QDateEdit* DTP3 = nullptr;
    QLabel* Label13 = nullptr;
    QDateEdit* DTP4 = nullptr;
    QToolButton* BDelEvents = nullptr;
    QGroupBox* GBArchive = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QDateEdit* DTP5 = nullptr;
    QLabel* Label16 = nullptr;
    QDateEdit* DTP6 = nullptr;
    QToolButton* BToArchive = nullptr;
    QToolButton* BFromArchive = nullptr;
    // The archive to load is chosen here.
    QFileDialog* OpnDlg = nullptr;
};

} // namespace kordan::window
