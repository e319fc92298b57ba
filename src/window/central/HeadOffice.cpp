/*
 * Opens the central store read-only on demand and runs event queries against it. A checkable
 * button drives toggle: checking it calls open, which checks the settings, connects, switches the
 * session to read-only, checks the schema and reads the site list. Only when every step succeeds
 * is the connection kept in pg_, which is what isOpen tests. Unchecking the button, or any
 * failure, calls close, which drops the connection and empties the site list. query runs on the
 * kept connection, filtered by the site selected in the list.
 */
#include "window/central/HeadOffice.h"

#include "app/Prompt.h"
#include "central/CentralQuery.h"
#include "central/CentralSchema.h"
#include "central/CentralTexts.h"
#include "central/PgConnection.h"
#include "window/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kordan {

namespace {

const char* const Caption = "Центральное хранилище";

} // namespace

HeadOffice::HeadOffice(const central::CentralSettings& settings, Prompt& prompt, QWidget* parent)
    : QWidget(parent), settings_(settings), prompt_(prompt) {
    // A button as wide as its caption: the picture buttons' width would cut it.
    button_ = new QPushButton(QIcon::fromTheme("folder-remote"), ui::text(Caption), this);
    button_->setObjectName("BCentralView");
    button_->setToolTip(ui::text("Открыть центральное хранилище только для чтения: "
                                 "запрос вкладки «События» выполняется по нему"));
    button_->setCheckable(true);
    auto* label = ui::label(this, "LCentralSites", ui::text("Площадка:"));
    sites_ = new QComboBox(this);
    sites_->setObjectName("CBCentralSite");
    sites_->setEnabled(false);
    label->setBuddy(sites_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_);
    row->addWidget(label);
    row->addWidget(sites_, 1);
    connect(button_, &QPushButton::toggled, this, &HeadOffice::toggle);
}

HeadOffice::~HeadOffice() = default;

void HeadOffice::toggle(bool on) {
    // Ignores a toggle that matches the current state. When open fails, unchecking the button
    // emits toggled(false); that arrives here with isOpen() already false, so it returns at once.
    if (on == isOpen())
        return;
    if (!on) {
        close();
        return;
    }
    if (!open()) {
        close();
        button_->setChecked(false);
    }
}

bool HeadOffice::open() {
    const central::ConnectCheck check = central::connectParams(settings_);
    if (!check.ok) {
        prompt_.error(check.error, ui::text(Caption));
        return false;
    }
    ui::WaitCursor busy; // while the server answers
    central::PgConnection::Opened opened = central::PgConnection::open(check.params);
    QString error;
    // The error text is built from a fixed prefix plus the detail. Each later step runs only while
    // no error has been set.
    if (!opened.connection)
        error = QString::fromUtf8(central::texts::NoConnection) + opened.error;
    else if (!central::setReadOnly(*opened.connection))
        error = QString::fromUtf8(central::texts::QueryFailed) + opened.connection->error();
    if (error.isEmpty()) {
        // Tables of another version are read no more than written.
        const central::SchemaCheck schema = central::checkSchema(*opened.connection);
        // Empty central tables are reported as information rather than an error, and the view
        // stays closed.
        if (schema.outcome == central::SchemaCheck::Outcome::Absent) {
            prompt_.information(ui::text("В центральном хранилище ещё нет данных: ни одна "
                                         "площадка их не отправляла."),
                                ui::text(Caption));
            return false;
        }
        // Any other outcome that is not Ready carries its own error text.
        if (schema.outcome != central::SchemaCheck::Outcome::Ready)
            error = schema.error;
    }
    QStringList sites;
    if (error.isEmpty())
        sites = central::centralSites(*opened.connection, &error);
    if (!error.isEmpty()) {
        prompt_.error(error, ui::text(Caption));
        return false;
    }
    // The connection is kept only after the site list has been read; on any earlier return,
    // opened.connection closes it when it goes out of scope.
    pg_ = std::move(opened.connection);
    // The first entry carries empty data, which query passes on as "every site".
    sites_->addItem(ui::text("Все площадки"), QString());
    for (const QString& site : sites)
        sites_->addItem(site, site);
    sites_->setEnabled(true);
    return true;
}

void HeadOffice::close() {
    // Releasing the connection is what makes isOpen() return false.
    pg_.reset();
    sites_->clear();
    sites_->setEnabled(false);
}

store::EventQueryResult HeadOffice::query(const store::EventQuery& query) {
    ui::WaitCursor busy; // while the server answers
    // Expects an open connection; CentralLink calls this only after headOfficeOpen() is true.
    return central::queryCentralEvents(*pg_, query, sites_->currentData().toString());
}

} // namespace kordan
