#include "link/Crc8.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace kordan::link {
namespace {

TEST(Crc8, KnownVectors) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t crc;
    };
    const Case cases[] = {
        {{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00}, 0xA2}, // the maker's worked example
        {{0x04, 0x2B, 0xC5, 0xFB, 0x00, 0x00, 0x00}, 0xAF}, // ROMs listed by a real client
        {{0x24, 0x2B, 0xC5, 0xFB, 0x00, 0x00, 0x00}, 0x40},
        {{0x0C, 0x3C, 0x2B, 0x1A, 0x00, 0x00, 0x00}, 0x3E},
        {{}, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crc8(c.bytes), c.crc) << int(c.crc);

    // The catalogue check value of this CRC (CRC-8/MAXIM): "123456789" gives 0xA1.
    std::string_view digits = "123456789";
    uint8_t crc = 0;
    for (char ch : digits)
        crc = crc8(uint8_t(ch), crc);
    EXPECT_EQ(crc, 0xA1);
}

TEST(Crc8, AWholeRomChecksToZero) {
    const std::vector<uint8_t> rom = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    EXPECT_EQ(crc8(rom), 0);
}

} // namespace
} // namespace kordan::link
