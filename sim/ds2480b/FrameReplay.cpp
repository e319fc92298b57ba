/*
 * Replays a trace line by line. Each ToAdapter line is served by the model at the current baud and
 * opens a comparison; FromAdapter lines add to the recorded side. close() stores a difference only
 * when the write was read and the two answers differ, so writes whose replies the host never read
 * are not compared. Breaks and accepted baud changes close the open comparison before they act.
 */
#include "sim/ds2480b/FrameReplay.h"

#include <string>

namespace kordan::sim {

std::vector<FrameDifference>
replayFrames(const std::vector<link::TraceLine>& trace, Ds2480bModel& model,
             const std::function<void(const link::TraceLine&)>& beforeLine) {
    using Kind = link::TraceLine::Kind;
    std::vector<FrameDifference> differences;
    // This is the chip's rate after reset. An accepted "baud N" note changes it.
    int baud = 9600;
    FrameDifference open; // the write being compared
    bool writing = false, read = false;
    auto close = [&] {
        if (writing && read && open.recorded != open.emulated)
            differences.push_back(open);
        writing = read = false;
    };
    for (size_t i = 0; i < trace.size(); ++i) {
        const link::TraceLine& l = trace[i];
        if (beforeLine)
            beforeLine(l);
        if (l.kind == Kind::ToAdapter) {
            close();
            // Lines are counted from 1.
            open = {i + 1, {}, {}};
            for (const Ds2480bReply& r : model.serve(l.bytes, baud, 1))
                open.emulated.push_back(r.byte);
            writing = true;
        } else if (l.kind == Kind::FromAdapter) {
            open.recorded.insert(open.recorded.end(), l.bytes.begin(), l.bytes.end());
            read = true;
        } else if (l.kind == Kind::Note) {
            // A short read marks the write as answered even if it recorded no bytes.
            if (l.text.rfind("read ", 0) == 0) {
                read = true; // a read that ended short: what came is all the adapter sent
            } else if (l.text == "break") {
                close();
                model.masterReset();
            } else if (l.text.rfind("baud ", 0) == 0 &&
                       l.text.find("refused") == std::string::npos) {
                close();
                // std::stoi throws on a note with no number after "baud ".
                baud = std::stoi(l.text.substr(5));
            }
        }
    }
    close();
    return differences;
}

} // namespace kordan::sim
