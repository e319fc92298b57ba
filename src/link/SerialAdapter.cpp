#include "link/SerialAdapter.h"

#include "link/ErrorCodes.h"
#include "link/TracedLine.h"

namespace kordan::link {

struct SerialAdapter::Session {
    std::string path;
    std::unique_ptr<Ds2480bLink> link; // null once the port failed
};

namespace {

using Status = Ds2480bLink::Status;

int32_t sessionError(PortOpenError e) {
    switch (e) {
    case PortOpenError::AccessDenied:
        return errc::PortAccessDenied;
    case PortOpenError::Busy:
        return errc::PortBusy;
    case PortOpenError::NotATerminal:
        return errc::PortNotSerial;
    default:
        return errc::PortOpenFailed;
    }
}

bool portFailed(Status s) {
    return s == Status::Lost || s == Status::PortError;
}

int16_t linkError(Status s) {
    switch (s) {
    case Status::Lost:
        return errc::PortLost;
    case Status::PortError:
        return errc::PortIo;
    case Status::Wrong:
        return errc::BadAnswer;
    default:
        return errc::NoAnswer;
    }
}

// Maps a failed link status to the result and drops a port that failed.
int16_t failure(SerialAdapter::Session& s, Status status) {
    if (portFailed(status))
        s.link.reset();
    return linkError(status);
}

} // namespace

SerialAdapter::SerialAdapter(PortMap ports, SerialAdapterOptions options)
    : ports_(std::move(ports)), options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : systemLinkClock()),
      timing_{options_.baud, options_.replyMargin, options_.detectBudget, options_.redetectAfter} {}

SerialAdapter::~SerialAdapter() = default;

SerialAdapter::Session* SerialAdapter::find(int32_t handle) const {
    const auto it = sessions_.find(handle);
    return it == sessions_.end() ? nullptr : it->second.get();
}

std::unique_ptr<SerialLine> SerialAdapter::openLine(const std::string& path,
                                                    PortOpenError& error) const {
    std::unique_ptr<SerialLine> line =
        options_.open ? options_.open(path, error) : SerialPort::open(path, error, clock_);
    if (line && options_.trace)
        line = std::make_unique<TracedLine>(std::move(line), *options_.trace);
    return line;
}

int32_t SerialAdapter::startSession(int portNumber) {
    const auto path = ports_.path(portNumber);
    if (!path)
        return errc::BadPortNumber;
    PortOpenError error = PortOpenError::None;
    auto port = openLine(*path, error);
    if (!port)
        return error == PortOpenError::NotFound ? 0 : sessionError(error);
    auto session = std::make_unique<Session>();
    session->path = *path;
    session->link = std::make_unique<Ds2480bLink>(std::move(port), clock_, timing_);
    const int32_t handle = nextHandle_++;
    sessions_[handle] = std::move(session);
    return handle;
}

void SerialAdapter::endSession(int32_t handle) {
    sessions_.erase(handle);
}

int SerialAdapter::linkBaud(int32_t handle) const {
    const Session* s = find(handle);
    return s && s->link ? s->link->baud() : 0;
}

// Opens the port again after it failed (a USB adapter plugged back in).
bool SerialAdapter::reopen(Session& s) const {
    if (s.link)
        return true;
    PortOpenError error = PortOpenError::None;
    auto port = openLine(s.path, error);
    if (!port)
        return false;
    s.link = std::make_unique<Ds2480bLink>(std::move(port), clock_, timing_);
    return true;
}

// Brings the adapter in step when it is not: 1 when the link is usable, else the result.
// Out of step after a failure, it fails at once until the failure is old enough for one
// more detection: a page read of twenty transactions costs one detection, not twenty.
int16_t SerialAdapter::makeReady(Session& s) const {
    if (!reopen(s))
        return errc::PortLost;
    if (s.link->inStep())
        return 1;
    if (!s.link->mayDetect())
        return linkError(s.link->lastFailure());
    const auto status = s.link->detect();
    if (status == Status::Ok)
        return 1;
    return failure(s, status);
}

int16_t SerialAdapter::setup(int32_t handle) {
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (!reopen(*s))
        return errc::PortLost;
    const auto status = s->link->detect();
    if (status == Status::Silent)
        return 3; // no adapter
    if (status == Status::Wrong)
        return 0; // something answered, but set-up failed
    if (portFailed(status))
        return failure(*s, status);
    uint8_t reply = 0;
    const auto reset = s->link->reset(reply);
    if (portFailed(reset))
        return failure(*s, reset);
    if (reset != Status::Ok)
        return 0;
    return Ds2480bLink::busReset(reply) == BusReset::Short ? 2 : 1;
}

int16_t SerialAdapter::touchReset(int32_t handle) {
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (const int16_t ready = makeReady(*s); ready != 1)
        return ready;
    uint8_t reply = 0;
    const auto status = s->link->reset(reply);
    if (status != Status::Ok)
        return failure(*s, status);
    return touchResetResult(Ds2480bLink::busReset(reply));
}

int16_t SerialAdapter::first(int32_t handle, SearchState& state) {
    state = SearchState{};
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (const int16_t ready = makeReady(*s); ready != 1)
        return ready;
    BusReset reset = BusReset::NoPresence;
    SearchPass pass;
    const auto status = s->link->search(state, reset, pass);
    if (status != Status::Ok)
        return failure(*s, status);
    if (const auto start = searchStartVerdict(reset))
        return *start;
    return searchVerdict(pass, state);
}

int16_t SerialAdapter::readRom(int32_t handle, SearchState& state, std::array<int16_t, 8>& rom) {
    if (!find(handle))
        return errc::BadHandle;
    if (!state.found)
        return errc::NoDeviceFound;
    for (size_t i = 0; i < rom.size(); ++i)
        rom[i] = state.rom[i];
    return 1;
}

bool SerialAdapter::setOverdrive(int32_t handle, bool on) {
    Session* s = find(handle);
    if (!s || !s->link)
        return false;
    if (!on)
        return s->link->setOverdrive(false);
    return options_.overdrive && s->link->setOverdrive(true);
}

// A reply that came late (a loaded host, a USB converter's latency spike) put the link out of
// step: detect at once rather than after the pause that spares a missing adapter from a
// detection per transaction. An adapter still busy with the late reply may stay silent for
// the first detection: a second one follows, and that is all (two detection budgets).
bool SerialAdapter::recoverLink(int32_t handle) {
    Session* s = find(handle);
    if (!s || !reopen(*s))
        return false;
    if (s->link->inStep())
        return true;
    auto status = s->link->detect();
    if (status == Status::Silent)
        status = s->link->detect();
    if (status == Status::Ok)
        return true;
    failure(*s, status);
    return false;
}

int16_t SerialAdapter::block(int32_t handle, uint8_t* buffer, int16_t length) {
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (length <= 0 || !buffer)
        return 0;
    if (!s->link)
        return errc::PortLost;
    // Out of step the bytes would mean nothing to the device: the next reset resyncs.
    if (!s->link->inStep())
        return 0;
    size_t got = 0;
    const auto status = s->link->exchange(buffer, size_t(length), got);
    if (portFailed(status))
        return failure(*s, status);
    return int16_t(got);
}

} // namespace kordan::link
