#pragma once

#include "devices/DeviceMemory.h"
#include "dsd/DsdLayout.h"

#include <map>
#include <vector>

namespace kordan::dsd {

// Page access to a data collection device: the checked page read and write of the device
// memory, with their attempts. False when the page could not be read or written.
class DsdMemory {
public:
    virtual ~DsdMemory() = default;
    virtual bool readPage(int page, Page& out) = 0;
    virtual bool writePage(int page, const Page& data) = 0;
    // The pages from first to last are read next, in order: a memory that reads them faster
    // together may do so. Reading them is still readPage's, page by page.
    virtual void expect(int /*first*/, int /*last*/) {}
};

// The DSD on the reader, through the adapter library, for one operation: its reads share
// what they learn about the line (devices::ReadCheck), and a transaction that failed on the
// link waits for it once per attempt.
//
// Expected pages are read as streams: one Read Memory command runs over up to StreamPages
// pages, twice (three times once the line showed noise); a page on which the passes agree
// and that is not all 0xFF is taken from them, any other is read page by page.
//
// Pages taken on two agreeing reads before the line showed noise are confirmed when it first
// does: each needs a third read that agrees, or a read of three agreeing reads that gives the
// same bytes. A page that turns out to have been handed out wrong fails the read (and every
// later one): the operation then stops before anything is stored.
class DeviceDsdMemory : public DsdMemory {
public:
    // A stream's pages: long enough that its few round trips cost little, short enough that
    // the progress window moves at least every second or two at standard speed.
    static constexpr int StreamPages = 64;

    explicit DeviceDsdMemory(const devices::Device& device);
    bool readPage(int page, Page& out) override;
    bool writePage(int page, const Page& data) override;
    void expect(int first, int last) override;

    const devices::ReadCheck& check() const { return check_; }
    // Off: every page the old way, page by page (for comparison).
    void setStreaming(bool on) { streaming_ = on; }

private:
    struct Taken {
        Page data;
        int reads; // agreeing reads it was taken on
    };
    bool readChecked(int page, Page& out);
    bool confirm(int page, Page& data);
    bool confirmEarlierPages();
    void stream(int first, int last);

    devices::Device device_;
    devices::ReadCheck check_;
    bool streaming_ = true;
    int expectFirst_ = 0;
    int expectLast_ = -1;
    int streamedTo_ = -1;                           // last page of the expected range streamed
    std::map<int, Taken> streamed_;                 // pages taken from streams, not handed out
    std::vector<std::pair<int, Page>> unconfirmed_; // handed out on two reads before any noise
    bool failed_ = false;
};

} // namespace kordan::dsd
