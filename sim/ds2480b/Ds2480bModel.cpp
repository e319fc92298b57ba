/*
 * Runs each host write through the time model. UartLine yields the characters as the chip reads
 * them at its current rate. Each one reaches the chip once it has arrived and the chip is free,
 * unless it overruns the one-byte buffer. Replies are timed at the chip's rate and grouped by it;
 * groups at the host's rate pass unchanged, and the others are transcoded into garbage.
 * applyFaults() then trims, silences and corrupts. inEnd_, chipFree_, lastStart_ and outFree_
 * carry the timeline from one write to the next.
 */
#include "sim/ds2480b/Ds2480bModel.h"

#include "sim/ds2480b/UartLine.h"

#include <algorithm>

namespace kordan::sim {

void Ds2480bModel::corruptReply(long index, uint8_t flip) {
    // The index is stored as an absolute reply count, so 0 means the next reply character.
    corrupt_.emplace_back(replyCount_ + index, flip);
}

// With 0 the action runs before the chip takes the next character; with 2 it runs after two
// characters, before the third.
void Ds2480bModel::atHostByte(long bytes, std::function<void()> action) {
    hostByteAction_ = bytes;
    action_ = std::move(action);
}

void Ds2480bModel::clearFaults() {
    // replyCount_ is kept, so indices set later still count from their own time.
    silenceAfter_ = truncateNext_ = hostByteAction_ = -1;
    corrupt_.clear();
    action_ = nullptr;
}

void Ds2480bModel::resetStats() {
    stats_ = {};
    // modeledMicros counts from here on.
    origin_ = idleAt();
}

double Ds2480bModel::idleAt() const {
    return std::max({inEnd_, chipFree_, outFree_});
}

void Ds2480bModel::applyFaults(std::vector<Ds2480bReply>& out) {
    // Only a write that has replies uses up the truncation.
    if (truncateNext_ >= 0 && !out.empty()) {
        if (long(out.size()) > truncateNext_)
            out.resize(size_t(truncateNext_));
        truncateNext_ = -1;
    }
    std::vector<Ds2480bReply> kept;
    for (Ds2480bReply r : out) {
        const long index = replyCount_++;
        // Once the countdown hits 0 it stays 0, so every later reply is dropped until
        // clearFaults(). Dropped replies still advance replyCount_.
        if (silenceAfter_ >= 0 && silenceAfter_-- == 0) {
            silenceAfter_ = 0;
            continue;
        }
        // Entries are never removed. Flips of entries with the same index are combined by XOR.
        for (const auto& [at, flip] : corrupt_)
            if (at == index)
                r.byte ^= flip;
        kept.push_back(r);
    }
    out = std::move(kept);
}

std::vector<Ds2480bReply> Ds2480bModel::serve(std::span<const uint8_t> bytes, int hostBaud,
                                              int stopBits, std::optional<double> atMicros) {
    ++stats_.hostWrites;
    stats_.bytesIn += bytes.size();
    if (silent_)
        return {};
    // This check comes after the counters, so silent and powered-down writes are still counted.
    if (hostBaud == 0) {
        chip_.masterReset(); // modem lines down: no supply
        return {};
    }
    if (hostBaud < 0 || (lineLimit_ > 0 && hostBaud > lineLimit_))
        return {};

    // With a given time, the write begins one turnaround later but never before the previous
    // write's characters have all arrived.
    const double start =
        atMicros ? std::max(*atMicros + turnaround_, inEnd_) : idleAt() + turnaround_;
    UartLine line(bytes, hostBaud, stopBits);
    inEnd_ = start + line.durationMicros();
    struct Group {
        int rate;
        std::vector<uint8_t> bytes;
        std::vector<double> times;
    };
    std::vector<Group> groups; // replies by the chip's rate
    // The chip's rate is asked for each character, because a command can change it in the middle
    // of a write.
    while (auto c = line.receive(chip_.baud())) {
        if (hostByteAction_ >= 0 && hostByteAction_-- == 0 && action_) {
            // The action is moved out before it runs, so it may set a new one.
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        const double arrival = start + c->endMicros;
        if (c->framingError) {
            ++stats_.framingErrors;
            chip_.masterReset();
            chipFree_ = lastStart_ = std::max(chipFree_, arrival);
            continue;
        }
        // The previous character started after this one arrived, so it was still waiting. Example:
        // chip free at 500, A arrives at 100 and starts at 500; B arrives at 200 and is lost.
        if (!unlimitedBuffer_ && lastStart_ > arrival) {
            ++stats_.overruns; // one character waits already: this one is lost
            continue;
        }
        const double begin = std::max(arrival, chipFree_);
        lastStart_ = begin;
        Ds2480bChip::Step step;
        chip_.receive(c->value, step);
        chipFree_ = begin + step.busMicros;
        stats_.busMicros += step.busMicros;
        const int rate = chip_.baud();
        for (uint8_t b : step.replies) {
            // A character is 10 bits: about 1041.7 µs at 9600 baud. A reply leaves after the chip
            // is done and after the previous reply.
            outFree_ = std::max(outFree_, chipFree_) + 10e6 / rate;
            if (groups.empty() || groups.back().rate != rate)
                groups.push_back({rate, {}, {}});
            groups.back().bytes.push_back(b);
            groups.back().times.push_back(outFree_);
        }
    }
    std::vector<Ds2480bReply> out;
    for (const Group& g : groups) {
        // A group above the line limit is lost whole.
        if (lineLimit_ > 0 && g.rate > lineLimit_)
            continue;
        if (g.rate == hostBaud) {
            for (size_t i = 0; i < g.bytes.size(); ++i)
                out.push_back({g.bytes[i], g.times[i]});
            continue;
        }
        // At the wrong rate the host gets garbage, by the time the group has gone out.
        for (uint8_t b : transcode(g.bytes, g.rate, hostBaud))
            out.push_back({b, g.times.back()});
    }
    applyFaults(out);
    stats_.bytesOut += out.size();
    stats_.modeledMicros = idleAt() - origin_;
    return out;
}

} // namespace kordan::sim
