/*
 * Drives the adapter library on the shared program state. Each link step calls the matching link
 * function and passes its result through noted, which clears the device kind when the step dropped
 * the device. choosePort gives link::choosePort a RatingSteps that runs these same steps and adds
 * each result to the shown status. Calls made without a library return 0 or nothing.
 */
#include "link/Reader.h"

namespace kordan::link {

namespace {

// The rating runs the reader's own link steps and collects what each would show.
class RatingSteps : public PortRatingSteps {
public:
    RatingSteps(Reader& reader, LinkStatus& shown) : reader_(reader), shown_(shown) {}
    // The rating takes whatever shown_.add returns as the outcome of the step.
    bool doSession() override { return shown_.add(reader_.startSession()); }
    bool doSetup() override { return shown_.add(reader_.setup()); }
    bool doReset() override { return shown_.add(reader_.reset()); }
    void endSession() override { reader_.endSession(); }

private:
    Reader& reader_;
    LinkStatus& shown_;
};

} // namespace

LinkStep Reader::noted(LinkStep step) {
    if (step.dropDevice)
        state_.DeviceKind = DeviceNone;
    return step;
}

LinkStep Reader::startSession() {
    return noted(link::startSession(lib_, state_));
}

LinkStep Reader::setup() {
    return noted(setupAdapter(lib_, state_));
}

LinkStep Reader::reset() {
    return noted(resetBus(lib_, state_));
}

LinkStep Reader::errorStep(int group, int16_t number) const {
    return link::errorStep(state_, group, number);
}

int16_t Reader::firstDevice(SearchState& search) {
    // Without a library the search reports 0, which means no device.
    return lib_ ? lib_->first(state_.SessionHandle, search) : 0;
}

int16_t Reader::readRom(SearchState& search, std::array<int16_t, 8>& rom) {
    return lib_ ? lib_->readRom(state_.SessionHandle, search, rom) : 0;
}

void Reader::endSession() {
    if (lib_)
        lib_->endSession(state_.SessionHandle);
}

void Reader::closeSession() {
    // Only an open session is ended, but the flags and the device kind are cleared in every case.
    if (state_.SessionOpen)
        endSession();
    state_.SessionOpen = state_.AdapterReady = state_.DevicePresent = false;
    state_.DeviceKind = DeviceNone;
}

PortRating Reader::choosePort(LinkStatus& shown) {
    RatingSteps steps(*this, shown);
    return link::choosePort(state_, steps);
}

std::optional<Device> Reader::device() const {
    if (lib_ == nullptr)
        return std::nullopt;
    // The span is a view of the 8 ROM bytes at buf::Rom, so the Device reads whatever those bytes
    // hold when it uses them.
    return Device{*lib_, state_.SessionHandle,
                  std::span<const uint8_t, 8>(state_.DeviceBuffer.data() + buf::Rom, 8)};
}

} // namespace kordan::link
