#pragma once

#include "sim/OneWireLine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kordan::sim {

// The DS2480B serial 1-Wire line driver as its host sees it, one received character at a
// time: command and data mode, the 0xE3 escape, communication commands (single bit, search
// accelerator control, 1-Wire reset, pulse), configuration writes and read-backs, and the
// search accelerator. It drives a OneWireLine and tells how long each character kept the
// 1-Wire side busy.
class Ds2480bChip {
public:
    // Configuration parameter codes.
    enum Parameter : int { Pdsrc = 1, Ppd = 2, Spud = 3, W1lt = 4, Dso = 5, Load = 6, Rbr = 7 };
    enum Speed : int { Standard = 0, Flexible = 1, Overdrive = 2 };
    static constexpr int Revision = 3; // shows in bits 4-2 of the reset response

    explicit Ds2480bChip(OneWireLine& line);

    struct Step {
        std::vector<uint8_t> replies; // for the host, in order
        double busMicros = 0;         // 1-Wire activity, strong pull-ups included
    };
    // One character from the host; adds its replies and 1-Wire time to step.
    void receive(uint8_t byte, Step& step);

    // Power-up state, also what a break does: command mode, 9600 baud, waiting for the
    // calibration byte.
    void masterReset();

    int baud() const;
    bool calibrated() const { return calibrated_; }
    bool dataMode() const { return dataMode_; }
    bool accelerator() const { return accelerator_; }
    int speed() const { return speed_; }
    int parameter(int code) const { return params_[std::size_t(code & 7)]; }

private:
    void command(uint8_t c, Step& step);
    void data(uint8_t b, Step& step);
    void configuration(uint8_t c, Step& step);
    void singleBit(uint8_t c, Step& step);
    void pulse(uint8_t c, Step& step);
    void endPulse(Step& step);
    uint8_t searchByte(uint8_t request, Step& step);
    bool slot(bool bit, Step& step);
    double slotMicros(bool bit) const;
    double pullUpMicros(bool programming) const; // < 0: until the host ends it

    OneWireLine& line_;
    std::array<int, 8> params_{};
    bool calibrated_ = false;
    bool dataMode_ = false;
    bool escapePending_ = false; // 0xE3 seen in data mode, the next byte decides
    bool accelerator_ = false;
    bool searchLost_ = false; // no device answered in this accelerated pass
    bool pullUpArmed_ = false;
    int speed_ = Standard;
    int pulseReply_ = -1; // reply of a running pulse that the host must end, -1 for none
};

} // namespace kordan::sim
