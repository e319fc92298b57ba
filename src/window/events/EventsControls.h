#pragma once

#include <QString>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace kordan::store {
class EventTable;
}

namespace kordan::window {

// The events tab: the query's choices, its buttons and the grid, with what the grid shows.
// Built in EventsLayout.cpp; the main window's handlers address them by name.
struct EventsControls {
    QWidget* TSEvents = nullptr;
    QGroupBox* GBERD = nullptr;
    QRadioButton* RBSelectERDAll = nullptr;
    QRadioButton* RBSelectERDOne = nullptr;
    QComboBox* CBSelectERD = nullptr;
    QGroupBox* GBDate = nullptr;
    QRadioButton* RBSelect3Days = nullptr;
    QRadioButton* RBSelectPeriod = nullptr;
    QDateEdit* DTP1 = nullptr;
    QLabel* LDateDash = nullptr;
    QDateEdit* DTP2 = nullptr;
    QGroupBox* GBMarksGroupBy = nullptr;
    QRadioButton* RBGroupByNumber = nullptr;
    QRadioButton* RBGroupByLocation = nullptr;
    QToolButton* BGetSelect = nullptr;
    QToolButton* BPrnSelect = nullptr;
    QToolButton* BExptSelect = nullptr;
    QTableWidget* ASGEvents = nullptr;
    // What ASGEvents shows after a query, as plain data for printing and export; empty while
    // the grid holds no query.
    std::shared_ptr<const store::EventTable> EventsTable;
    // The print title of the query ASGEvents shows, made from the query's own parameters.
    QString EventsPrintTitle;
};

} // namespace kordan::window
