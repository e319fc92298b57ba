#pragma once

#include "sim/OneWireLine.h"
#include "sim/ds2480b/Ds2480bChip.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kordan::sim {

// What the adapter carried since the last resetStats(), in the time of a real adapter.
struct Ds2480bStats {
    double modeledMicros = 0;   // host writes, serial characters both ways, 1-Wire activity
    double busMicros = 0;       // 1-Wire activity alone
    uint64_t hostWrites = 0;    // each one costs a host turnaround
    uint64_t bytesIn = 0;       // characters from the host
    uint64_t bytesOut = 0;      // characters to the host
    uint64_t overruns = 0;      // characters lost because the one-byte receive buffer was full
    uint64_t framingErrors = 0; // breaks and rate mismatches that reset the chip
};

// A reply character and when the host has it whole, in the model's microseconds.
struct Ds2480bReply {
    uint8_t byte = 0;
    double atMicros = 0;
};

// A serial adapter with a DS2480B, one host write at a time: what the chip makes of the
// characters at the host's rate, what it sends back and when, and the faults it can be told
// to make. Time model: a host write starts one turnaround after the previous exchange ended
// (or at the time given); its characters arrive back to back at the host's rate; the chip
// starts a character when it has arrived and the previous one is done, keeping at most one
// waiting (more are lost, as on the real chip); the 1-Wire side runs at the configured
// speed; replies go out at the chip's rate.
class Ds2480bModel {
public:
    explicit Ds2480bModel(OneWireLine& line) : chip_(line) {}

    // One host write at hostBaud (0: the modem lines dropped, which powers the chip down).
    std::vector<Ds2480bReply> serve(std::span<const uint8_t> bytes, int hostBaud, int stopBits,
                                    std::optional<double> atMicros = std::nullopt);
    // Power-up state, also what a break or the loss of supply does.
    void masterReset() { chip_.masterReset(); }

    // Knobs.
    void setSilent(bool silent) { silent_ = silent; } // answer nothing, do nothing
    void setTurnaroundMicros(double micros) { turnaround_ = micros; }
    void setLineLimitBaud(int baud) { lineLimit_ = baud; } // faster is lost both ways; 0: none
    void setUnlimitedReceiveBuffer(bool on) { unlimitedBuffer_ = on; }

    // Faults, counted from the moment they are set; the chip goes on working behind them.
    // Replies stop after `bytes` more reply characters (0: at once) until clearFaults().
    void silenceAfterReplies(long bytes) { silenceAfter_ = bytes; }
    // The next host write that gets replies gets only the first `bytes` of them.
    void truncateNextReply(long bytes) { truncateNext_ = bytes; }
    // Reply character number `index` (0: the next one) comes with the bits of `flip` inverted.
    void corruptReply(long index, uint8_t flip);
    // When the chip has taken `bytes` more characters from the host, `action` runs before the
    // next one: a device lifted inside a frame, an adapter unplugged in the middle of a reply.
    void atHostByte(long bytes, std::function<void()> action);
    void clearFaults();

    Ds2480bStats stats() const { return stats_; }
    void resetStats();
    const Ds2480bChip& chip() const { return chip_; }
    // When the last exchange ends, in the model's microseconds.
    double idleAt() const;

private:
    void applyFaults(std::vector<Ds2480bReply>& out);

    Ds2480bChip chip_;
    bool silent_ = false;
    double turnaround_ = 0;
    int lineLimit_ = 0;
    bool unlimitedBuffer_ = false;

    long silenceAfter_ = -1;
    long truncateNext_ = -1;
    std::vector<std::pair<long, uint8_t>> corrupt_; // reply index from now, bits to flip
    long replyCount_ = 0;                           // reply characters since the faults were set
    long hostByteAction_ = -1;
    std::function<void()> action_;

    double origin_ = 0;
    double inEnd_ = 0;     // the last host character has arrived
    double chipFree_ = 0;  // the chip is done with the last character
    double lastStart_ = 0; // the chip took the last accepted character
    double outFree_ = 0;   // the last reply has left
    Ds2480bStats stats_;
};

} // namespace kordan::sim
