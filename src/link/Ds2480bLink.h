#pragma once

#include "link/LinkClock.h"
#include "link/RomSearch.h"
#include "link/SerialLine.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kordan::link {

struct Ds2480bTiming {
    // Link rate after detection (9600 is used when the adapter does not take this one).
    int baud = 19200;
    // Allowance for the host, the USB and the adapter on top of the computed time of a reply.
    std::chrono::milliseconds replyMargin{60};
    // The most a whole detection may take, whatever the adapter answers.
    std::chrono::milliseconds detectBudget{150};
    // After the link fell out of step, transactions fail at once for this long before one of
    // them may detect the adapter again: one detection per failure, not one per transaction.
    // Shorter than the poll's tick, so the next tick detects.
    std::chrono::milliseconds redetectAfter{500};
};

// The DS2480B serial line driver's protocol over one serial line, at standard 1-Wire speed
// or at overdrive.
// Between calls the chip is always left in command mode. A reply that does not come in time
// or makes no sense marks the link out of step; detect() brings it back.
class Ds2480bLink {
public:
    enum class Status {
        Ok,
        Silent,    // nothing or too little came back in time
        Wrong,     // the adapter answered, but not as a DS2480B does
        Lost,      // the port went away
        PortError, // reading or writing the port failed
    };

    Ds2480bLink(std::unique_ptr<SerialLine> port, LinkClock& clock, const Ds2480bTiming& timing);

    // Master reset, timing calibration at 9600 baud, configuration check, then the link
    // rate (falls back to 9600 when the adapter does not take the faster one). Never takes
    // much longer than the detection budget.
    Status detect();
    // A 1-Wire reset; reply is the adapter's reset response byte.
    Status reset(uint8_t& reply);
    // A reset and, when a device answered it, one search pass through the search accelerator
    // that takes the branches of the pass after `after`.
    Status search(const SearchState& after, BusReset& reset, SearchPass& pass);
    // Data bytes sent and replaced by what the bus returned; got counts the replies.
    Status exchange(uint8_t* bytes, size_t length, size_t& got);

    // The speed of the resets and exchanges that follow. Overdrive needs the 115 200 baud
    // link (a character must not take longer than the 80 us overdrive byte it carries); when
    // the adapter or the cable does not take that rate, the link is set up again at its own
    // rate, overdrive is not offered again and false comes back. Standard speed goes back to
    // the link's own rate when an exchange or a search needs it.
    bool setOverdrive(bool on);
    bool overdrive() const { return overdrive_; }

    // What the two low bits of a reset response byte say.
    static BusReset busReset(uint8_t reply);

    bool inStep() const { return inStep_; }
    // Out of step: whether the last failure is old enough for a new detection, and what it was.
    bool mayDetect() const;
    Status lastFailure() const { return lastFailure_; }
    int baud() const { return port_->baud(); }

private:
    Status masterResetAndConfigure();
    bool switchBaud(int baud);
    // One write, then one read of exactly replies.size() bytes. busMicros is the 1-Wire time
    // the adapter needs for it, used for the deadline.
    Status transact(const std::vector<uint8_t>& out, std::span<uint8_t> replies, size_t& got,
                    double busMicros);
    SerialLine::Clock::time_point deadlineAfter(std::chrono::microseconds d) const;
    void pause(int ms);
    // Marks the link out of step and remembers when and why.
    Status fail(Status s);
    // The link at baud; when the switch fails, set up again at the link's own rate.
    bool useBaud(int baud);
    // Puts the speed command in front of out when the chip's speed is not the one wanted.
    void speedCommand(std::vector<uint8_t>& out);

    std::unique_ptr<SerialLine> port_;
    LinkClock& clock_;
    Ds2480bTiming timing_;
    bool inStep_ = false;
    bool failedBefore_ = false;
    bool overdrive_ = false;        // wanted for the following resets and exchanges
    bool chipOverdrive_ = false;    // the speed the chip was last told
    bool overdriveRefused_ = false; // the 115 200 baud link did not work
    int fasterRateFailures_ = 0;    // tries at the link's faster rate that failed
    Status lastFailure_ = Status::Silent;
    SerialLine::Clock::time_point failedAt_{};
    SerialLine::Clock::time_point budgetEnd_ = SerialLine::Clock::time_point::max();
};

} // namespace kordan::link
