/*
 * Decodes fields of the clock register images using the header's offsets and masks.
 */
#include "devices/ClockRegisters.h"

namespace kordan::devices {

uint32_t le32(const uint8_t* p) {
    // The bytes 0x10, 0x27, 0, 0 give 10000.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

namespace ds1994 {

uint32_t seconds(std::span<const uint8_t, RegisterImageSize> image) {
    return le32(&image[Seconds]);
}

int touchCount(std::span<const uint8_t, RegisterImageSize> image) {
    // The high byte sits at the next offset: 0x2C, 0x01 gives 300.
    return image[TouchCounter + 1] * 256 + image[TouchCounter];
}

bool initialised(std::span<const uint8_t, RegisterImageSize> image) {
    return image[Marker] == MarkerValue;
}

} // namespace ds1994

namespace ds1904 {

uint32_t seconds(std::span<const uint8_t, ClockImageSize> image) {
    return le32(&image[Seconds]);
}

bool unavailable(std::span<const uint8_t, ClockImageSize> image) {
    return (image[Control] & Unavailable) != 0;
}

} // namespace ds1904

} // namespace kordan::devices
