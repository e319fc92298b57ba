#pragma once

#include "app/ProgramState.h"
#include "link/Device.h"
#include "link/LinkSession.h"
#include "link/PortDetect.h"

#include <optional>

namespace kordan::link {

// The adapter's reader as the program drives it: the adapter library, the session on the
// chosen port, the adapter set-up and the device on the reader. The session flags and the
// device variables stay in the program state, where the window's handlers read them; the
// steps return what the status line is to show and never touch a control.
class Reader {
public:
    explicit Reader(ProgramState& state) : state_(state) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The serial adapter driver in the program, a virtual bus in tests. Not owned; null
    // stands for no adapter at all (every step fails as on an unavailable port).
    void setLibrary(OneWireLibrary* lib) { lib_ = lib; }
    OneWireLibrary* library() const { return lib_; }
    ProgramState& state() const { return state_; }

    // Session start on the chosen port, adapter set-up and bus reset. A step that loses the
    // device (dropDevice) forgets its kind at once.
    LinkStep startSession();
    LinkStep setup();
    LinkStep reset();
    // A failure the library reported by its error number, in red on the status line.
    LinkStep errorStep(int group, int16_t number) const;
    // The first device search and the ROM read of the device found, on the open session
    // (without a library: no device, and the ROM read fails).
    int16_t firstDevice(SearchState& search);
    int16_t readRom(SearchState& search, std::array<int16_t, 8>& rom);
    // Ends the session of SessionHandle (a rated port's).
    void endSession();
    // Ends the open session and forgets the adapter and the device: the port is changing.
    void closeSession();

    // Rates the ports found and leaves the choice in PortIndex (see link::choosePort); what
    // the rating's steps showed is added to shown.
    PortRating choosePort(LinkStatus& shown);

    // The device whose ROM bytes DeviceBuffer holds, on the open session; none without a
    // library.
    std::optional<Device> device() const;

private:
    LinkStep noted(LinkStep step);

    ProgramState& state_;
    OneWireLibrary* lib_ = nullptr;
};

} // namespace kordan::link
