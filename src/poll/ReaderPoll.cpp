/*
 * Runs one presence-poll tick on a real reader: tick wraps the reader, the marks register and the
 * clock source in a ReaderSteps and hands it to pollTick with the reader's ProgramState. Each link
 * step adds what it showed to one LinkStatus owned by tick, and that status is copied into the
 * returned view once pollTick is done. Device readings go through the reader's current device and
 * fail when there is none.
 */
#include "poll/ReaderPoll.h"

#include "devices/DeviceMemory.h"

namespace kordan::poll {

namespace {

// The poll's steps, done by the reader; what each link step shows is collected.
class ReaderSteps : public PollSteps {
public:
    ReaderSteps(link::Reader& reader, const store::Register* marks,
                const std::function<QDateTime()>& now, link::LinkStatus& shown)
        : reader_(reader), marks_(marks), now_(now), shown_(shown) {}

    // Each link step adds what it showed to shown_ and answers with what add returns, so the
    // status gathers every step of the tick in order.
    bool doSession() override { return shown_.add(reader_.startSession()); }
    bool doSetup() override { return shown_.add(reader_.setup()); }
    bool doReset() override { return shown_.add(reader_.reset()); }
    void showErrorStatus(int group, int16_t number) override {
        shown_.add(reader_.errorStep(group, number));
    }
    int16_t firstDevice(link::SearchState& search) override { return reader_.firstDevice(search); }
    int16_t readRom(link::SearchState& search, std::array<int16_t, 8>& rom) override {
        return reader_.readRom(search, rom);
    }
    bool readTimeKeepingReg(std::array<uint8_t, 42>& frame) override {
        // With no device on the reader the read fails without calling into the device code, and
        // the frame is left as it was.
        const auto d = reader_.device();
        return d && devices::readTimeKeepingReg(*d, frame);
    }
    bool readDS1904Clock(std::array<uint8_t, 20>& frame) override {
        const auto d = reader_.device();
        return d && devices::readDS1904Clock(*d, frame);
    }
    bool readPage(uint8_t ta1, uint8_t ta2, std::array<uint8_t, 44>& frame) override {
        const auto d = reader_.device();
        return d && devices::readPage(*d, ta1, ta2, frame);
    }
    const store::Register* marks() override { return marks_; }
    // An empty function falls back to the system clock.
    QDateTime now() override { return now_ ? now_() : QDateTime::currentDateTime(); }

private:
    link::Reader& reader_;
    const store::Register* marks_;
    // Held by reference: the function given to tick lives for the whole call, and this object
    // lives only inside it.
    const std::function<QDateTime()>& now_;
    link::LinkStatus& shown_;
};

} // namespace

PollView tick(link::Reader& reader, const store::Register* marks,
              const std::function<QDateTime()>& now, HeldLogs held) {
    link::LinkStatus shown;
    ReaderSteps steps(reader, marks, now, shown);
    ProgramState& s = reader.state();
    PollView v = pollTick(s, s.MainStoreOpen, steps, held);
    // Replaces whatever pollTick left in the field with everything the steps collected during this
    // tick.
    v.linkStatus = shown;
    return v;
}

} // namespace kordan::poll
