#include "link/SerialAdapter.h"

#include "link/Ds2480bLink.h"
#include "link/ErrorCodes.h"

namespace kordan::link {

struct SerialAdapter::Session {
    std::string path;
    std::unique_ptr<Ds2480bLink> link; // null once the port failed
};

namespace {

int32_t sessionError(PortOpenError e) {
    switch (e) {
    case PortOpenError::AccessDenied:
        return errc::PortAccessDenied;
    case PortOpenError::Busy:
        return errc::PortBusy;
    case PortOpenError::NotATerminal:
        return errc::PortNotSerial;
    case PortOpenError::Settings:
        return errc::PortOpenFailed;
    default:
        return errc::PortOpenFailed;
    }
}

bool portFailed(Ds2480bLink::Status s) {
    return s == Ds2480bLink::Status::Lost || s == Ds2480bLink::Status::PortError;
}

int16_t linkError(Ds2480bLink::Status s) {
    switch (s) {
    case Ds2480bLink::Status::Lost:
        return errc::PortLost;
    case Ds2480bLink::Status::PortError:
        return errc::PortIo;
    case Ds2480bLink::Status::Wrong:
        return errc::BadAnswer;
    default:
        return errc::NoAnswer;
    }
}

// The reset response's two low bits.
enum ResetCode : uint8_t { Shorted = 0, Presence = 1, AlarmPresence = 2, NoPresence = 3 };

// From the accelerator's answer: odd bit positions hold the ROM bits taken, even ones the
// conflict flags. Returns the bit number (1-based) of the last conflict where the 0 branch
// was taken, 0 when there was none.
int decodeSearch(const std::array<uint8_t, 16>& answer, std::array<uint8_t, 8>& rom) {
    rom.fill(0);
    int last = 0;
    for (int n = 0; n < 64; ++n) {
        const int pos = 2 * n;
        const bool conflict = (answer[size_t(pos / 8)] >> (pos % 8)) & 1;
        const bool bit = (answer[size_t((pos + 1) / 8)] >> ((pos + 1) % 8)) & 1;
        if (bit)
            rom[size_t(n / 8)] |= uint8_t(1u << (n % 8));
        if (conflict && !bit)
            last = n + 1;
    }
    return last;
}

} // namespace

SerialAdapter::SerialAdapter(PortMap ports, SerialAdapterOptions options)
    : ports_(std::move(ports)), options_(options) {}

SerialAdapter::~SerialAdapter() = default;

SerialAdapter::Session* SerialAdapter::find(int32_t handle) const {
    const auto it = sessions_.find(handle);
    return it == sessions_.end() ? nullptr : it->second.get();
}

int32_t SerialAdapter::startSession(int portNumber) {
    const auto path = ports_.path(portNumber);
    if (!path)
        return errc::BadPortNumber;
    PortOpenError error = PortOpenError::None;
    auto port = SerialPort::open(*path, error);
    if (!port)
        return error == PortOpenError::NotFound ? 0 : sessionError(error);
    auto session = std::make_unique<Session>();
    session->path = *path;
    session->link =
        std::make_unique<Ds2480bLink>(std::move(port), options_.baud, options_.replyMargin);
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

namespace {

// Opens the port again after it failed (a USB adapter plugged back in).
bool reopen(SerialAdapter::Session& s, const SerialAdapterOptions& options) {
    if (s.link)
        return true;
    PortOpenError error = PortOpenError::None;
    auto port = SerialPort::open(s.path, error);
    if (!port)
        return false;
    s.link = std::make_unique<Ds2480bLink>(std::move(port), options.baud, options.replyMargin);
    return true;
}

// Brings the adapter in step when it is not. 1 when the link is usable, else the result.
int16_t makeReady(SerialAdapter::Session& s, const SerialAdapterOptions& options) {
    if (!reopen(s, options))
        return errc::PortLost;
    if (s.link->inStep())
        return 1;
    const auto status = s.link->detect();
    if (status == Ds2480bLink::Status::Ok)
        return 1;
    if (portFailed(status))
        s.link.reset();
    return linkError(status);
}

// Maps a failed link status to the result and drops a port that failed.
int16_t failure(SerialAdapter::Session& s, Ds2480bLink::Status status) {
    if (portFailed(status))
        s.link.reset();
    return linkError(status);
}

} // namespace

int16_t SerialAdapter::setup(int32_t handle) {
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (!reopen(*s, options_))
        return errc::PortLost;
    const auto status = s->link->detect();
    if (status == Ds2480bLink::Status::Silent)
        return 3; // no adapter
    if (status == Ds2480bLink::Status::Wrong)
        return 0; // something answered, but set-up failed
    if (portFailed(status))
        return failure(*s, status);
    uint8_t reply = 0;
    const auto reset = s->link->reset(reply);
    if (portFailed(reset))
        return failure(*s, reset);
    if (reset != Ds2480bLink::Status::Ok)
        return 0;
    return (reply & 0x03) == Shorted ? 2 : 1;
}

int16_t SerialAdapter::touchReset(int32_t handle) {
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (const int16_t ready = makeReady(*s, options_); ready != 1)
        return ready;
    uint8_t reply = 0;
    const auto status = s->link->reset(reply);
    if (status != Ds2480bLink::Status::Ok)
        return failure(*s, status);
    switch (reply & 0x03) {
    case Presence:
        return 1;
    case AlarmPresence:
        return 2;
    case Shorted:
        return 3;
    default:
        return 0;
    }
}

int16_t SerialAdapter::first(int32_t handle, SearchState& state) {
    state = SearchState{};
    Session* s = find(handle);
    if (!s)
        return errc::BadHandle;
    if (const int16_t ready = makeReady(*s, options_); ready != 1)
        return ready;
    uint8_t reply = 0;
    std::array<uint8_t, 16> answer{};
    const auto status = s->link->searchFirst(reply, answer);
    if (status != Ds2480bLink::Status::Ok)
        return failure(*s, status);
    const uint8_t presence = reply & 0x03;
    if (presence == NoPresence)
        return 0;
    if (presence == Shorted)
        return errc::LineShorted;
    std::array<uint8_t, 8> rom{};
    const int last = decodeSearch(answer, rom);
    // Once nobody answers, every following bit reads 1 with its conflict flag set: the last
    // pair 1/1 marks a pass during which the device left.
    if ((answer[15] & 0xC0) == 0xC0)
        return errc::SearchFailed;
    // The ROM is handed over as found; the caller checks its CRC.
    state.rom = rom;
    state.lastDiscrepancy = last;
    state.lastDevice = last == 0;
    state.found = true;
    return 1;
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
