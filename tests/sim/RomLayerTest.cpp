/*
 * Checks the ROM command layer shared by the simulated devices: how makeRom builds the eight ROM
 * bytes, and how Read ROM, Match ROM, Skip ROM and the search decide which device answers. Some
 * tests drive a VirtualLine byte by byte with LineMaster. The search tests go through VirtualBus,
 * whose first and next calls carry a link::SearchState from one device to the next.
 */
#include "LineMaster.h"
#include "link/Crc8.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"
#include "sim/VirtualBus.h"

#include <gtest/gtest.h>

namespace kordan::sim {
namespace {

using test::bytes;
using test::LineMaster;

TEST(RomLayer, MakeRomGivesTheRomsOfTheDatasheetDrawings) {
    // makeRom puts the family code first and the serial number next, least significant byte first
    // and zero-padded to six bytes, with a CRC byte last.
    EXPECT_EQ(makeRom(0x04, 0xFBC52B), (RomBytes{0x04, 0x2B, 0xC5, 0xFB, 0, 0, 0, 0xAF}));
    EXPECT_EQ(makeRom(0x24, 0xFBC52B), (RomBytes{0x24, 0x2B, 0xC5, 0xFB, 0, 0, 0, 0x40}));
    EXPECT_EQ(makeRom(0x0C, 0x1A2B3C), (RomBytes{0x0C, 0x3C, 0x2B, 0x1A, 0, 0, 0, 0x3E}));
}

TEST(RomLayer, ReadRomSendsTheEightRomBytes) {
    ManualClock clock;
    struct Case {
        const char* name;
        std::unique_ptr<VirtualDevice> device;
        uint8_t command;
        bool answers;
    };
    std::vector<Case> cases;
    cases.push_back({"DS1990A 0x33", std::make_unique<DS1990A>(0x5A3C), 0x33, true});
    cases.push_back({"DS1990A legacy 0x0F", std::make_unique<DS1990A>(0x5A3C), 0x0F, true});
    cases.push_back({"DS1994 0x33", std::make_unique<DS1994>(7, clock), 0x33, true});
    // The DS1996 does not answer 0x0F with its ROM, so eight 0xFF bytes come back.
    cases.push_back({"DS1996 0x0F", std::make_unique<DS1996>(7), 0x0F, false});
    cases.push_back({"DS1904 0x33", std::make_unique<DS1904>(7, clock), 0x33, true});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLine line;
        // c.device is empty after the move, so the ROM is read through the reference that put
        // returns.
        const VirtualDevice& d = line.put(std::move(c.device));
        LineMaster m{line};
        EXPECT_EQ(m.reset(), ResetResponse::Presence);
        m.write({c.command});
        std::vector<uint8_t> got = m.read(8);
        if (c.answers)
            EXPECT_EQ(got, std::vector<uint8_t>(d.rom().begin(), d.rom().end()));
        else
            EXPECT_EQ(got, std::vector<uint8_t>(8, 0xFF));
    }
}

TEST(RomLayer, MatchRomSelectsOnlyTheAddressedDevice) {
    VirtualLine line;
    auto& a = line.emplace<DS1996>(1);
    auto& b = line.emplace<DS1996>(2);
    a.memory()[0] = 0x0F; // the AND of both would read 0x00
    b.memory()[0] = 0xF0;
    LineMaster m{line};

    m.select(a.rom());
    m.write({0xF0, 0x00, 0x00});
    EXPECT_EQ(m.read(1), bytes({0x0F}));

    m.select(b.rom());
    m.write({0xF0, 0x00, 0x00});
    EXPECT_EQ(m.read(1), bytes({0xF0}));

    RomBytes other = a.rom();
    other[7] ^= 0x80; // differs in the very last bit
    m.select(other);
    m.write({0xF0, 0x00, 0x00});
    // No device matches, so none answers and the line reads 0xFF.
    EXPECT_EQ(m.read(2), bytes({0xFF, 0xFF}));
}

TEST(RomLayer, SkipRomAddressesTheOnlyDeviceAndUnknownCommandsSilenceIt) {
    VirtualLine line;
    auto& d = line.emplace<DS1996>(1);
    d.memory()[5] = 0x42;
    LineMaster m{line};
    m.reset();
    m.write({0xCC, 0xF0, 0x05, 0x00});
    EXPECT_EQ(m.read(1), bytes({0x42}));

    m.reset();
    m.write({0x3C, 0xF0, 0x05, 0x00}); // overdrive skip is not offered
    EXPECT_EQ(m.read(1), bytes({0xFF}));
}

// The three devices of the worked search example: they come out in search order, the
// first with its two discrepancies.
TEST(RomLayer, SearchFindsEveryDeviceInSearchOrder) {
    ManualClock clock;
    VirtualLine line;
    line.emplace<DS1996>(makeRom(0x0C, 0x1A2B3C));
    line.emplace<DS1994>(makeRom(0x04, 0xFBC52B), clock);
    line.emplace<DS1904>(makeRom(0x24, 0xFBC52B), clock);
    VirtualBus bus(line);
    int32_t h = bus.startSession(1);

    link::SearchState state;
    // Family codes go out least significant bit first. All three agree up to bit 3, where only
    // 0x0C has a 1, and 0x04 and 0x24 split at bit 5. Taking 0 at each split gives 0x04 first,
    // with bit 5 as the last zero taken.
    ASSERT_EQ(bus.first(h, state), 1);
    EXPECT_EQ(state.rom, makeRom(0x04, 0xFBC52B));
    EXPECT_EQ(state.lastDiscrepancy, 6); // bit 5, counted from 1
    // next takes the 1 branch at bit 5 to reach 0x24, then the 1 branch at bit 3 to reach 0x0C,
    // after which no discrepancy is left.
    ASSERT_EQ(bus.next(h, state), 1);
    EXPECT_EQ(state.rom, makeRom(0x24, 0xFBC52B));
    ASSERT_EQ(bus.next(h, state), 1);
    EXPECT_EQ(state.rom, makeRom(0x0C, 0x1A2B3C));
    EXPECT_TRUE(state.lastDevice);
    // Another next after the last device reports none.
    EXPECT_EQ(bus.next(h, state), 0);
}

TEST(RomLayer, SearchSelectsTheDeviceFoundForAFunctionCommand) {
    VirtualLine line;
    auto& a = line.emplace<DS1996>(1);
    auto& b = line.emplace<DS1996>(2);
    a.memory()[0] = 0x11;
    b.memory()[0] = 0x22;
    VirtualBus bus(line);
    int32_t h = bus.startSession(1);
    link::SearchState state;
    ASSERT_EQ(bus.first(h, state), 1);
    uint8_t frame[4] = {0xF0, 0x00, 0x00, 0xFF}; // straight after the search, no reset
    ASSERT_EQ(bus.block(h, frame, 4), 4);
    // Only the device the search ended on answers the read, whichever of the two it was.
    EXPECT_EQ(frame[3], state.rom == a.rom() ? 0x11 : 0x22);
}

} // namespace
} // namespace kordan::sim
