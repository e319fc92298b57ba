#include "sim/ds2480b/Ds2480bChip.h"

namespace kordan::sim {

namespace {

constexpr uint8_t DataModeCode = 0xE1;
constexpr uint8_t CommandModeCode = 0xE3;
constexpr uint8_t PulseEndCode = 0xF1;

constexpr int Rates[4] = {9600, 19200, 57600, 115200};

// Strong pull-up durations (ms) and programming pulse durations (us) by value code; code 7
// means until the host ends it.
constexpr double SpudMs[8] = {16.4, 65.5, 131, 262, 524, 1048, 1048, -1};
constexpr double PpdUs[8] = {32, 64, 128, 256, 512, 1024, 2048, -1};

} // namespace

Ds2480bChip::Ds2480bChip(OneWireLine& line) : line_(line) {
    masterReset();
}

void Ds2480bChip::masterReset() {
    // Power-up values; only the baud rate's is documented, the others are the chip's
    // plainest settings (fastest slew, 512 us pulse, 524 ms pull-up, shortest times).
    params_ = {0, 0, 4, 4, 0, 0, 0, 0};
    calibrated_ = false;
    dataMode_ = false;
    escapePending_ = false;
    accelerator_ = false;
    searchLost_ = false;
    pullUpArmed_ = false;
    speed_ = Standard;
    pulseReply_ = -1;
}

int Ds2480bChip::baud() const {
    return Rates[params_[Rbr] & 3];
}

void Ds2480bChip::receive(uint8_t byte, Step& step) {
    if (!calibrated_) {
        // The first character after a master reset only times the baud rate generator.
        calibrated_ = true;
        return;
    }
    if (pulseReply_ >= 0) {
        // Any character ends a pull-up that runs until the host ends it.
        endPulse(step);
        if (byte == PulseEndCode && !dataMode_)
            return;
    }
    if (!dataMode_) {
        command(byte, step);
        return;
    }
    if (escapePending_) {
        escapePending_ = false;
        if (byte != CommandModeCode) {
            dataMode_ = false;
            command(byte, step);
            return;
        }
    } else if (byte == CommandModeCode) {
        escapePending_ = true;
        return;
    }
    data(byte, step);
}

void Ds2480bChip::command(uint8_t c, Step& step) {
    if (c == DataModeCode) {
        dataMode_ = true;
        return;
    }
    if (c == CommandModeCode || c == PulseEndCode)
        return;
    if ((c & 0x01) == 0)
        return; // not a command
    if ((c & 0x80) == 0) {
        configuration(c, step);
        return;
    }
    const int function = (c >> 5) & 3;
    const int speed = (c >> 2) & 3;
    switch (function) {
    case 0:
        speed_ = speed == 3 ? speed_ : speed;
        singleBit(c, step);
        break;
    case 1:
        speed_ = speed == 3 ? speed_ : speed;
        accelerator_ = (c & 0x10) != 0;
        searchLost_ = false;
        break;
    case 2: {
        speed_ = speed == 3 ? speed_ : speed;
        step.busMicros += speed_ == Overdrive ? 64 + 74 : 512 + 584;
        uint8_t presence = 0;
        line_.setOverdrive(speed_ == Overdrive);
        switch (line_.reset()) {
        case ResetResponse::Short:
            presence = 0;
            break;
        case ResetResponse::Presence:
            presence = 1;
            break;
        case ResetResponse::AlarmPresence:
            presence = 2;
            break;
        case ResetResponse::NoPresence:
            presence = 3;
            break;
        }
        step.replies.push_back(uint8_t(0xC0 | Revision << 2 | presence));
        break;
    }
    case 3:
        if (speed == 3)
            pulse(c, step);
        break; // other codes of this group are reserved
    }
}

void Ds2480bChip::configuration(uint8_t c, Step& step) {
    const int param = (c >> 4) & 7;
    const int value = (c >> 1) & 7;
    if (param == 0) {
        // Read: the parameter code stands where a value would, the value comes back.
        step.replies.push_back(uint8_t(params_[std::size_t(value)] << 1));
        return;
    }
    params_[std::size_t(param)] = value;
    // The echo of a new baud rate already goes out at that rate.
    step.replies.push_back(uint8_t(c & 0xFE));
}

double Ds2480bChip::slotMicros(bool bit) const {
    switch (speed_) {
    case Overdrive:
        return 10;
    case Flexible:
        return bit ? (8 + params_[W1lt]) + (3 + params_[Dso]) + 49 : 57 + (3 + params_[Dso]);
    default:
        return 60;
    }
}

bool Ds2480bChip::slot(bool bit, Step& step) {
    step.busMicros += slotMicros(bit);
    line_.setOverdrive(speed_ == Overdrive);
    return line_.touchBit(bit);
}

double Ds2480bChip::pullUpMicros(bool programming) const {
    if (programming)
        return PpdUs[params_[Ppd]];
    const double ms = SpudMs[params_[Spud]];
    return ms < 0 ? -1 : ms * 1000;
}

void Ds2480bChip::singleBit(uint8_t c, Step& step) {
    const bool level = slot((c & 0x10) != 0, step);
    step.replies.push_back(uint8_t((c & 0xFC) | (level ? 0x03 : 0x00)));
    if ((c & 0x02) == 0)
        return;
    // Strong pull-up after the slot: a second reply when it ends.
    const double micros = pullUpMicros(false);
    if (micros < 0) {
        pulseReply_ = 0xEC;
        return;
    }
    step.busMicros += micros;
    step.replies.push_back(0xEC);
}

void Ds2480bChip::pulse(uint8_t c, Step& step) {
    const bool programming = (c & 0x10) != 0;
    pullUpArmed_ = (c & 0x02) != 0;
    const uint8_t reply = uint8_t(c & 0xFC);
    const double micros = pullUpMicros(programming);
    if (micros < 0) {
        pulseReply_ = reply;
        return;
    }
    step.busMicros += micros;
    step.replies.push_back(reply);
}

void Ds2480bChip::endPulse(Step& step) {
    step.replies.push_back(uint8_t(pulseReply_));
    pulseReply_ = -1;
}

void Ds2480bChip::data(uint8_t b, Step& step) {
    if (accelerator_) {
        step.replies.push_back(searchByte(b, step));
        return;
    }
    uint8_t result = 0;
    for (int i = 0; i < 8; ++i)
        if (slot(((b >> i) & 1) != 0, step))
            result |= uint8_t(1u << i);
    step.replies.push_back(result);
    if (pullUpArmed_) {
        const double micros = pullUpMicros(false);
        step.busMicros += micros < 0 ? 0 : micros;
    }
}

uint8_t Ds2480bChip::searchByte(uint8_t request, Step& step) {
    // Four ROM bits per byte: odd bit positions carry the direction to take at a conflict
    // in, the path taken out; even positions carry the conflict flags out.
    uint8_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const bool wanted = ((request >> (2 * k + 1)) & 1) != 0;
        const bool bit = slot(true, step);
        const bool complement = slot(true, step);
        bool taken = bit;
        bool flag = false;
        if (searchLost_ || (bit && complement)) {
            // Nobody answers: the rest of the pass reads 1 with flags set.
            searchLost_ = true;
            taken = true;
            flag = true;
        } else if (!bit && !complement) {
            taken = wanted;
            flag = true;
        }
        slot(taken, step);
        out |= uint8_t((taken ? 1u : 0u) << (2 * k + 1) | (flag ? 1u : 0u) << (2 * k));
    }
    return out;
}

} // namespace kordan::sim
