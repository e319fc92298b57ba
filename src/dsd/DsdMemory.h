#pragma once

#include "devices/DeviceMemory.h"
#include "dsd/DsdLayout.h"

namespace kordan::dsd {

// Page access to a data collection device: the checked page read and write of the device
// memory, with their attempts. False when the page could not be read or written.
class DsdMemory {
public:
    virtual ~DsdMemory() = default;
    virtual bool readPage(int page, Page& out) = 0;
    virtual bool writePage(int page, const Page& data) = 0;
};

// The DSD on the reader, through the adapter library.
class DeviceDsdMemory : public DsdMemory {
public:
    explicit DeviceDsdMemory(const devices::Device& device) : device_(device) {}
    bool readPage(int page, Page& out) override;
    bool writePage(int page, const Page& data) override;

private:
    devices::Device device_;
};

} // namespace kordan::dsd
