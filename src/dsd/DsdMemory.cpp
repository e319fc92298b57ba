#include "dsd/DsdMemory.h"

#include <algorithm>

namespace kordan::dsd {

namespace {

uint8_t ta1(int page) {
    return uint8_t(PageSize * page);
}
uint8_t ta2(int page) {
    return uint8_t((PageSize * page) >> 8);
}

} // namespace

bool DeviceDsdMemory::readPage(int page, Page& out) {
    if (page < 0 || page >= PageCount)
        return false;
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    if (!devices::readPage(device_, ta1(page), ta2(page), frame))
        return false;
    std::copy(frame.begin() + 12, frame.end(), out.begin());
    return true;
}

bool DeviceDsdMemory::writePage(int page, const Page& data) {
    return page >= 0 && page < PageCount && devices::writePage(device_, ta1(page), ta2(page), data);
}

} // namespace kordan::dsd
