#pragma once

#include "link/OneWireLibrary.h"
#include "sim/LibraryCall.h"
#include "sim/VirtualLine.h"

#include <array>
#include <bitset>
#include <deque>
#include <set>

namespace kordan::sim {

// The adapter library in process, over a virtual line: no port, no adapter protocol. The
// bus reset, the search (Search ROM bit by bit, three slots a bit) and the block exchange
// all run on the line's time slots, so the devices answer exactly as they do behind the
// serial adapter, and the search's verdict is the link core's, as there. Every result the seven
// calls can give is reachable:
//   session start: > 0 handle; 0 port unavailable (setPortAvailable); < 0 forced;
//   TMSetup: 1; 0 (setSetupFails); 2 (line shorted); 3 (setAdapterConnected(false));
//            4 (setSupported); < 0 (bad handle, forced);
//   TMTouchReset: 1; 0 (empty reader); 2 (alarm); 3 (short); 5 (setSupported);
//            < 0 (bad handle, no adapter, forced);
//   first search: 1 (also for a ROM with a wrong CRC: the caller checks it); 0 (empty
//            reader, or gone before the first bit); < 0 (gone mid-search, short, forced);
//   ROM read: 1; < 0 (no device found, bad handle, forced);
//   block: the length; anything else forced.
// force() replaces the next results of a call with given values (the call then does
// nothing else), for codes the line cannot produce.
class VirtualBus : public link::OneWireLibrary {
public:
    using Call = LibraryCall;

    explicit VirtualBus(VirtualLine& line);

    VirtualLine& line() { return line_; }

    // Ports 1 to 16 are available unless switched off here.
    void setPortAvailable(int port, bool available);
    void setAdapterConnected(bool connected) { adapter_ = connected; }
    void setSetupFails(bool fails) { setupFails_ = fails; }
    // TMSetup and TMTouchReset answer "not supported" when switched off.
    void setSupported(Call call, bool supported);
    void force(Call call, int result, int times = 1);

    // Calls made so far, by kind (also the forced ones).
    int calls(Call call) const { return counts_[size_t(call)]; }
    bool sessionOpen(int32_t handle) const { return sessions_.count(handle) != 0; }

    int32_t startSession(int portNumber) override;
    void endSession(int32_t handle) override;
    int16_t setup(int32_t handle) override;
    int16_t touchReset(int32_t handle) override;
    int16_t first(int32_t handle, link::SearchState& state) override;
    int16_t readRom(int32_t handle, link::SearchState& state, std::array<int16_t, 8>& rom) override;
    int16_t block(int32_t handle, uint8_t* buffer, int16_t length) override;

    // The search that follows a first one: the next device in search order. 1 found;
    // 0 none left (or none at all); < 0 as for the first search.
    int16_t next(int32_t handle, link::SearchState& state);

private:
    bool forced(Call call, int& result);
    int16_t search(link::SearchState& state);

    VirtualLine& line_;
    std::bitset<17> portOff_;
    std::set<int32_t> sessions_;
    int32_t nextHandle_ = 1;
    bool adapter_ = true;
    bool setupFails_ = false;
    bool setupSupported_ = true;
    bool resetSupported_ = true;
    std::array<std::deque<int>, LibraryCallCount> forced_;
    std::array<int, LibraryCallCount> counts_{};
};

} // namespace kordan::sim
