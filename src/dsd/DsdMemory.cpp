/*
 * DeviceDsdMemory serves page reads from a bulk stream, prefetched inside the range announced by
 * expect, or else by checked single-page reads. While the line shows no noise, each page handed
 * out is kept in unconfirmed_. Once check_.noiseSeen is set, those pages are read again and
 * compared, and later streamed pages need three agreeing passes or a confirming read. Any mismatch
 * sets failed_, after which every readPage returns false. Writes go straight to the device.
 */
#include "dsd/DsdMemory.h"

#include <algorithm>

namespace kordan::dsd {

namespace {

// Low and high bytes of the page's byte address; page 255 gives 8160, that is 0xE0 and 0x1F.
uint8_t ta1(int page) {
    return uint8_t(PageSize * page);
}
uint8_t ta2(int page) {
    return uint8_t((PageSize * page) >> 8);
}

bool allOnes(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
}

} // namespace

DeviceDsdMemory::DeviceDsdMemory(const devices::Device& device) : device_(device) {
    device_.waitForLink = true;
}

bool DeviceDsdMemory::readChecked(int page, Page& out) {
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    if (!devices::readPage(device_, ta1(page), ta2(page), frame, check_))
        return false;
    // The page's 32 data bytes start at frame byte 12.
    std::copy(frame.begin() + 12, frame.end(), out.begin());
    return true;
}

// A page taken on two agreeing reads, now that the line showed noise: one more read that
// agrees makes three; otherwise the page is read as every page is now, into data.
bool DeviceDsdMemory::confirm(int page, Page& data) {
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    if (devices::readPageOnce(device_, ta1(page), ta2(page), frame, check_) &&
        std::equal(data.begin(), data.end(), frame.begin() + 12))
        return true;
    return readChecked(page, data);
}

bool DeviceDsdMemory::confirmEarlierPages() {
    // The list is taken out and then emptied, so each earlier page is checked only once.
    auto pages = std::move(unconfirmed_);
    unconfirmed_.clear();
    for (const auto& [page, taken] : pages) {
        Page again = taken;
        // Fails also when the page read now differs from what was handed out before.
        if (!confirm(page, again) || again != taken)
            return false;
    }
    return true;
}

void DeviceDsdMemory::expect(int first, int last) {
    expectFirst_ = std::max(first, 0);
    expectLast_ = std::min(last, PageCount - 1);
    // One below the first page, so the first read inside the range starts a stream; pages kept
    // from an earlier range are dropped.
    streamedTo_ = expectFirst_ - 1;
    streamed_.clear();
}

void DeviceDsdMemory::stream(int first, int last) {
    const size_t bytes = size_t(PageSize) * size_t(last - first + 1);
    std::vector<std::vector<uint8_t>> passes;
    // A disagreement between the first two passes raises the reads needed to three.
    while (int(passes.size()) < check_.agreeing()) {
        std::vector<uint8_t> data(bytes);
        if (devices::readStream(device_, uint16_t(PageSize * first), data, check_) !=
            devices::ReadOutcome::Good)
            return; // every page of this stream is read page by page
        if (!passes.empty() && data != passes.front())
            check_.noiseSeen = true;
        passes.push_back(std::move(data));
    }
    for (int p = first; p <= last; ++p) {
        const size_t at = size_t(PageSize) * size_t(p - first);
        std::span<const uint8_t> page(passes.front().data() + at, PageSize);
        const bool agree = std::all_of(passes.begin() + 1, passes.end(), [&](const auto& other) {
            return std::equal(page.begin(), page.end(), other.begin() + long(at));
        });
        // Pages on which the passes differ, or which are all 0xFF, are left for a page-by-page
        // read.
        if (!agree || allOnes(page))
            continue;
        Taken t{{}, int(passes.size())};
        std::copy(page.begin(), page.end(), t.data.begin());
        streamed_[p] = t;
    }
}

bool DeviceDsdMemory::readPage(int page, Page& out) {
    if (failed_ || page < 0 || page >= PageCount)
        return false;
    // The stream starts at the requested page and covers StreamPages pages, capped at expectLast_.
    if (streaming_ && page > streamedTo_ && page >= expectFirst_ && page <= expectLast_) {
        streamedTo_ = std::min(expectLast_, page + StreamPages - 1);
        stream(page, streamedTo_);
    }
    bool ok = true;
    auto it = streamed_.find(page);
    if (it != streamed_.end()) {
        out = it->second.data;
        const int reads = it->second.reads;
        streamed_.erase(it);
        // After noise, a streamed page backed by fewer than three passes needs one more agreeing
        // read.
        if (check_.noiseSeen && reads < 3)
            ok = confirm(page, out);
        else if (!check_.noiseSeen)
            unconfirmed_.emplace_back(page, out);
    } else {
        ok = readChecked(page, out);
        if (ok && !check_.noiseSeen)
            unconfirmed_.emplace_back(page, out);
    }
    if (check_.noiseSeen && !unconfirmed_.empty() && !confirmEarlierPages()) {
        // failed_ is never reset here, so the memory refuses every later read.
        failed_ = true;
        return false;
    }
    return ok;
}

bool DeviceDsdMemory::writePage(int page, const Page& data) {
    return page >= 0 && page < PageCount && devices::writePage(device_, ta1(page), ta2(page), data);
}

} // namespace kordan::dsd
