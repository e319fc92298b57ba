/*
 * Shows the central store on the administration page and ties the background sender to the local
 * main store. CentralLink reads the settings and creates a CentralSender only when a server is
 * configured. It then places a CentralGroup below the page's other groups; the group shows the
 * server, the site and the sender's state and runs connection checks. With a sender, the group
 * also holds a HeadOffice, through which CentralLink answers the events page's queries. follow
 * hands the sender the database it should send from and keeps only a weak reference to it; the
 * destructor detaches the sender again.
 */
#include "window/central/CentralLink.h"

#include "app/Prompt.h"
#include "central/CentralSender.h"
#include "central/CentralTexts.h"
#include "store/Database.h"
#include "window/Widgets.h"
#include "window/central/HeadOffice.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace kordan {

namespace {

// Serves both as the group's title and as the prefix removed from state lines.
const char* const Caption = "Центральное хранилище";

// The state line without the words the group's title already says.
QString stateLine(const central::SenderState& s) {
    QString text = central::stateText(s);
    // For example, a state text of the form "<caption>: sending" becomes "Sending".
    const QString prefix = ui::text(Caption) + QStringLiteral(": ");
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    // The empty check comes before indexing the first character, which an empty string does not
    // have.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

CentralGroup::CentralGroup(const central::CentralSettings& settings, central::CentralSender* sender,
                           Prompt& prompt, QWidget* parent)
    : QGroupBox(ui::text(Caption), parent), sender_(sender), prompt_(prompt) {
    setObjectName("GBCentral");
    auto* targetTitle = ui::label(this, "LCentralTargetTitle", ui::text("Сервер:"));
    target_ = ui::label(this, "LCentralTarget", {}, true);
    auto* siteTitle = ui::label(this, "LCentralSiteTitle", ui::text("Площадка:"));
    site_ = ui::label(this, "LCentralSite", {}, true);
    auto* stateTitle = ui::label(this, "LCentralStateTitle", ui::text("Состояние:"));
    state_ = ui::label(this, "LCentralState", {}, true);
    check_ =
        ui::pictureButton(this, "BCheckCentral", ui::text("Проверить соединение"), "network-server",
                          ui::text("Проверить соединение с центральным хранилищем"));
    // Its caption is longer than the other buttons': the button widens and keeps the usual
    // font, which the standard width would shrink to a hardly readable size.
    check_->setFont(font());
    // The button is as wide as its caption plus 16 pixels of margin, but never narrower than
    // ui::ButtonWidth; a caption 150 pixels wide gives 166 unless ButtonWidth is larger.
    check_->setFixedWidth(
        std::max(ui::ButtonWidth, QFontMetrics(font()).horizontalAdvance(check_->text()) + 16));
    for (QLabel* l : {target_, site_, state_}) {
        l->setWordWrap(true);
        // The values can be selected with the mouse and copied, but not edited.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* box = new QGridLayout(this);
    box->addWidget(targetTitle, 0, 0);
    box->addWidget(target_, 0, 1);
    box->addWidget(siteTitle, 1, 0);
    box->addWidget(site_, 1, 1);
    box->addWidget(stateTitle, 2, 0, Qt::AlignTop);
    box->addWidget(state_, 2, 1);
    box->addWidget(check_, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignTop);
    // The head office view exists only with a sender, so headOffice() returns nullptr exactly when
    // no server is configured.
    if (sender_) {
        headOffice_ = new HeadOffice(settings, prompt, this);
        box->addWidget(headOffice_, 3, 0, 1, 3);
    }
    box->setColumnStretch(1, 1);

    // Without a server, the labels say so, the check button stays disabled and nothing is
    // connected.
    if (!sender_) {
        target_->setText(ui::text("не задан"));
        state_->setText(ui::text(central::texts::NotConfigured));
        check_->setEnabled(false);
        return;
    }
    target_->setText(central::targetText(settings));
    site_->setText(central::siteName(settings));
    // The current state is shown at once, so the label is not blank until the first stateChanged
    // signal.
    showState(sender_->state());
    connect(sender_, &central::CentralSender::stateChanged, this, &CentralGroup::showState);
    connect(sender_, &central::CentralSender::connectionChecked, this,
            [this](bool ok, const QString& message) {
                // Re-enables the button that check() disabled, then reports the answer in a single
                // box.
                check_->setEnabled(true);
                if (ok)
                    prompt_.information(message, ui::text(Caption));
                else
                    prompt_.error(message, ui::text(Caption));
            });
    connect(check_, &QToolButton::clicked, this, &CentralGroup::check);
}

void CentralGroup::showState(const central::SenderState& state) {
    const QString line = stateLine(state);
    state_->setText(line.isEmpty() ? ui::text("Отправка не идёт: хранилище не открыто.") : line);
}

void CentralGroup::check() {
    // One check at a time; its answer enables the button again.
    check_->setEnabled(false);
    // Runs only with a sender, because the button is connected only when sender_ is set.
    sender_->checkConnection();
}

CentralLink::CentralLink(const QString& settingsPath, QWidget* adminPage, Prompt& prompt,
                         QObject* parent)
    : QObject(parent), settings_(central::readCentralSettings(settingsPath)) {
    if (settings_.configured())
        sender_ = new central::CentralSender(settings_, {}, this);
    auto* group = group_ = new CentralGroup(settings_, sender_, prompt, adminPage);
    // The group is placed only when the page uses a grid, as buildAdminPage sets up; otherwise it
    // is parented to the page but not laid out.
    if (auto* grid = qobject_cast<QGridLayout*>(adminPage->layout())) {
        // Below the other groups; the free space stays at the bottom.
        const int row = grid->rowCount();
        // The page grid has rows 0 and 1 plus the stretch row 2, so rowCount is 3. The group goes
        // into row 3, row 2 loses its stretch and row 4 takes it, so the spare space moves below
        // the group.
        for (int r = 0; r < row; ++r)
            grid->setRowStretch(r, 0);
        grid->addWidget(group, row, 0, 1, grid->columnCount());
        grid->setRowStretch(row + 1, 1);
    }
}

CentralLink::~CentralLink() {
    // Attaching nullptr means the sender no longer refers to any database.
    if (sender_)
        sender_->attach(nullptr);
}

void CentralLink::follow(const std::shared_ptr<store::Database>& db) {
    // Attaching the same database again, or passing nullptr while nothing is attached, returns
    // before the sender is touched.
    if (!sender_ || attached_.lock() == db)
        return;
    if (!db && attached_.expired())
        return;
    // A weak reference, so the link does not keep a closed store alive.
    attached_ = db;
    sender_->attach(db);
}

bool CentralLink::headOfficeOpen() const {
    // False when there is no head office view, that is, when no server is configured.
    return group_->headOffice() && group_->headOffice()->isOpen();
}

store::EventQueryResult CentralLink::headOfficeQuery(const store::EventQuery& query) {
    // Dereferences without a check, so callers must first confirm headOfficeOpen().
    return group_->headOffice()->query(query);
}

void CentralLink::wake() {
    if (sender_)
        sender_->wake();
}

} // namespace kordan
