#pragma once

// The head office view: the central store opened read-only. While it is open the events
// page's query reads it, for the site chosen here or for all of them, into the same grid
// with the same printing and export.
#include "central/CentralSettings.h"
#include "store/EventQuery.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QPushButton;

namespace kordan {

class Prompt;

namespace central {
class PgConnection;
}

class HeadOffice : public QWidget {
public:
    HeadOffice(const central::CentralSettings& settings, Prompt& prompt, QWidget* parent);
    ~HeadOffice() override;

    bool isOpen() const { return pg_ != nullptr; }
    // The event query on the central store, for the chosen site (empty: every site).
    store::EventQueryResult query(const store::EventQuery& query);

private:
    void toggle(bool on);
    bool open();
    void close();

    central::CentralSettings settings_;
    Prompt& prompt_;
    std::unique_ptr<central::PgConnection> pg_;
    QPushButton* button_;
    QComboBox* sites_;
};

} // namespace kordan
