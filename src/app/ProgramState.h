#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace kordan {

namespace store {
class Database;
}

// Kind of the device recognised on the reader.
enum DeviceKindCode : int32_t {
    DeviceNone = 0,
    DeviceMark = 1,        // electronic mark, DS1990A
    DeviceClockMemory = 2, // SynchroClock with memory, DS1994
    DeviceDsd = 3,         // data collection device, DS1996
    DeviceClock = 4,       // SynchroClock, DS1904
};

// Positions in DeviceBuffer.
namespace buf {
constexpr int Rom = 0;       // 8 ROM bytes, family code first
constexpr int Registers = 8; // 30 register bytes of a DS1994 (0x0200..0x021D)
constexpr int RegistersSize = 30;
constexpr int Clock1904 = 38; // DS1904 control byte and 4 seconds bytes
constexpr int TouchHigh = 43;
constexpr int TouchLow = 44;
constexpr int Size = 45;
} // namespace buf

// The program-wide variables that every handler of the main window shares.
// Initial values are those before the main window is created; FormCreate sets the rest.
struct ProgramState {
    // Port and session
    // The folder of the settings, the store, the archives and the DSD images: the program's
    // own folder, or the user's data folder for an installed program (app/DataFolder.h).
    QString ExeDir;
    // The folder of the program file, where its own files (erc.txt) are looked up.
    QString ProgramDir;
    bool PortManual = false;
    int32_t PortIndex = 0;
    QStringList PortNames;
    int32_t SessionHandle = 0;
    bool SessionOpen = false;
    bool AdapterReady = false;
    bool DevicePresent = false;

    // Device on the reader
    int32_t DeviceKind = DeviceNone;
    uint64_t DeviceRom = 0;
    std::array<uint8_t, buf::Size> DeviceBuffer{};
    QDateTime DeviceClockTime; // null stands for "0": clock unavailable
    QDateTime PcClockTime;
    QDateTime ClockEpoch;

    // Data storage
    std::shared_ptr<store::Database> Db;
    int32_t DbResult = 0;
    bool MainStoreOpen = false;
    bool OtherStoreOpen = false;
    QString StoragePath;
    bool UseOtherStorage = false;

    // Window state
    bool FirstActivation = true;
};

} // namespace kordan
