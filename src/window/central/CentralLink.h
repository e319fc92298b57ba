#pragma once

// The main window's side of the central store: the group on the administration tab and,
// when kordan.ini has a [Central] section naming a server, the sender that works in the
// background. Without that section nothing is sent and nothing in the local store or the
// settings file changes.
#include "central/CentralSettings.h"
#include "store/EventQuery.h"

#include <QGroupBox>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace kordan {

class HeadOffice;
class Prompt;

namespace store {
class Database;
}
namespace central {
class CentralSender;
struct SenderState;
} // namespace central

// The group "Центральное хранилище": the server, the site, the sending state and the check
// of the connection, whose answer is one box.
class CentralGroup : public QGroupBox {
public:
    CentralGroup(const central::CentralSettings& settings, central::CentralSender* sender,
                 Prompt& prompt, QWidget* parent);

    // nullptr without a server in the settings.
    HeadOffice* headOffice() const { return headOffice_; }

private:
    void showState(const central::SenderState& state);
    void check();

    central::CentralSender* sender_;
    Prompt& prompt_;
    QLabel* target_;
    QLabel* site_;
    QLabel* state_;
    QToolButton* check_;
    HeadOffice* headOffice_ = nullptr;
};

class CentralLink : public QObject {
public:
    // Reads [Central] of the settings file and puts the group on the administration page
    // (its grid, below the other groups).
    CentralLink(const QString& settingsPath, QWidget* adminPage, Prompt& prompt, QObject* parent);
    ~CentralLink() override;

    // The main store open for writing, or nullptr (none open, or the other store): sending
    // follows it. The same store again changes nothing.
    void follow(const std::shared_ptr<store::Database>& db);
    // The local store gained events or register rows.
    void wake();
    // The head office view is open: the events page's query reads the central store.
    bool headOfficeOpen() const;
    store::EventQueryResult headOfficeQuery(const store::EventQuery& query);

    // nullptr without a server in the settings.
    central::CentralSender* sender() const { return sender_; }

private:
    central::CentralSettings settings_;
    central::CentralSender* sender_ = nullptr;
    CentralGroup* group_ = nullptr;
    std::weak_ptr<store::Database> attached_;
};

} // namespace kordan
