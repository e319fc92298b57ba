#pragma once

// The tab "Обходы": the routes of the open store ("Маршруты": add, edit, delete, load from a
// file) and the rounds report ("Отчет по обходам": the period, one route or all, the due
// rounds coloured by status, the summaries per route and per mark, print and save).
#include "reports/ReportSettings.h"
#include "reports/ReportTable.h"
#include "store/RouteStore.h"
#include "window/rounds/RoundsContext.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QDateEdit;
class QFileDialog;
class QLabel;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace kordan::rounds {
struct RoundsReport;
}

namespace kordan::window {

class RoundsPage : public QWidget {
    Q_OBJECT
public:
    explicit RoundsPage(RoundsContext context, QWidget* parent = nullptr);

    // The store was opened or closed: the routes are read again and the report is cleared.
    void storeChanged();

private:
    // Routes (RoundsPage.cpp)
    QWidget* buildRoutesPart();
    void reloadRoutes();
    void updateRouteButtons();
    const store::Route* currentRoute() const;
    void addClick();
    void editClick();
    void deleteClick();
    void loadClick();
    // Opens the route window on route; true when it was saved.
    bool editRoute(const store::Route& route);
    bool writable() const;

    // Report (RoundsReport.cpp)
    QWidget* buildReportPart();
    void fillRouteChoice();
    void periodChanged();
    void runClick();
    void showReport(const rounds::RoundsReport& report);
    void clearReport();

    RoundsContext ctx_;
    std::vector<store::Route> routes_;

    QTabWidget* parts_ = nullptr;

    QLabel* routesNote_ = nullptr;
    QTableWidget* routesGrid_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
    QToolButton* load_ = nullptr;
    QFileDialog* openDialog_ = nullptr;

    QComboBox* routeChoice_ = nullptr;
    QRadioButton* lastDays_ = nullptr;
    QRadioButton* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QToolButton* run_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* export_ = nullptr;
    QTableWidget* roundsGrid_ = nullptr;
    QTableWidget* routeSummary_ = nullptr;
    QTableWidget* markSummary_ = nullptr;

    // What the report grids show, as printed and saved.
    reports::ReportTable printed_;
    reports::ReportSettings printSettings_;
};

} // namespace kordan::window
