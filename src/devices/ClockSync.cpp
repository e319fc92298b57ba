/*
 * Sets the time of a SynchroClock. The DS1904 gets a 5-byte clock image. For the DS1994,
 * synchroniseClock runs the ERD search, the clearing and the register-page write in that order,
 * each only while no earlier step stopped the run, with one progress window over all of them. The
 * count written is the number of seconds between the context's epoch and now, taken just before
 * the write. The result tells which steps happened and which touch counter the clock now holds.
 */
#include "devices/ClockSync.h"

#include "app/OperationLog.h"
#include "app/Progress.h"
#include "devices/ClockTexts.h"
#include "devices/DeviceTime.h"
#include "store/OperationContext.h"

namespace kordan::devices {

namespace {

constexpr uint8_t StatusValue = 0x38;  // alarm interrupts masked (enables are active low)
constexpr uint8_t ControlValue = 0xD0; // DSEL, interval timer stopped, oscillator on
constexpr uint8_t ResetRequested = 0x02;
constexpr uint8_t NoReset = 0x01;

// The inverse of le32.
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

void appendVerdict(OperationLog& log, bool ok) {
    log.append(ok ? logtext::Done : logtext::Failed, ok ? LogColour::Blue : LogColour::Red);
}

ClockSyncResult synchroniseClockOnly(const Device& d, store::OperationContext& c,
                                     const ClockSyncRequest& rq) {
    OperationLog& log = c.log;
    ClockSyncResult r;
    // This path has no record memory, so the touch count passes through unchanged.
    r.touchCount = rq.touchCount;
    const uint32_t count = synchronisationCount(c.epoch, c.now());
    const auto image = clockImage(count, rq.resetErd);
    log.title(clocktext::SyncTitle);
    log.line(clocktext::ClockStep);
    r.ok = r.clockWritten = writeDS1904Clock(d, image);
    if (r.clockWritten)
        r.count = count;
    appendVerdict(log, r.ok);
    log.finalLine(r.ok ? logtext::Succeeded : logtext::EndedWithError);
    return r;
}

} // namespace

uint32_t synchronisationCount(const QDateTime& epoch, const QDateTime& now) {
    const int64_t s = wallClockSeconds(epoch, now);
    // The magnitude of the difference, cut to its low 32 bits, so a negative difference gives the
    // same count as a positive one.
    return uint32_t(uint64_t(s < 0 ? -s : s));
}

std::array<uint8_t, ds1904::ClockImageSize> clockImage(uint32_t count, bool resetErd) {
    std::array<uint8_t, ds1904::ClockImageSize> image{};
    // With the reset request the byte is 0x0C | 0x10 = 0x1C; without it, 0x0C.
    image[ds1904::Control] =
        uint8_t(ds1904::OscillatorEnable | (resetErd ? ds1904::ResetRequest : 0));
    putLe32(&image[ds1904::Seconds], count);
    return image;
}

std::array<uint8_t, ds1994::RegisterImageSize> registerImage(uint32_t count, int touchCount,
                                                             bool resetErd) {
    std::array<uint8_t, ds1994::RegisterImageSize> image{};
    image[ds1994::Status] = StatusValue;
    image[ds1994::Control] = ControlValue;
    image[ds1994::Fraction] = 0;
    putLe32(&image[ds1994::Seconds], count);
    image[ds1994::TouchCounter] = uint8_t(touchCount);
    // Low byte first: 300 gives 0x2C, then 0x01.
    image[ds1994::TouchCounter + 1] = uint8_t(touchCount >> 8);
    image[ds1994::Marker] = ds1994::MarkerValue;
    // The reset byte is 0x02 when a reset is asked for and 0x01 otherwise, never 0.
    image[ds1994::ResetRequest] = resetErd ? ResetRequested : NoReset;
    return image;
}

ClockSyncResult synchroniseClock(const Device& d, store::OperationContext& c,
                                 const ClockSyncRequest& rq) {
    if (!rq.withMemory)
        return synchroniseClockOnly(d, c, rq);
    OperationLog& log = c.log;
    Progress& progress = c.progress;
    const bool storeOpen = c.store.mainOpen();

    ClockSyncResult r;
    int n = rq.touchCount;
    const bool search = rq.autoFindErd && n != 0 && storeOpen;
    // Without an open store the numbers in the memory cannot be kept, so it is not cleared.
    const bool clear = rq.autoClear && n != 0 && (storeOpen || !rq.autoFindErd);
    // One step per page read, per write of the clearing, and the register page.
    const int clearSteps = clear ? ClearingWrites : 0;
    // n 20 with both options on and the store open gives 3 pages + 17 writes + 1 = 21 steps; n 0
    // gives only the register step.
    const int maximum = (search ? recordPagesToRead(n) : 0) + clearSteps + 1;
    progress.start(clocktext::SyncTitle, QString(), maximum);
    log.title(clocktext::SyncTitle);
    log.line(clocktext::SearchStep);

    bool ok = true;       // every step so far done: the run goes on
    bool faulted = false; // a step failed that does not stop the run
    // Whether every number found is in the register: only then may the clearing erase them.
    bool numbersKept = true;
    if (!rq.autoFindErd) {
        log.append(logtext::OptionOff, LogColour::Default);
    } else if (!storeOpen) {
        log.append(clocktext::StoreClosed, LogColour::Red);
        faulted = true;
        // Records that could not be stored count as kept only when there are none, so the clearing
        // spares them.
        numbersKept = n == 0;
    } else if (n == 0) {
        log.append(clocktext::NoRecords, LogColour::Default);
    } else {
        progress.setStep(clocktext::SearchPhase);
        const ErdSearchResult found = findErdNumbers(d, c, n);
        // An unreadable page stops the run. Numbers missing from the register only mark a fault
        // and forbid the clearing.
        ok = found.read;
        numbersKept = found.counts.errors == 0;
        faulted = !numbersKept;
    }

    if (ok) {
        log.line(clocktext::ClearingStep);
        if (!rq.autoClear) {
            log.append(logtext::OptionOff, LogColour::Default);
        } else if (n == 0) {
            log.append(clocktext::NoRecords, LogColour::Default);
        } else if (!numbersKept) {
            log.append(clocktext::ClearingKept, LogColour::Red);
            if (clear) // the wait window counted the pages that are not written now
                progress.setMaximum(maximum - clearSteps);
        } else {
            progress.setStep(clocktext::ClearPhase);
            ok = clearRecords(d, progress);
            appendVerdict(log, ok);
            if (ok) {
                // The register page is then written with counter 0, matching the emptied memory.
                n = 0;
                r.cleared = true;
            }
        }
    }

    if (ok) {
        log.line(clocktext::RegisterStep);
        progress.setStep(clocktext::RegisterPhase);
        progress.advance();
        // Taken here, after the possibly slow search and clearing, so the time written is current.
        const uint32_t count = synchronisationCount(c.epoch, c.now());
        const auto image = registerImage(count, n, rq.resetErd);
        ok = r.clockWritten = writePage(d, ds1994::RegisterTA1, ds1994::RegisterTA2, image);
        if (r.clockWritten)
            r.count = count;
        appendVerdict(log, ok);
    }

    progress.finish();
    if (!ok)
        log.finalLine(logtext::Interrupted);
    else
        log.finalLine(faulted ? logtext::EndedWithError : logtext::Succeeded);
    r.ok = ok && !faulted;
    // 0 after a clearing, otherwise the count given.
    r.touchCount = n;
    return r;
}

} // namespace kordan::devices
