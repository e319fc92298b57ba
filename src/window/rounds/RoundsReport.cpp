// The tab's report part: the period and the route, the rounds grid coloured by status, the
// summaries per route and per mark, print and save.
#include "app/Progress.h"
#include "app/Prompt.h"
#include "rounds/RoundsRun.h"
#include "rounds/RoundsTable.h"
#include "rounds/RoundsTexts.h"
#include "store/EventQuery.h"
#include "store/Register.h"
#include "window/Widgets.h"
#include "window/rounds/RoundsPage.h"
#include "window/rounds/RoundsTabTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan::window {

namespace {

namespace t = texts;
namespace rt = rounds::texts;

// All three report grids share these settings: read-only, whole-row selection and no row numbers.
QTableWidget* reportGrid(QWidget* parent, const char* name, const QString& caption) {
    auto* g = new QTableWidget(parent);
    ui::name(g, name, caption);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// A grid with a title above it, for the splitter.
QWidget* titled(QTableWidget* grid, const QString& title) {
    auto* box = new QWidget;
    auto* label = new QLabel(title, box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // The buddy lets the label's shortcut move focus to the grid.
    label->setBuddy(grid);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 2, 0, 0);
    v->setSpacing(2);
    v->addWidget(label);
    v->addWidget(grid, 1);
    return box;
}

// Row 0 of the table is the grid's header, the others its rows.
void showTable(QTableWidget* grid, const reports::ReportTable& table) {
    // clear also drops the old header labels, since each table brings its own header row.
    grid->clear();
    grid->setColumnCount(table.columnCount());
    // Table row r goes to grid row r - 1. For example, a 4-row table gives 3 grid rows. qMax keeps
    // a table without even a header row at 0 rows.
    grid->setRowCount(qMax(0, table.rowCount() - 1));
    QStringList headers;
    for (int c = 0; c < table.columnCount(); ++c)
        headers << table.cell(0, c).text;
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 1; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c) {
            const reports::Cell& cell = table.cell(r, c);
            auto* item = new QTableWidgetItem(cell.text);
            // Any other alignment keeps the item's default.
            if (cell.align == reports::Align::Right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (cell.align == reports::Align::Center)
                item->setTextAlignment(Qt::AlignCenter);
            if (!cell.text.isEmpty())
                item->setToolTip(cell.text);
            grid->setItem(r - 1, c, item);
        }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
}

// Only the rows go. Column count and headers stay until the next showTable.
void emptyTable(QTableWidget* grid) {
    grid->clearContents();
    grid->setRowCount(0);
}

} // namespace

QWidget* RoundsPage::buildReportPart() {
    auto* p = new QWidget;
    ui::name(p, "TSRoundsReport", ui::text(t::ReportCaption));

    auto* routeBox = ui::groupBox(p, "GBRoundsRoute", ui::text(t::RouteBox));
    routeChoice_ = new QComboBox(routeBox);
    ui::name(routeChoice_, "CBRoundsRoute", ui::text(t::RouteBox));
    routeChoice_->setMinimumWidth(170);
    (new QVBoxLayout(routeBox))->addWidget(routeChoice_);

    auto* dateBox = ui::groupBox(p, "GBRoundsDate", ui::text(t::DateBox));
    lastDays_ = ui::radioButton(dateBox, "RBRounds3Days", ui::text(t::LastThreeDays));
    // "Last three days" is the default, so the date fields start disabled until Period is chosen.
    lastDays_->setChecked(true);
    period_ = ui::radioButton(dateBox, "RBRoundsPeriod", ui::text(t::Period));
    from_ = new QDateEdit(dateBox);
    to_ = new QDateEdit(dateBox);
    ui::name(from_, "DTPRounds1", ui::text(t::Period));
    ui::name(to_, "DTPRounds2", ui::text(t::PeriodTo));
    // The clock is read once here, so both date fields start on the day the tab was built.
    const QDate today = ctx_.clock().date();
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setMinimumDate(QDate(2005, 1, 1));
        d->setDate(today);
        d->setEnabled(false);
    }
    auto* dates = new QGridLayout(dateBox);
    dates->addWidget(lastDays_, 0, 0, 1, 4);
    dates->addWidget(period_, 1, 0);
    dates->addWidget(from_, 1, 1);
    dates->addWidget(new QLabel(ui::text("–"), dateBox), 1, 2);
    dates->addWidget(to_, 1, 3);

    run_ = ui::pictureButton(p, "BRunRounds", ui::text(t::Run), "system-run", ui::text(t::RunHint));
    print_ = ui::pictureButton(p, "BPrnRounds", ui::text(t::Print), "document-print",
                               ui::text(t::PrintHint));
    export_ = ui::pictureButton(p, "BExptRounds", ui::text(t::Export), "document-save-as",
                                ui::text(t::ExportHint));

    roundsGrid_ = reportGrid(p, "ASGRounds", ui::text(t::RoundsGrid));
    routeSummary_ = reportGrid(p, "ASGRouteSummary", ui::text(rt::RouteSummaryTitle));
    markSummary_ = reportGrid(p, "ASGMarkSummary", ui::text(rt::MarkSummaryTitle));
    auto* summaries = new QSplitter(Qt::Horizontal);
    summaries->addWidget(titled(routeSummary_, ui::text(rt::RouteSummaryTitle)));
    summaries->addWidget(titled(markSummary_, ui::text(rt::MarkSummaryTitle)));
    // The rounds grid and the summaries split the height 3 to 2, and neither can be collapsed to
    // nothing.
    auto* grids = new QSplitter(Qt::Vertical, p);
    grids->setObjectName("SPRounds");
    grids->setChildrenCollapsible(false);
    grids->addWidget(roundsGrid_);
    grids->addWidget(summaries);
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);

    auto* top = new QHBoxLayout;
    top->addWidget(routeBox);
    top->addWidget(dateBox);
    top->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(grids, 1);
    auto* right = new QVBoxLayout;
    for (QToolButton* b : {run_, print_, export_})
        right->addWidget(b);
    right->addStretch(1);
    auto* page = new QHBoxLayout(p);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(left, 1);
    page->addLayout(right);

    // toggled fires when the button is both checked and unchecked, and the two radio buttons share
    // a parent. So this one connection also covers choosing Period.
    connect(lastDays_, &QRadioButton::toggled, this, &RoundsPage::periodChanged);
    connect(run_, &QToolButton::clicked, this, &RoundsPage::runClick);
    // Print and save use the table kept by the last showReport. The buttons stay disabled until a
    // report with rounds is shown.
    connect(print_, &QToolButton::clicked, this, [this] { ctx_.print(printed_, printSettings_); });
    connect(export_, &QToolButton::clicked, this, [this] { ctx_.save(printed_, printSettings_); });
    return p;
}

void RoundsPage::periodChanged() {
    from_->setEnabled(period_->isChecked());
    to_->setEnabled(period_->isChecked());
}

// Entry 0, "all routes", has no data, and every other entry carries its route id. The earlier
// choice is found again by id. When it is gone, or was "all routes", findData gives -1 and qMax
// falls back to entry 0. Run needs a store and at least one route.
void RoundsPage::fillRouteChoice() {
    const QVariant chosen = routeChoice_->currentData();
    routeChoice_->clear();
    routeChoice_->addItem(ui::text(t::AllRoutes));
    for (const store::Route& route : routes_)
        routeChoice_->addItem(route.name, route.id);
    const int again = chosen.isValid() ? routeChoice_->findData(chosen) : -1;
    routeChoice_->setCurrentIndex(qMax(0, again));
    run_->setEnabled(ctx_.database() && !routes_.empty());
}

// printed_ is reset as well, so print or save cannot send a report from before.
void RoundsPage::clearReport() {
    for (QTableWidget* g : {roundsGrid_, routeSummary_, markSummary_})
        emptyTable(g);
    printed_ = reports::ReportTable();
    print_->setEnabled(false);
    export_->setEnabled(false);
}

void RoundsPage::runClick() {
    store::Database* db = ctx_.database();
    if (!db)
        return;
    const QDateTime now = ctx_.clock();
    rounds::RoundsRequest request;
    // Entry 0 leaves routeId at its default, which asks for all routes.
    if (routeChoice_->currentIndex() > 0)
        request.routeId = routeChoice_->currentData().toLongLong();
    std::tie(request.first, request.last) =
        store::queryDays(lastDays_->isChecked(), now.date(), from_->date(), to_->date());
    // now is passed as the date plus minutes since midnight, so 14:35 becomes 875.
    request.now = {now.date(), now.time().hour() * 60 + now.time().minute()};

    // The old report is cleared before running, so a failed run leaves the grids empty. Run stays
    // disabled until the work ends.
    clearReport();
    run_->setEnabled(false);
    // Both an unset wait callback and a null wait window skip the progress window.
    Progress* wait = ctx_.wait ? ctx_.wait() : nullptr;
    if (wait)
        wait->start(ui::text(rt::WaitCaption), ui::text(rt::WaitText), 1);
    // The busy cursor lives only inside the lambda, so it is gone before any message box below
    // opens.
    const rounds::RoundsReport report = [&] {
        ui::WaitCursor busy;
        return rounds::runRounds(*db, request);
    }();
    if (wait)
        wait->finish();
    run_->setEnabled(true);

    const QString caption = ui::text(t::ReportBoxCaption);
    if (report.failed) {
        ctx_.prompt->error(report.error, caption);
        return;
    }
    // The later messages are independent: no routes gives information, unreadable events and
    // unusable routes each give a warning, and more than one may appear.
    showReport(report);
    if (report.routes.empty())
        ctx_.prompt->information(ui::text(rt::NoRoutes), caption);
    if (report.unreadable > 0)
        ctx_.prompt->warning(ui::text(rt::UnreadableEvents).arg(report.unreadable), caption);
    if (!report.result.unusable.isEmpty())
        ctx_.prompt->warning(
            ui::text(rt::UnusableRoutes).arg(report.result.unusable.join(QStringLiteral(", "))),
            caption);
}

void RoundsPage::showReport(const rounds::RoundsReport& report) {
    const rounds::Labels labels = rounds::labelsFrom(*ctx_.marks, *ctx_.erds);
    showTable(roundsGrid_, rounds::roundsTable(report, labels));
    // Each round's row in its status's colour; the status column says it in words.
    for (int r = 0; r < int(report.result.rounds.size()) && r < roundsGrid_->rowCount(); ++r) {
        // statusColour gives an RGB value, turned into the row's background colour.
        const QColor colour(QRgb(rounds::statusColour(report.result.rounds[size_t(r)].status)));
        for (int c = 0; c < roundsGrid_->columnCount(); ++c)
            if (QTableWidgetItem* item = roundsGrid_->item(r, c))
                item->setBackground(colour);
    }
    showTable(routeSummary_, rounds::routeSummaryTable(report));
    showTable(markSummary_, rounds::markSummaryTable(report, labels));

    // The title names a route only when one route was chosen and the report holds exactly that
    // one. Otherwise the title has no route.
    std::optional<QString> route;
    if (report.routes.size() == 1 && routeChoice_->currentIndex() > 0)
        route = report.routes.front().name;
    printed_ = rounds::printedRoundsTable(report, labels);
    printSettings_ = rounds::roundsSettings(rounds::roundsTitle(route, report.first, report.last));
    // Print and export depend only on there being rounds, even when the summary grids have rows.
    const bool any = !report.result.rounds.empty();
    print_->setEnabled(any);
    export_->setEnabled(any);
}

} // namespace kordan::window
