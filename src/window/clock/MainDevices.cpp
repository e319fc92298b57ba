// Device memory access of the main window: the device is the one whose ROM bytes
// DeviceBuffer holds, reached through the adapter library on SessionHandle.
#include "devices/DeviceMemory.h"
#include "window/TFMain.h"

namespace kordan {

namespace {

// A view of the 8 ROM bytes that start at buf::Rom in DeviceBuffer. It identifies the device for
// every access made by the methods below.
std::span<const uint8_t, 8> deviceRom(const ProgramState& s) {
    return std::span<const uint8_t, 8>(s.DeviceBuffer.data() + buf::Rom, 8);
}

} // namespace

// Without a library the method gives false before any device call. Otherwise the result is
// whatever the device read returns.
bool TFMain::ReadPage(uint8_t TA1, uint8_t TA2, std::array<uint8_t, 44>& Buffer) {
    return Lib != nullptr &&
           devices::readPage({*Lib, S.SessionHandle, deviceRom(S)}, TA1, TA2, Buffer);
}

bool TFMain::WritePage(uint8_t TA1, uint8_t TA2, std::span<const uint8_t> Data, int Count) {
    // Count must lie within Data. For example, Count 10 with 8 bytes of data gives false with no
    // device call. Only the first Count bytes are written.
    if (Lib == nullptr || Count < 0 || size_t(Count) > Data.size())
        return false;
    return devices::writePage({*Lib, S.SessionHandle, deviceRom(S)}, TA1, TA2,
                              Data.first(size_t(Count)));
}

bool TFMain::ReadTimeKeepingReg(std::array<uint8_t, 42>& Buffer) {
    return Lib != nullptr &&
           devices::readTimeKeepingReg({*Lib, S.SessionHandle, deviceRom(S)}, Buffer);
}

bool TFMain::ReadDS1904Clock(std::array<uint8_t, 20>& Buffer) {
    return Lib != nullptr &&
           devices::readDS1904Clock({*Lib, S.SessionHandle, deviceRom(S)}, Buffer);
}

// The same bounds rule as WritePage: a negative Count, or a Count past the end of Data, refuses
// before the device is touched.
bool TFMain::WriteDS1904Clock(int Count, std::span<const uint8_t> Data) {
    if (Lib == nullptr || Count < 0 || size_t(Count) > Data.size())
        return false;
    return devices::writeDS1904Clock({*Lib, S.SessionHandle, deviceRom(S)},
                                     Data.first(size_t(Count)));
}

} // namespace kordan
