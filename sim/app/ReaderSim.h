#pragma once

#include "sim/VirtualLine.h"
#include "sim/app/Scenario.h"
#include "sim/ds2480b/Ds2480bEmulator.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>

namespace kordan::sim {

// The simulated reader: a serial adapter on a pseudo-terminal, reached through a link of the
// user's choice, and the devices of a scenario that a person or a script puts on it.
class ReaderSim {
public:
    explicit ReaderSim(Scenario scenario);
    ~ReaderSim();

    // Starts the adapter and makes linkPath a link to its terminal. An existing link there
    // is replaced; any other file is left alone and the start fails.
    QString start(const QString& linkPath);
    QString terminal() const;

    struct Entry {
        QString id, type, note, rom;
    };
    std::vector<Entry> entries() const;
    QString placed() const { return placed_; }

    // Each returns an empty text on success, else why it failed. Placing a device while
    // another lies on the reader takes that one off first and leaves the reader empty for a
    // moment, as a hand does: long enough for the program's poll to see the empty reader.
    QString place(const QString& id);
    QString lift();
    QString dump(const QString& id, const QString& file);

    void setSwapPause(std::chrono::milliseconds pause) { swapPause_ = pause; }

    // One command line of the text protocol; returns the answer line.
    QString command(const QString& line);

private:
    VirtualDevice* find(const QString& id) const;

    Scenario scenario_;
    VirtualLine line_;
    std::unique_ptr<Ds2480bEmulator> adapter_;
    std::map<QString, std::unique_ptr<VirtualDevice>> offReader_;
    QString placed_;
    QString link_;
    std::chrono::milliseconds swapPause_{1200};
};

// The ROM as the program's status line shows it: CRC, serial number, family code.
QString romLabel(const RomBytes& rom);

} // namespace kordan::sim
