#pragma once

#include "app/ProgramState.h"
#include "link/PortMap.h"
#include "link/PortScan.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Automatic detection of the adapter's port: the ports found get their names, then each is
// rated by how far the 1-Wire link comes up on it.
namespace kordan::link {

// A COM number tied to the stable name of a USB converter.
using PortPin = std::pair<int, std::string>;

struct NamedPorts {
    // "COM5" where a COM number leads to the port, else the kernel's name ("ttyS4").
    QStringList names;
    // The map the session starts go by: the given one, with the ports named by their
    // default COM number taken from roots.dev, and the new pins.
    PortMap map;
    // USB converters with a stable name that no setting names yet: from now on their COM
    // number leads to that stable name, so a converter plugged in again elsewhere keeps it.
    std::vector<PortPin> pins;
};

// Names the ports found (in their order) through the port map of the settings:
//  1. a COM number whose own setting leads to the port;
//  2. else its default COM number (ttyUSB0 is COM5), unless a setting takes that number;
//  3. else, for a USB converter with a stable name and a serial number, a free COM number
//     (no setting and no port behind its default), preferring its own range (ttyUSB: 5-12,
//     ttyACM: 13-16);
//  4. else the kernel's name.
// USB converters with a serial number named in steps 2 and 3 are pinned to their stable
// name; one without a serial number goes by its kernel's name.
NamedPorts namePorts(const std::vector<FoundPort>& found, const PortMap& settings,
                     const SystemRoots& roots);

// Writes the pins into the section [Ports] of the settings file, keeping everything else.
bool savePins(const QString& iniPath, const std::vector<PortPin>& pins);

// The three link steps as the reader runs them (Reader::choosePort), with their status texts.
class PortRatingSteps {
public:
    virtual ~PortRatingSteps() = default;
    virtual bool doSession() = 0;
    virtual bool doSetup() = 0;
    virtual bool doReset() = 0;
    virtual void endSession() = 0;
};

struct PortRating {
    int32_t index = -1;      // the port chosen, -1 when there is none
    std::vector<int> scores; // per port, 0 to 3; empty when there was no choice to make
};

// Chooses among state.PortNames and leaves the choice in state.PortIndex. With several,
// each is rated: 1 for a session, 2 with the adapter set up, 3 with a presence pulse; the
// first with the highest score wins. Every session opened here is ended.
PortRating choosePort(ProgramState& state, PortRatingSteps& steps);

} // namespace kordan::link
