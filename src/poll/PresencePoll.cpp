/*
 * Runs one poll of the reader and turns its findings into a PollView for the window. pollTick
 * opens the session and sets up the adapter until each succeeds, checks for a device with a reset,
 * recognises a new one through search, ROM read and CRC, and keeps its kind in ProgramState until
 * the reader is found empty. The kind then chooses which panel is shown and which device reads are
 * made. Held logs are applied last, so they override what the device's branch set.
 */
#include "poll/PresencePoll.h"

#include "devices/ClockRegisters.h"
#include "devices/DeviceMemory.h"
#include "devices/DeviceTime.h"
#include "dsd/DsdClear.h"
#include "dsd/DsdLayout.h"
#include "link/Crc8.h"
#include "link/Rom.h"
#include "store/NumberText.h"
#include "store/Register.h"

#include <QLocale>

namespace kordan::poll {

namespace {

struct KindText {
    uint8_t family;
    int32_t kind;
    const char* device;
    const char* chip;
};

// Each supported family byte with its device kind, the device's name and the chip name shown in
// the status line.
constexpr KindText Kinds[] = {
    {0x01, DeviceMark, "Электронная метка", " DS1990A"},
    {0x04, DeviceClockMemory, "Синхрочасы с памятью", " DS1994"},
    {0x0C, DeviceDsd, "Устройство сбора данных (УСД)", " DS1996"},
    {0x24, DeviceClock, "Синхрочасы", " DS1904"},
};

const KindText* textsOf(int32_t kind) {
    for (const KindText& k : Kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

using devices::deviceTime;
namespace ds1994 = devices::ds1994;
namespace ds1904 = devices::ds1904;

// Resets DeviceKind so the next device put on the reader is recognised afresh.
void emptyReader(ProgramState& s, PollView& v) {
    v.panelClock = false;
    v.panelDsd = false;
    v.addMark = false;
    v.goToMark = false;
    v.device = QString();
    v.clearClockLog = v.clearDsdLog = true;
    s.DeviceKind = DeviceNone;
}

void disableClockButtons(PollView& v) {
    v.findERD = v.clear1994 = v.startClock = false;
    v.resetERD = v.autoClear1994 = v.autoFindERD = false;
}

void clockReadFailed(PollView& v) {
    disableClockButtons(v);
    v.clockText = QString();
}

// A held log keeps its panel in view; no device of the panel lies on the reader then, so its
// buttons are off.
void holdLogs(const HeldLogs& held, PollView& v) {
    if (held.clock) {
        v.clearClockLog = false;
        // Only a panel this tick switched off explicitly is touched; a view returned before any
        // panel was set is left as it is.
        if (v.panelClock == false) {
            v.panelClock.reset();
            disableClockButtons(v);
        }
    }
    if (held.dsd) {
        v.clearDsdLog = false;
        if (v.panelDsd == false) {
            v.panelDsd.reset();
            v.dsdButtons = v.dsdClear = false;
        }
    }
}

void showClockFaces(ProgramState& s, PollSteps& steps, PollView& v) {
    v.drawClock = s.DeviceClockTime;
    s.PcClockTime = steps.now();
    v.pcText = clockDisplay(s.PcClockTime);
    v.drawPc = s.PcClockTime;
}

void showMark(ProgramState& s, bool mainStoreOpen, PollSteps& steps, PollView& v) {
    v.panelClock = false;
    v.panelDsd = false;
    // Whole numbers compared without regard to letter case.
    const store::Register* marks = steps.marks();
    // A mark counts as known only while the main store is open and the register holds its number;
    // with the store closed neither mark button is offered.
    const bool known = mainStoreOpen && marks &&
                       marks->find(store::markNumber(s.DeviceRom), Qt::CaseInsensitive) >= 0;
    v.addMark = mainStoreOpen && !known;
    v.goToMark = known;
}

void showClockMemory(ProgramState& s, bool mainStoreOpen, PollSteps& steps, PollView& v) {
    v.panelClock = true;
    v.panelDsd = false;
    v.addMark = v.goToMark = false;
    v.resizeForm = true;
    std::array<uint8_t, devices::RegisterFrame> frame{};
    if (!steps.readTimeKeepingReg(frame)) {
        clockReadFailed(v);
        return;
    }
    auto& b = s.DeviceBuffer;
    // Keeps the frame from byte 12 to its end in DeviceBuffer, and the register image is read from
    // that copy.
    std::copy(frame.begin() + 12, frame.end(), b.begin() + buf::Registers);
    const std::span<const uint8_t, ds1994::RegisterImageSize> image(&b[buf::Registers],
                                                                    ds1994::RegisterImageSize);
    v.startClock = true;
    s.DeviceClockTime = deviceTime(s.ClockEpoch, ds1994::seconds(image));
    v.clockText = clockDisplay(s.DeviceClockTime);
    showClockFaces(s, steps, v);

    const int n = ds1994::touchCount(image);
    // The touch count is kept low byte first: 300 gives 0x2C then 0x01.
    b[buf::TouchLow] = uint8_t(n);
    b[buf::TouchHigh] = uint8_t(n >> 8);
    // Finding records needs an initialised device, at least one touch and the main store open;
    // clearing needs only a touch.
    v.findERD = ds1994::initialised(image) && n != 0 && mainStoreOpen;
    v.clear1994 = n != 0;
    v.touchCount = QString::number(n);
    v.memoryFill = n;
    v.resetERD = v.autoClear1994 = v.autoFindERD = true;
}

void showClock(ProgramState& s, PollSteps& steps, PollView& v) {
    v.panelClock = true;
    v.panelDsd = false;
    v.addMark = v.goToMark = false;
    v.resizeForm = true;
    std::array<uint8_t, devices::ClockFrame> frame{};
    if (!steps.readDS1904Clock(frame)) {
        clockReadFailed(v);
        return;
    }
    auto& b = s.DeviceBuffer;
    // Five bytes from offset 10 of the frame make up the clock image.
    std::copy(frame.begin() + 10, frame.begin() + 15, b.begin() + buf::Clock1904);
    const std::span<const uint8_t, ds1904::ClockImageSize> image(&b[buf::Clock1904],
                                                                 ds1904::ClockImageSize);
    if (ds1904::unavailable(image)) {
        s.DeviceClockTime = QDateTime();
        v.clockText = QString::fromUtf8("Недоступно");
    } else {
        s.DeviceClockTime = deviceTime(s.ClockEpoch, ds1904::seconds(image));
        v.clockText = clockDisplay(s.DeviceClockTime);
    }
    showClockFaces(s, steps, v);
    v.startClock = v.resetERD = true;
    v.findERD = v.clear1994 = v.autoClear1994 = v.autoFindERD = false;
    v.touchCount = QStringLiteral("---");
    v.memoryFill = 0;
}

void showDsd(PollSteps& steps, bool mainStoreOpen, PollView& v) {
    v.panelClock = false;
    v.panelDsd = true;
    v.addMark = v.goToMark = false;
    std::array<uint8_t, devices::ReadMemoryFrame> frame{};
    const bool read = steps.readPage(0, 0, frame);
    // A failed page read counts as no blocks, which turns the buttons off.
    const int blocks = read ? dsd::blockCount(frame) : 0;
    v.dsdButtons = blocks != 0 && mainStoreOpen;
    // A clearing cut short may be finished whatever store is open: it stores nothing.
    const bool unfinished =
        read && dsd::clearingUnfinished(std::span<const uint8_t, dsd::PageSize>(&frame[12], 32));
    // Clearing is offered when the buttons are or when a clearing was left unfinished.
    v.dsdClear = *v.dsdButtons || unfinished;
}

// Search, ROM read and CRC check; sets DeviceRom and DeviceKind of a recognised device.
void recognise(ProgramState& s, PollSteps& steps, PollView& v) {
    link::SearchState search;
    const int16_t found = steps.firstDevice(search);
    if (found != 1) {
        emptyReader(s, v);
        // A result of 0 is an empty reader; only a negative result is shown as an error.
        if (found < 0)
            steps.showErrorStatus(4, found);
        return;
    }
    std::array<int16_t, 8> rom{};
    rom[0] = 0;
    const int16_t read = steps.readRom(search, rom);
    // On a failed ROM read the kind stays DeviceNone, so tickView returns the default view and the
    // next tick tries again.
    if (read != 1) {
        steps.showErrorStatus(4, read);
        return;
    }
    uint8_t crc = 0;
    for (int i = 0; i < 7; ++i)
        crc = link::crc8(uint8_t(rom[i]), crc);
    // The CRC runs over the first seven bytes and must equal the eighth; on a mismatch the device
    // stays unrecognised for this tick.
    if (crc != uint8_t(rom[7]))
        return;
    uint64_t value = 0;
    // rom[7] ends up in the top byte and rom[0], the family, in the bottom one: a family of 0x0C
    // gives a value whose low byte is 0x0C.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | uint8_t(rom[i]);
    s.DeviceRom = value;
    s.DeviceKind = kindOfFamily(uint8_t(rom[0]));
}

} // namespace

// Families not in the table give DeviceNone, so such a device gets no panel and no status text.
int32_t kindOfFamily(uint8_t family) {
    for (const KindText& k : Kinds)
        if (k.family == family)
            return k.kind;
    return DeviceNone;
}

QString clockDisplay(const QDateTime& t) {
    return QLocale(QLocale::Russian, QLocale::Russia)
        .toString(t, QStringLiteral("dd MMMM yyyy HH:mm:ss"));
}

namespace {

// DevicePresent starts false every tick, and a failed session or setup is retried on the next
// tick. Once a device is recognised, later ticks skip the search and only use the reset to check
// that a device is still there.
PollView tickView(ProgramState& s, bool mainStoreOpen, PollSteps& steps) {
    PollView v;
    s.DevicePresent = false;
    if (!s.SessionOpen)
        s.SessionOpen = steps.doSession();
    if (s.SessionOpen && !s.AdapterReady)
        s.AdapterReady = steps.doSetup();
    if (!s.AdapterReady)
        return v;

    s.DevicePresent = steps.doReset();
    if (!s.DevicePresent) {
        emptyReader(s, v);
        return v;
    }
    if (s.DeviceKind == DeviceNone)
        recognise(s, steps, v);
    const KindText* texts = textsOf(s.DeviceKind);
    if (!texts)
        return v;

    // Puts the ROM back into the buffer low byte first, which is the order it was read in.
    for (int i = 0; i < 8; ++i)
        s.DeviceBuffer[size_t(buf::Rom + i)] = uint8_t(s.DeviceRom >> (8 * i));
    switch (s.DeviceKind) {
    case DeviceMark:
        showMark(s, mainStoreOpen, steps, v);
        break;
    case DeviceClockMemory:
        showClockMemory(s, mainStoreOpen, steps, v);
        break;
    case DeviceDsd:
        showDsd(steps, mainStoreOpen, v);
        break;
    case DeviceClock:
        showClock(s, steps, v);
        break;
    }
    v.device = QString::fromUtf8(texts->device);
    v.portStatus = QString::fromUtf8("Подключено устройство ") + QString::fromUtf8(texts->chip) +
                   " [" + link::romText(s.DeviceRom) + "]";
    return v;
}

} // namespace

PollView pollTick(ProgramState& s, bool mainStoreOpen, PollSteps& steps, HeldLogs held) {
    PollView v = tickView(s, mainStoreOpen, steps);
    holdLogs(held, v);
    return v;
}

} // namespace kordan::poll
