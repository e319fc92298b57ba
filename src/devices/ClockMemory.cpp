/*
 * Reads and clears the ERD records in the clock's memory. findErdNumbers reads the needed record
 * pages, gathers the slot numbers into one list without repeats and hands them to the ERD register
 * update. clearRecords zeroes the pages and then the touch counter. The two command functions wrap
 * each part in a log title, a step line and a progress window.
 */
#include "devices/ClockMemory.h"

#include "app/OperationLog.h"
#include "app/Progress.h"
#include "devices/ClockRegisters.h"
#include "devices/ClockTexts.h"
#include "store/NumberText.h"
#include "store/OperationContext.h"
#include "store/Register.h"

#include <array>

namespace kordan::devices {

namespace clocktext {
QString searchOutcome(int found, int added, int errors) {
    return QStringLiteral("Найдено %1, добавлено %2, ошибок %3").arg(found).arg(added).arg(errors);
}
} // namespace clocktext

namespace {

// The page's start address, PageSize × page, split into its low byte (ta1Of) and high byte
// (ta2Of), as page reads and writes take it.
uint8_t ta1Of(int page) {
    return uint8_t((PageSize * page) % 256);
}

uint8_t ta2Of(int page) {
    return uint8_t((PageSize * page) / 256);
}

} // namespace

// n 0 gives 1 page, n 17 gives 17/8 + 1 = 3, and n 120 or more gives all 16.
int recordPagesToRead(int n) {
    if (n > 128)
        return RecordPages;
    return std::min(n / SlotsPerPage + 1, RecordPages);
}

void collectErdNumbers(std::span<const uint8_t, PageSize> page, QStringList& candidates) {
    for (int slot = 0; slot < SlotsPerPage; ++slot) {
        const uint8_t* s = &page[size_t(slot * SlotSize)];
        const uint32_t number = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
        if (number == 0)
            continue;
        const QString text = store::erdNumber(number);
        // The list is shared across pages, so a number found in several slots is kept once, at its
        // first place.
        if (!candidates.contains(text))
            candidates.push_back(text);
    }
}

ErdSearchResult findErdNumbers(const Device& d, store::OperationContext& c, int n) {
    OperationLog& log = c.log;
    // Fixed before reading, so the outcome lands on this line even when reading or the register
    // update logs more lines.
    const int line = log.lineCount() - 1;
    const int pages = recordPagesToRead(n);
    ErdSearchResult result;
    QStringList candidates;
    std::array<uint8_t, ReadMemoryFrame> frame{};
    bool read = true;
    // Stops at the first failed page. That page still advances the progress.
    for (int p = 0; p < pages && read; ++p) {
        read = readPage(d, ta1Of(p), ta2Of(p), frame);
        if (read) {
            // The page data starts 12 bytes into the read frame.
            collectErdNumbers(std::span<const uint8_t, PageSize>(&frame[12], PageSize), candidates);
            ++result.pagesRead;
        }
        c.progress.advance();
    }
    if (!read) {
        log.append(clocktext::ReadFailed, LogColour::Red, line);
        return result;
    }
    result.read = true;
    result.counts = store::updateRegister(c, store::RegisterKind::Erd, candidates);
    const auto& counts = result.counts;
    log.append(clocktext::searchOutcome(counts.found, counts.added, counts.errors),
               counts.errors > 0 ? LogColour::Red : LogColour::Blue, line);
    if (!counts.error.isEmpty())
        log.errorLine(logtext::StoreFailed + counts.error);
    return result;
}

bool clearRecords(const Device& d, Progress& progress) {
    const std::array<uint8_t, PageSize> zeros{};
    for (int p = 0; p < RecordPages; ++p) {
        const bool written = writePage(d, ta1Of(p), ta2Of(p), zeros);
        // Advancing before the check counts a failed write too.
        progress.advance();
        if (!written)
            return false;
    }
    // Register page 0x0200 plus TouchCounter 0x12 gives 0x0212; two zero bytes there clear the
    // 16-bit counter.
    const bool written = writePage(d, uint8_t(ds1994::TouchCounter), ds1994::RegisterTA2,
                                   std::span<const uint8_t>(zeros).first(2));
    progress.advance();
    return written;
}

bool findErdCommand(const Device& d, store::OperationContext& c, int n) {
    OperationLog& log = c.log;
    Progress& progress = c.progress;
    log.title(clocktext::SearchTitle);
    log.line(clocktext::SearchCommandStep);
    bool ok = false;
    if (!c.store.mainOpen()) {
        log.append(clocktext::StoreClosed, LogColour::Red);
    } else {
        // The maximum matches the one advance per page in findErdNumbers.
        progress.start(clocktext::SearchTitle, clocktext::SearchPhase, recordPagesToRead(n));
        ok = findErdNumbers(d, c, n).read;
    }
    log.finalLine(ok ? logtext::Succeeded : logtext::EndedWithError);
    progress.finish();
    return ok;
}

bool clearCommand(const Device& d, store::OperationContext& c, int n) {
    OperationLog& log = c.log;
    Progress& progress = c.progress;
    log.title(clocktext::ClearTitle);
    log.line(clocktext::ClearCommandStep);
    // With no records nothing is written and no progress window opens.
    if (n == 0) {
        log.append(clocktext::NoRecords, LogColour::Default);
        log.finalLine(logtext::Succeeded);
        return true;
    }
    progress.start(clocktext::ClearCaption, clocktext::ClearPhase, ClearingWrites);
    const bool ok = clearRecords(d, progress);
    log.append(ok ? logtext::Done : logtext::Failed, ok ? LogColour::Blue : LogColour::Red);
    log.finalLine(ok ? logtext::Succeeded : logtext::EndedWithError);
    progress.finish();
    return ok;
}

} // namespace kordan::devices
