// The event query: the run button lists the events as a day-by-hour table.
#include "app/OperationLog.h"
#include "app/Prompt.h"
#include "reports/ReportSettings.h"
#include "store/EventQuery.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/StoreTexts.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Widgets.h"
#include "window/Windows.h"
#include "window/central/CentralLink.h"
#include "window/events/EventGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

// Runs the query from the controls' current values and shows its table. All three buttons go off
// for the run, so it cannot be started twice nor an old table printed; afterwards the run button
// follows CheckParamsForSelect again and print and export come on only when the new table has
// events.
void TFMain::BGetSelectClick() {
    BGetSelect->setEnabled(false);
    BPrnSelect->setEnabled(false);
    BExptSelect->setEnabled(false);

    store::EventQuery query;
    // The first and last day come from queryDays, given the three-day choice, the current date
    // from outside_.now and both pickers.
    std::tie(query.first, query.last) = store::queryDays(
        RBSelect3Days->isChecked(), outside_.now().date(), DTP1->date(), DTP2->date());
    // With "all" checked query.erd keeps its default.
    if (RBSelectERDOne->isChecked())
        query.erd = store::erdNumberFor(*ErdRegister, CBSelectERD->currentText());
    query.order =
        RBGroupByLocation->isChecked() ? store::MarkOrder::Location : store::MarkOrder::Number;
    // The print title tells what this query covered, whatever the controls say later.
    EventsPrintTitle = reports::eventsTitle(
        RBSelectERDOne->isChecked() ? std::optional(CBSelectERD->currentText()) : std::nullopt,
        query.first, query.last);

    auto* grid = qobject_cast<window::EventGrid*>(ASGEvents);
    // The grid is hidden and the old table dropped before the run, so if neither the head office
    // nor S.Db answers, result stays empty and the grid and EventsTable stay cleared, with print
    // and export off.
    ASGEvents->hide();
    if (FWait)
        FWait->start(ui::text(store::texts::QueryWaitCaption),
                     ui::text(store::texts::QueryWaitText), 2);
    grid->clearTable();
    EventsTable.reset();

    std::optional<store::EventQueryResult> result;
    // The head office view, when open, answers in place of the store.
    const bool central = central_ && central_->headOfficeOpen();
    if (central)
        result = central_->headOfficeQuery(query);
    else if (S.Db) {
        NoLog none;
        store::OperationContext c = operationContext(none);
        result = store::queryEvents(c, query);
        // S.DbResult takes the store's code only for a local query, not for the head office's
        // answer.
        S.DbResult = result->code;
    }
    if (result) {
        // The grid must show the table before it is moved into EventsTable, since the move leaves
        // result->table unspecified.
        grid->showTable(result->table);
        EventsTable = std::make_shared<const store::EventTable>(std::move(result->table));
    }

    if (FWait)
        FWait->finish();
    ASGEvents->show();
    BGetSelect->setEnabled(CheckParamsForSelect());
    const bool listed = EventsTable && EventsTable->hasEvents();
    BPrnSelect->setEnabled(listed);
    BExptSelect->setEnabled(listed);

    // No answer at all: nothing to report.
    if (!result)
        return;
    const QString caption = ui::text(store::texts::DatabaseCaption);
    if (!result->prepared)
        prompt.error(central ? result->error : ui::text(store::texts::QueryPrepareFailed), caption);
    // A table that lacks events must not pass for the whole answer.
    if (result->stepFailed)
        prompt.warning(ui::text(store::texts::QueryReadFailed).arg(result->error), caption);
    if (result->unreadable > 0)
        prompt.warning(ui::text(store::texts::QueryUnreadableTimes).arg(result->unreadable),
                       caption);
}

} // namespace kordan
