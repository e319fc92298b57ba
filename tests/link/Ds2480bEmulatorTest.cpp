// The emulator at its serial protocol: bytes a host writes and what comes back, including the
// start-up sequences that other 1-Wire software sends to a real adapter.
#include "link/PtyEmulatorFixture.h"
#include "sim/DS1904.h"
#include "sim/DS1994.h"
#include "sim/MemoryDevice.h"

namespace kordan::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes zeros(size_t n) {
    return Bytes(n, 0x00);
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Ds2480bProtocol : public PtyEmulatorTest {
protected:
    // The three devices of the worked search example: DS1996, DS1994, DS1904.
    void putThree() {
        put<sim::DS1996>(0x1A2B3CULL);
        put<sim::DS1994>(0xFBC52BULL);
        put<sim::DS1904>(0xFBC52BULL).setControl(0x0C);
    }
    struct Step {
        Bytes send;
        Bytes expect;
    };
    void run(RawClient& client, const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(client.exchange(steps[i].send, steps[i].expect.size()), steps[i].expect)
                << "step " << i;
    }
};

TEST_F(Ds2480bProtocol, AnswersTheStartOfAFilesystemDaemon) {
    putThree();
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    const Bytes firstPass{0x60, 0x04, 0x8A, 0x08, 0x22, 0xA0, 0x8A, 0xAA,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x88};
    run(client, {
                    {{0xC1}, {}}, // calibration: no reply
                    {{0x71}, {0x70}},
                    {{0x0F}, {0x00}},
                    {{0xC5}, {0xCD}},
                    {{0x45}, {0x44}},
                    {{0x5B}, {0x5A}},
                    {{0x3F}, {0x3E}},
                    {{0x29}, {0x28}},
                    {{0x95}, {0x97}},
                    {{0xC5}, {0xCD}},
                    // Skip ROM and 0x66: the DS1904 takes it as Read Clock.
                    {{0xE1, 0xCC, 0x66, 0xFF}, {0xCC, 0x66, 0x0C}},
                    {{0xE3, 0xC5}, {0xCD}},
                    {{0xE1, 0xF0}, {0xF0}},
                    {Bytes{0xE3, 0xB5, 0xE1} + zeros(16) + Bytes{0xE3, 0xA5}, firstPass},
                });
}

TEST_F(Ds2480bProtocol, AnswersTheStartOfATemperatureLogger) {
    putThree();
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    const Bytes search = Bytes{0xE1, 0xF0, 0xE3, 0xB5, 0xE1} + zeros(16) + Bytes{0xE3, 0xA5};
    // Second pass: the 0 branch at bit 5 was taken last, so ask for 1 there.
    Bytes second = Bytes{0xE1, 0xF0, 0xE3, 0xB5, 0xE1, 0x20, 0x08} + zeros(14);
    second = second + Bytes{0xE3, 0xA5};
    RawClient& c = client;
    c.exchange({0xC1}, 0);
    EXPECT_EQ(c.exchange({0x17, 0x45, 0x5B, 0x0F, 0x91}, 5), (Bytes{0x16, 0x44, 0x5A, 0x00, 0x93}));
    EXPECT_EQ(c.exchange({0xC5}, 1), Bytes{0xCD});
    const Bytes pass1 = c.exchange(search, 17);
    ASSERT_EQ(pass1.size(), 17u);
    EXPECT_EQ(pass1[0], 0xF0);
    EXPECT_EQ(c.exchange({0xC5}, 1), Bytes{0xCD});
    const Bytes pass2 = c.exchange(second, 17);
    ASSERT_EQ(pass2.size(), 17u);
    // The path taken sits in the odd bit positions: the DS1904, 24 2B C5 FB 00 00 00 40.
    Bytes rom(8, 0);
    for (int n = 0; n < 64; ++n)
        if ((pass2[size_t(1 + (2 * n + 1) / 8)] >> ((2 * n + 1) % 8)) & 1)
            rom[size_t(n / 8)] |= uint8_t(1u << (n % 8));
    EXPECT_EQ(rom, (Bytes{0x24, 0x2B, 0xC5, 0xFB, 0x00, 0x00, 0x00, 0x40}));
}

TEST_F(Ds2480bProtocol, ConfigurationWritesEchoAndReadBack) {
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    EXPECT_EQ(client.exchange({0x0F}, 1), Bytes{0x00}) << "9600 baud after power-up";
    for (int param = 1; param <= 6; ++param) {
        for (int value : {0, 3, 5, 7}) {
            if (param == 3 && value == 6)
                continue;
            const auto write = uint8_t(param << 4 | value << 1 | 1);
            const auto read = uint8_t(param << 1 | 1);
            EXPECT_EQ(client.exchange({write}, 1), Bytes{uint8_t(write & 0xFE)});
            EXPECT_EQ(client.exchange({read}, 1), Bytes{uint8_t(value << 1)})
                << "parameter " << param << " value " << value;
        }
    }
}

TEST_F(Ds2480bProtocol, DataModeEscapesAndSingleBits) {
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    // Empty line: every slot reads what the master wrote.
    run(client, {
                    {{0xC1}, {0xCF}}, // no presence
                    {{0x91}, {0x93}},
                    {{0x81}, {0x80}},
                    // E3 E3 is one data byte 0xE3; E1 and F1 are plain data in data mode.
                    {{0xE1, 0x12, 0xE3, 0xE3, 0xE1, 0xF1, 0x00}, {0x12, 0xE3, 0xE1, 0xF1, 0x00}},
                    // A single E3 goes back to command mode, the next byte is a command.
                    {{0xE3, 0xC1}, {0xCF}},
                    {{0xE3, 0xC1}, {0xCF}}, // E3 in command mode does nothing
                });
    {
        auto l = emulator->lock();
        line.setShorted(true);
    }
    run(client, {{{0xC1}, {0xCC}}, {{0x91}, {0x90}}});
}

TEST_F(Ds2480bProtocol, BaudChangeFollowsTheHostsTerminalSettings) {
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    client.exchange({0x73}, 0); // the echo leaves at 19200 and is garbage here
    EXPECT_EQ(chipBaud(), 19200);
    ASSERT_TRUE(client.port().setBaud(19200));
    EXPECT_EQ(client.exchange({0x0F}, 1), Bytes{0x02});
    EXPECT_EQ(client.exchange({0xC1}, 1), Bytes{0xCF});

    // A character at 9600 looks like a break at 19200: the chip resets to 9600, the next
    // character calibrates it.
    ASSERT_TRUE(client.port().setBaud(9600));
    client.exchange({0xC1}, 0);
    EXPECT_EQ(emulator->stats().framingErrors, 1u);
    client.exchange({0xC1}, 0);
    EXPECT_EQ(client.exchange({0x0F}, 1), Bytes{0x00});
}

TEST_F(Ds2480bProtocol, OverrunLosesBytesThatOutpaceTheLine) {
    const Bytes frame = Bytes{0xE1} + Bytes(44, 0xFF) + Bytes{0xE3};
    struct Case {
        int baud;
        bool unlimited;
        bool complete;
    } cases[] = {{19200, false, true}, {115200, false, false}, {115200, true, true}};
    for (const auto& c : cases) {
        emulator->setUnlimitedReceiveBuffer(c.unlimited);
        {
            RawClient client(*emulator);
            ASSERT_TRUE(client.open());
            client.exchange({0xC1}, 0);
            const int code = c.baud == 19200 ? 1 : 3;
            client.exchange({uint8_t(0x71 | code << 1)}, 0);
            ASSERT_TRUE(client.port().setBaud(c.baud));
            ASSERT_EQ(client.exchange({0x0F}, 1), Bytes{uint8_t(code << 1)});
            emulator->resetStats();
            const Bytes got = client.exchange(frame, 44, std::chrono::milliseconds(200));
            EXPECT_EQ(got.size() == 44, c.complete) << c.baud << " baud: " << got.size();
            EXPECT_EQ(emulator->stats().overruns > 0, !c.complete) << c.baud;
        }
        // Closing powers the adapter down before the next case.
        ASSERT_TRUE(eventually([&] { return !chipCalibrated(); }));
    }
}

TEST_F(Ds2480bProtocol, TimeModelCountsCharactersSlotsAndTurnarounds) {
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    emulator->setTurnaroundMicros(1000);
    const double ch = 1e7 / 9600; // one character at 9600 baud
    emulator->resetStats();
    client.exchange({0xC1}, 1);
    auto s = emulator->stats();
    EXPECT_DOUBLE_EQ(s.busMicros, 1096);
    EXPECT_NEAR(s.modeledMicros, 1000 + ch + 1096 + ch, 0.01);
    EXPECT_EQ(s.hostWrites, 1u);

    // At 9600 the line is slower than the slots: the last byte ends the exchange.
    emulator->resetStats();
    client.exchange({0xE1, 0xFF, 0xFF, 0xFF, 0xFF, 0xE3}, 4);
    s = emulator->stats();
    EXPECT_DOUBLE_EQ(s.busMicros, 4 * 480);
    EXPECT_NEAR(s.modeledMicros, 1000 + 5 * ch + 480 + ch, 0.01);
}

TEST_F(Ds2480bProtocol, ClosingThePortPowersTheAdapterDown) {
    {
        RawClient client(*emulator);
        ASSERT_TRUE(client.open());
        client.exchange({0xC1}, 0);
        client.exchange({0x73}, 0);
        EXPECT_EQ(chipBaud(), 19200);
    }
    EXPECT_TRUE(eventually([&] { return !chipCalibrated(); }));
    EXPECT_EQ(chipBaud(), 9600);
    RawClient again(*emulator);
    ASSERT_TRUE(again.open());
    again.exchange({0xC1}, 0);
    EXPECT_EQ(again.exchange({0x0F}, 1), Bytes{0x00});
}

TEST_F(Ds2480bProtocol, SilentAdapterAnswersNothing) {
    emulator->setSilent(true);
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    EXPECT_TRUE(
        client.exchange({0x17, 0x45, 0x5B, 0x0F, 0x91}, 5, std::chrono::milliseconds(100)).empty());
}

// The faults the emulator can be told to make, as a host sees them on the terminal.
TEST_F(Ds2480bProtocol, FaultsCutCorruptAndSilenceRepliesAndALiftCutsAFrame) {
    auto& dsd = put<sim::DS1996>(0x1A2B3CULL);
    for (int i = 0; i < 32; ++i)
        dsd.page(0)[size_t(i)] = uint8_t(0x40 + i);
    RawClient client(*emulator);
    ASSERT_TRUE(client.open());
    client.exchange({0xC1}, 0);
    auto model = [&](auto change) {
        auto l = emulator->lock();
        change(emulator->model());
    };
    const Bytes probe{0x17, 0x45, 0x5B, 0x0F, 0x91};
    const Bytes answer{0x16, 0x44, 0x5A, 0x00, 0x93};

    model([](sim::Ds2480bModel& m) { m.truncateNextReply(2); });
    EXPECT_EQ(client.exchange(probe, 5, std::chrono::milliseconds(100)), (Bytes{0x16, 0x44}));
    EXPECT_EQ(client.exchange(probe, 5), answer) << "only the next reply is cut";

    model([](sim::Ds2480bModel& m) { m.corruptReply(3, 0xC0); });
    EXPECT_EQ(client.exchange(probe, 5), (Bytes{0x16, 0x44, 0x5A, 0xC0, 0x93}));

    model([](sim::Ds2480bModel& m) { m.silenceAfterReplies(7); });
    EXPECT_EQ(client.exchange(probe, 5), answer);
    EXPECT_EQ(client.exchange(probe, 5, std::chrono::milliseconds(100)), (Bytes{0x16, 0x44}));
    EXPECT_TRUE(client.exchange({0xC1}, 1, std::chrono::milliseconds(100)).empty());
    model([](sim::Ds2480bModel& m) { m.clearFaults(); });
    EXPECT_EQ(client.exchange({0xC1}, 1), Bytes{0xCD});

    // Read Memory of page 0 with the DSD lifted after the 21st character of the write (data
    // mode, Match ROM, the ROM, the command, the address and 8 data bytes): the rest of the
    // page reads as 1s.
    Bytes frame{0xE1, 0x55};
    frame.insert(frame.end(), dsd.rom().begin(), dsd.rom().end());
    frame = frame + Bytes{0xF0, 0x00, 0x00} + Bytes(32, 0xFF) + Bytes{0xE3};
    model([&](sim::Ds2480bModel& m) { m.atHostByte(21, [&] { line.liftAfterBytes(0); }); });
    const Bytes got = client.exchange(frame, 44);
    ASSERT_EQ(got.size(), 44u);
    EXPECT_EQ(Bytes(got.begin() + 12, got.begin() + 20),
              Bytes(dsd.page(0).begin(), dsd.page(0).begin() + 8));
    EXPECT_EQ(Bytes(got.begin() + 20, got.end()), Bytes(24, 0xFF));
}

} // namespace
} // namespace kordan::test
