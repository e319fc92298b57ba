// The tab's frame and its routes part.
#include "window/rounds/RoundsPage.h"

#include "app/Prompt.h"
#include "rounds/RoundsRun.h"
#include "rounds/RoundsTexts.h"
#include "rounds/RouteFile.h"
#include "store/Database.h"
#include "store/Register.h"
#include "window/Widgets.h"
#include "window/rounds/RoundsTabTexts.h"
#include "window/rounds/RouteDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kordan::window {

namespace {

namespace t = texts;

// Bit d of weekdays stands for the day at t::Weekdays[d], for d from 0 to 6. When every bit of
// store::AllWeekdays is set, the single "every day" text is returned instead of a list. Otherwise
// the set days are joined in bit order, so 0b101 gives days 0 and 2 separated by ", ". A mask with
// no bits set gives an empty string.
QString daysText(int weekdays) {
    if ((weekdays & store::AllWeekdays) == store::AllWeekdays)
        return ui::text(t::EveryDay);
    QStringList days;
    for (int d = 0; d < 7; ++d)
        if (weekdays >> d & 1)
            days << ui::text(t::Weekdays[d]);
    return days.join(QStringLiteral(", "));
}

// Maps each number through label and keeps the input order. The route grid uses it to turn mark
// and ERD numbers into their register labels.
QStringList labelled(const QStringList& numbers, const std::function<QString(QString)>& label) {
    QStringList out;
    for (const QString& n : numbers)
        out << label(n);
    return out;
}

} // namespace

// storeChanged runs last because clearReport and reloadRoutes use widgets from both parts,
// including the route choice and the run button of the report part.
RoundsPage::RoundsPage(RoundsContext context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    ui::name(this, "TSRounds", ui::text(t::TabCaption));
    parts_ = new QTabWidget(this);
    ui::name(parts_, "PCRounds");
    parts_->addTab(buildRoutesPart(), ui::text(t::RoutesCaption));
    parts_->addTab(buildReportPart(), ui::text(t::ReportCaption));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(parts_);
    storeChanged();
}

QWidget* RoundsPage::buildRoutesPart() {
    auto* p = new QWidget;
    ui::name(p, "TSRoutes", ui::text(t::RoutesCaption));
    routesNote_ = ui::label(p, "LRoutesNote", {});
    routesNote_->setWordWrap(true);
    routesGrid_ = new QTableWidget(p);
    ui::name(routesGrid_, "ASGRoutes", ui::text(t::RoutesCaption));
    // The column count comes from t::RouteColumns, and the cells array in reloadRoutes fills
    // columns in that same order. The two must stay the same length.
    routesGrid_->setColumnCount(int(std::size(t::RouteColumns)));
    QStringList headers;
    for (const char* h : t::RouteColumns)
        headers << ui::text(h);
    routesGrid_->setHorizontalHeaderLabels(headers);
    routesGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    routesGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place. All changes go through the route dialog or a file load.
    routesGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    routesGrid_->verticalHeader()->hide();
    routesGrid_->horizontalHeader()->setStretchLastSection(true);

    add_ = ui::pictureButton(p, "BAddRoute", ui::text(t::AddRoute), "list-add",
                             ui::text(t::AddRouteHint));
    edit_ = ui::pictureButton(p, "BEditRoute", ui::text(t::EditRoute), "document-properties",
                              ui::text(t::EditRouteHint));
    delete_ = ui::pictureButton(p, "BDelRoute", ui::text(t::DeleteRoute), "edit-delete",
                                ui::text(t::DeleteRouteHint));
    load_ = ui::pictureButton(p, "BLoadRoutes", ui::text(t::LoadRoutes), "document-open",
                              ui::text(t::LoadRoutesHint));

    // Opens in the working folder at first (the demonstration starts the program in the
    // folder of its routes file), then where the last file was chosen.
    openDialog_ = new QFileDialog(this, ui::text(t::OpenRoutesTitle));
    openDialog_->setObjectName("OpnRoutesDlg");
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    openDialog_->setNameFilter(ui::text(t::OpenRoutesFilter));
    openDialog_->setOptions(QFileDialog::DontUseNativeDialog);
    openDialog_->setDirectory(QDir::currentPath());

    auto* left = new QVBoxLayout;
    left->addWidget(routesNote_);
    left->addWidget(routesGrid_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    for (QToolButton* b : {add_, edit_, delete_, load_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(p);
    row->setContentsMargins(8, 8, 8, 8);
    row->addLayout(left, 1);
    row->addLayout(buttons);

    connect(add_, &QToolButton::clicked, this, &RoundsPage::addClick);
    connect(edit_, &QToolButton::clicked, this, &RoundsPage::editClick);
    connect(delete_, &QToolButton::clicked, this, &RoundsPage::deleteClick);
    connect(load_, &QToolButton::clicked, this, &RoundsPage::loadClick);
    // A double click edits only while the Edit button is enabled. With a read-only store, no store
    // or no selection it does nothing.
    connect(routesGrid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (edit_->isEnabled())
            editClick();
    });
    connect(routesGrid_, &QTableWidget::itemSelectionChanged, this,
            &RoundsPage::updateRouteButtons);
    return p;
}

// Both context callbacks are called each time, so the answer follows the store as it is now, not
// as it was when the tab was built.
bool RoundsPage::writable() const {
    return ctx_.database() && !ctx_.readOnly();
}

// The report is cleared first because it was run against the store that was open before.
void RoundsPage::storeChanged() {
    clearReport();
    reloadRoutes();
}

void RoundsPage::reloadRoutes() {
    // The id is taken before routes_ is cleared, because currentRoute points into routes_. After
    // the reload, the row with the same id is selected again.
    const qint64 current = currentRoute() ? currentRoute()->id : 0;
    routes_.clear();
    store::Database* db = ctx_.database();
    if (db) {
        store::RoutesRead read = store::loadRoutes(*db);
        // A failed read shows the error, but whatever routes the read returned are still listed.
        if (read.failed)
            ctx_.prompt->error(ui::text(rounds::texts::RoutesReadFailed).arg(read.error),
                               ui::text(t::RoutesBoxCaption));
        routes_ = std::move(read.routes);
    }
    // Without a store the note is NoStoreNote, for a read-only store it is ReadOnlyNote, and
    // otherwise it is empty. An empty note is hidden below.
    routesNote_->setText(!db               ? ui::text(t::NoStoreNote)
                         : ctx_.readOnly() ? ui::text(t::ReadOnlyNote)
                                           : QString());
    routesNote_->setAccessibleName(routesNote_->text());
    routesNote_->setVisible(!routesNote_->text().isEmpty());

    // The registers in the context are dereferenced here, so both must be set before any reload.
    const rounds::Labels labels = rounds::labelsFrom(*ctx_.marks, *ctx_.erds);
    routesGrid_->clearContents();
    routesGrid_->setRowCount(int(routes_.size()));
    // The first row is selected by default. A route whose id matches the earlier selection
    // replaces it, and -1 means there are no rows to select.
    int select = routes_.empty() ? -1 : 0;
    for (int r = 0; r < int(routes_.size()); ++r) {
        const store::Route& route = routes_[size_t(r)];
        if (route.id == current)
            select = r;
        // The cells are the name, the marks joined by arrows in route order, the order mode, the
        // days, the shift as start–end, the interval, and the ERDs. When the ERD list is empty,
        // the "any ERD" text is shown instead.
        const QString cells[] = {
            route.name,
            labelled(route.marks, [&](const QString& m) { return labels.mark(m); })
                .join(QStringLiteral(" → ")),
            ui::text(route.ordered ? t::OrderBinding : t::OrderFree),
            daysText(route.weekdays),
            route.shiftStart + QStringLiteral("–") + route.shiftEnd,
            ui::text(t::IntervalText).arg(route.intervalMinutes),
            route.erds.isEmpty()
                ? ui::text(t::AnyErd)
                : labelled(route.erds, [&](const QString& e) { return labels.erd(e); })
                      .join(QStringLiteral(", ")),
        };
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The tooltip keeps the full text visible, since columns are capped in width below.
            item->setToolTip(cells[c]);
            routesGrid_->setItem(r, c, item);
        }
    }
    routesGrid_->resizeColumnsToContents();
    // Columns first take their content width, then any wider than 260 pixels is cut back to 260.
    for (int c = 0; c < routesGrid_->columnCount(); ++c)
        routesGrid_->setColumnWidth(c, qMin(routesGrid_->columnWidth(c), 260));
    // selectRow emits itemSelectionChanged, which updates the buttons. The explicit call after it
    // still covers an empty grid, where nothing is selected.
    if (select >= 0)
        routesGrid_->selectRow(select);
    updateRouteButtons();
    // The report's route list is rebuilt from the routes just read, so it always matches the grid.
    fillRouteChoice();
}

// A current row alone is not enough, because it can stay set after the selection is cleared. The
// returned pointer is into routes_ and stops being valid at the next reloadRoutes.
const store::Route* RoundsPage::currentRoute() const {
    const int row = routesGrid_->currentRow();
    const auto selected = routesGrid_->selectionModel()->selectedRows();
    if (selected.isEmpty() || row < 0 || row >= int(routes_.size()))
        return nullptr;
    return &routes_[size_t(row)];
}

// Add and Load need only a writable store. Edit and Delete also need a selected route.
void RoundsPage::updateRouteButtons() {
    const bool write = writable();
    add_->setEnabled(write);
    load_->setEnabled(write);
    edit_->setEnabled(write && currentRoute());
    delete_->setEnabled(write && currentRoute());
}

// The dialog saves through the Save callback, which returns the store's problem text. If the store
// has been closed meanwhile, it returns NoStoreNote. The grid is reloaded only when the dialog is
// accepted.
bool RoundsPage::editRoute(const store::Route& route) {
    RouteDialog dialog(*ctx_.marks, *ctx_.erds, *ctx_.prompt, this);
    dialog.setRoute(route);
    dialog.Save = [this](const store::Route& r) {
        store::Database* db = ctx_.database();
        if (!db)
            return ui::text(t::NoStoreNote);
        return store::saveRoute(*db, r).problem;
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    reloadRoutes();
    return true;
}

// A new route starts from a default Route with a preset 08:00–20:00 shift. It is saved only if the
// dialog is accepted.
void RoundsPage::addClick() {
    store::Route fresh;
    fresh.shiftStart = QStringLiteral("08:00");
    fresh.shiftEnd = QStringLiteral("20:00");
    editRoute(fresh);
}

void RoundsPage::editClick() {
    if (const store::Route* route = currentRoute())
        editRoute(*route);
}

// The user confirms with the route's name first. A failed delete shows the store's problem, and
// the grid is reloaded in either case.
void RoundsPage::deleteClick() {
    const store::Route* route = currentRoute();
    store::Database* db = ctx_.database();
    if (!route || !db)
        return;
    const QString caption = ui::text(t::RoutesBoxCaption);
    if (!ctx_.prompt->question(ui::text(t::DeleteQuestion).arg(route->name), caption))
        return;
    if (const QString problem = store::deleteRoute(*db, route->id); !problem.isEmpty())
        ctx_.prompt->error(problem, caption);
    reloadRoutes();
}

void RoundsPage::loadClick() {
    // An empty path means the dialog was cancelled.
    const QString path = ctx_.execFileDialog(openDialog_);
    store::Database* db = ctx_.database();
    if (path.isEmpty() || !db)
        return;
    const QString caption = ui::text(t::RoutesBoxCaption);
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx_.prompt->error(ui::text(t::FileUnreadable).arg(shown, file.errorString()), caption);
        return;
    }
    // The whole file is read and parsed in one pass. A parse error stops the load before any route
    // is saved.
    const rounds::RouteFileRead read = rounds::routesFromJson(file.readAll());
    if (!read.error.isEmpty()) {
        ctx_.prompt->error(ui::text(t::FileBad).arg(shown, read.error), caption);
        return;
    }
    int added = 0;
    QStringList refused;
    // Each route is taken by copy so its id can be reset to 0, the same id a fresh route from Add
    // carries. Ids in the file are not used.
    for (store::Route route : read.routes) {
        route.id = 0;
        const store::RouteSaved saved = store::saveRoute(*db, route);
        if (saved.ok)
            ++added;
        else
            refused << ui::text(t::LoadedRefusedOne).arg(route.name, saved.problem);
    }
    // The grid is reloaded once, after all saves.
    reloadRoutes();
    // For example, a file of 3 routes with 1 refused reports 2 added, then the count 1 and one
    // line naming that route and its problem. Information is shown when nothing was refused, and a
    // warning otherwise.
    QString text = ui::text(t::LoadedHeader).arg(shown) + QStringLiteral("\r\n") +
                   ui::text(t::LoadedAdded).arg(added);
    if (!refused.isEmpty())
        text += QStringLiteral("\r\n") + ui::text(t::LoadedRefused).arg(refused.size()) +
                QStringLiteral("\r\n") + refused.join(QStringLiteral("\r\n"));
    if (refused.isEmpty())
        ctx_.prompt->information(text, caption);
    else
        ctx_.prompt->warning(text, caption);
}

} // namespace kordan::window
