#pragma once

#include "link/Ds2480bLink.h"
#include "link/LinkClock.h"
#include "link/OneWireLibrary.h"
#include "link/PortMap.h"
#include "link/SerialLine.h"
#include "link/SerialPort.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kordan::link {

class FrameTrace;

struct SerialAdapterOptions {
    // Link rate after detection (9600 is used when the adapter does not take this one).
    // At 19200 a character takes a little longer than the 1-Wire byte it carries at standard
    // speed, so a whole frame can be sent at once without overrunning the adapter's one-byte
    // receive buffer; faster rates would lose bytes at standard speed.
    int baud = 19200;
    // Allowance for the host, the USB and the adapter on top of the computed time of a reply.
    std::chrono::milliseconds replyMargin{60};
    // Bounds on the time a failing adapter can take: see Ds2480bTiming.
    std::chrono::milliseconds detectBudget{150};
    std::chrono::milliseconds redetectAfter{500};
    // Page reads and writes of devices that speak overdrive may use it (off for a site whose
    // reader line is too long for it).
    bool overdrive = true;
    // The time source; the machine's steady clock when none is given.
    LinkClock* clock = nullptr;
    // Opens the line behind a device path; the serial port device when not given.
    std::function<std::unique_ptr<SerialLine>(const std::string& path, PortOpenError& error)> open;
    // When given, every frame on the line goes there with its time and direction.
    FrameTrace* trace = nullptr;
};

// The adapter library for serial adapters built on the DS2480B line driver: a session is an
// open serial port (negative results: link/ErrorCodes.h), set-up detects and configures the
// adapter, and every transaction is one write and one read with a deadline, so nothing hangs on a
// missing or silent adapter. Once the link fails, it fails at once until the next detection,
// which a bus reset tries at most once per Ds2480bTiming::redetectAfter.
class SerialAdapter final : public OneWireLibrary {
public:
    explicit SerialAdapter(PortMap ports = PortMap(), SerialAdapterOptions options = {});
    ~SerialAdapter() override;

    int32_t startSession(int portNumber) override;
    void endSession(int32_t handle) override;
    int16_t setup(int32_t handle) override;
    int16_t touchReset(int32_t handle) override;
    int16_t first(int32_t handle, SearchState& state) override;
    int16_t readRom(int32_t handle, SearchState& state, std::array<int16_t, 8>& rom) override;
    int16_t block(int32_t handle, uint8_t* buffer, int16_t length) override;
    bool setOverdrive(int32_t handle, bool on) override;
    bool recoverLink(int32_t handle) override;

    void setPortMap(const PortMap& ports) { ports_ = ports; }
    // The baud rate the session's link runs at, 0 for an unknown handle or a lost port.
    int linkBaud(int32_t handle) const;

    struct Session;

private:
    Session* find(int32_t handle) const;
    std::unique_ptr<SerialLine> openLine(const std::string& path, PortOpenError& error) const;
    bool reopen(Session& s) const;
    int16_t makeReady(Session& s) const;

    PortMap ports_;
    SerialAdapterOptions options_;
    LinkClock& clock_;
    Ds2480bTiming timing_;
    std::map<int32_t, std::unique_ptr<Session>> sessions_;
    int32_t nextHandle_ = 1;
};

} // namespace kordan::link
