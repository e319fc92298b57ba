#pragma once

#include "link/SerialLine.h"
#include "link/SerialPort.h"
#include "sim/DrivenClock.h"
#include "sim/ds2480b/Ds2480bModel.h"

#include <deque>
#include <memory>
#include <string>

namespace kordan::sim {

// The DS2480B adapter model behind a serial line in the same process, on a driven clock:
// no pseudo-terminal, no thread. A write hands the host's bytes to the model at the clock's
// time; a read takes the replies that have arrived by its deadline and moves the clock to
// when the last one arrived, or to the deadline when they are not all there. A break
// reaches the chip here. Timing tests of the driver run on it deterministically. It must
// outlive the ports it opened.
class EmulatedAdapter {
public:
    EmulatedAdapter(OneWireLine& line, DrivenClock& clock);

    // Opens the adapter's port, as the serial driver's opener: fails with NotFound while the
    // adapter is unplugged and with Busy while a port is open.
    std::unique_ptr<link::SerialLine> open(const std::string& path, link::PortOpenError& error);

    Ds2480bModel& model() { return model_; }
    const Ds2480bModel& model() const { return model_; }
    // Pulled out: the open port hangs up, and none opens until plugIn().
    void unplug();
    void unplugAfterHostBytes(long bytes);
    void plugIn() { plugged_ = true; }
    bool portOpen() const { return port_ != nullptr; }

    class Port;

private:
    friend class Port;
    double micros() const;

    Ds2480bModel model_;
    DrivenClock& clock_;
    int64_t origin_; // the clock's time at the model's time 0
    Port* port_ = nullptr;
    bool plugged_ = true;
};

} // namespace kordan::sim
