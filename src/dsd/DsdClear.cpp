/*
 * Clears the DSD's service area so that an interruption at any point leaves page 0 in a state that
 * can be recognised afterwards. clearDsd writes page 0 first with its block count zeroed, then
 * zeroes pages 1 to 3, and last writes the cleared image. clearingUnfinished recognises page 0 as
 * left by the first phase. clearCommand runs clearDsd and maps its outcome to log lines.
 */
#include "dsd/DsdClear.h"

#include "app/OperationLog.h"
#include "app/Progress.h"
#include "dsd/DsdMemory.h"
#include "dsd/DsdTexts.h"
#include "store/OperationContext.h"

namespace kordan::dsd {

Clearing clearDsd(DsdMemory& memory, Progress& progress, const Page* page0) {
    Page first{};
    if (page0)
        first = *page0;
    else if (!memory.readPage(0, first))
        return Clearing::NotStarted;
    // The entries stay as they are, so a stop after this write leaves a count of 0 with
    // descriptors still set, which is the state clearingUnfinished tests for.
    first[BlockCountOffset] = 0;
    const bool started = memory.writePage(0, first);
    progress.advance();
    if (!started)
        return Clearing::NotStarted;

    const Page zeros{};
    // With ServicePages 4 this writes pages 1, 2 and 3; a failure here leaves page 0 showing the
    // unfinished state.
    for (int p = 1; p < ServicePages; ++p) {
        const bool written = memory.writePage(p, zeros);
        progress.advance();
        if (!written)
            return Clearing::Unfinished;
    }
    Page cleared{};
    // Byte 0 is the low ERD byte of entry 0, so the cleared page decodes as ERD 0x33 with
    // descriptor 0, and clearingUnfinished returns false for it.
    cleared[0] = ClearedMarker;
    const bool done = memory.writePage(0, cleared);
    progress.advance();
    return done ? Clearing::Done : Clearing::Unfinished;
}

bool clearingUnfinished(std::span<const uint8_t, PageSize> page0) {
    if (page0[BlockCountOffset] != 0)
        return false;
    for (int i = 0; i < EntriesPerPage; ++i) {
        const Entry e = decodeEntry(page0.subspan(size_t(EntrySize * i)).first<EntrySize>());
        // An entry whose ERD is 0 or 0x555555 counts as empty, even when its descriptor is
        // nonzero.
        if (!e.empty() && e.descriptor != 0)
            return true;
    }
    return false;
}

Clearing clearCommand(DsdMemory& memory, store::OperationContext& context) {
    OperationLog& log = context.log;
    log.title(text::Clearing);
    log.line(text::ClearingMemoryLine);
    // No page is passed, so clearDsd reads page 0 from the DSD itself.
    const Clearing c = clearDsd(memory, context.progress);
    switch (c) {
    case Clearing::Done:
        log.append(logtext::Done, LogColour::Blue);
        log.finalLine(logtext::Succeeded);
        break;
    case Clearing::NotStarted:
        log.append(logtext::Failed, LogColour::Red);
        log.finalLine(logtext::EndedWithError);
        break;
    case Clearing::Unfinished:
        log.append(text::ClearingUnfinished, LogColour::Red);
        log.errorLine(text::FinishClearing);
        log.finalLine(logtext::EndedWithError);
        break;
    }
    return c;
}

} // namespace kordan::dsd
