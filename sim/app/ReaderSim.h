#pragma once

#include "sim/TimeSource.h"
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
// user's choice, and the devices of a scenario that a person or a script puts on it. Time
// (the pause of a swap) comes from a time source: the machine's steady clock, or a test's.
class ReaderSim {
public:
    explicit ReaderSim(Scenario scenario, TimeSource& time = steadyClock());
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
    // another lies on the reader takes that one off at once and leaves the reader empty for
    // the swap pause, as a hand does, long enough for the program's poll to see the empty
    // reader: the new device is pending until settle() puts it on. Nothing waits meanwhile.
    QString place(const QString& id);
    QString lift(); // also drops a pending device
    QString dump(const QString& id, const QString& file);

    // The device on its way to the reader during a swap; empty when none.
    QString pending() const { return pending_; }
    // Puts the pending device on the reader once the pause has passed; true when it did.
    bool settle();
    // Time left until the pending device may be put on; zero when none is pending.
    std::chrono::microseconds untilSettled() const;

    void setSwapPause(std::chrono::milliseconds pause) { swapPause_ = pause; }
    // Every adapter frame and every place and lift go there (null: none).
    void setTrace(link::FrameTrace* trace);

    // One command line of the text protocol; returns the answer line.
    QString command(const QString& line);

private:
    VirtualDevice* find(const QString& id) const;
    void putOn(const QString& id);
    void note(const QString& text);

    Scenario scenario_;
    TimeSource& time_;
    link::FrameTrace* trace_ = nullptr;
    VirtualLine line_;
    std::unique_ptr<Ds2480bEmulator> adapter_;
    std::map<QString, std::unique_ptr<VirtualDevice>> offReader_;
    QString placed_;
    QString pending_;
    int64_t pendingAt_ = 0; // when the pending device may be put on, in the time source's us
    QString link_;
    std::chrono::milliseconds swapPause_{1200};
};

// The ROM as the program's status line shows it: CRC, serial number, family code.
QString romLabel(const RomBytes& rom);

} // namespace kordan::sim
