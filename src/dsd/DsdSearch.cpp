/*
 * Runs the two read-only searches of the DSD memory. run reads page 0 for the block count, calls
 * the collecting lambda, passes what it collected to the register update and logs the counts. Each
 * lambda calls expect before a read loop so that the memory may stream that range; the loop then
 * reads the same pages one by one, in the same order. A failed page read ends the search with
 * readOk false, before the register is touched.
 */
#include "dsd/DsdSearch.h"

#include "app/OperationLog.h"
#include "app/Progress.h"
#include "dsd/BlockScan.h"
#include "dsd/DsdMemory.h"
#include "dsd/DsdTexts.h"
#include "store/NumberText.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/RegisterUpdate.h"

#include <algorithm>

namespace kordan::dsd {

namespace {

// Scale of the progress window; each page read that calls advance moves it by one.
constexpr int ProgressPages = 256;
// The mark search's progress starts at this position; the ERD search starts at 0.
constexpr int MarkSearchStart = 4;

// The texts are held by reference, not copied, so they must outlive run; the callers pass the
// namespace-level constants of DsdTexts.h.
struct Search {
    const QString& heading;
    const QString& caption;
    const QString& step;
    int progressStart;
};

// The frame of both searches: heading, page 0, collecting, the register update, the report.
template <typename Collect>
SearchResult run(DsdMemory& memory, store::OperationContext& c, store::RegisterKind kind,
                 const Search& s, Collect collect) {
    c.log.title(s.heading);
    c.log.line(text::SearchLine);
    c.progress.start(s.caption, s.step, ProgressPages);
    c.progress.setPosition(s.progressStart);

    SearchResult r;
    Page page0{};
    // Page 0 is read here only for the block count; collect reads it again as its first table
    // page.
    bool ok = memory.readPage(0, page0);
    QStringList candidates;
    // n stays 0 when page 0 failed, and collect then never runs.
    const int n = ok ? blockCount(page0) : 0;
    if (ok)
        ok = collect(n, candidates);
    // A failed read returns readOk false with no register update, no counts and no final line.
    if (!ok) {
        c.log.append(text::SearchReadError, LogColour::Red);
        return r;
    }
    r.readOk = true;
    const store::RegisterUpdateResult u = store::updateRegister(c, kind, candidates);
    r.found = u.found;
    r.added = u.added;
    r.errors = u.errors;
    c.log.append(text::counts(r.found, r.added, r.errors),
                 r.errors > 0 ? LogColour::Red : LogColour::Blue);
    // This is checked after the update, so the numbers found in the table are still registered
    // when the count is too large for it.
    r.countHeld = tableHolds(n);
    if (!u.error.isEmpty())
        c.log.errorLine(logtext::StoreFailed + u.error);
    if (!r.countHeld)
        c.log.errorLine(text::CountTooLarge);
    // Either register errors or an oversized count end the log with an error; a store error text
    // alone does not.
    c.log.finalLine(r.errors > 0 || !r.countHeld ? logtext::EndedWithError : logtext::Succeeded);
    return r;
}

} // namespace

SearchResult findErds(DsdMemory& memory, store::OperationContext& c) {
    const Search s{text::ErdSearch, text::ErdSearchCaption, text::ErdSearchStep, 0};
    return run(memory, c, store::RegisterKind::Erd, s, [&](int n, QStringList& erds) {
        Page page{};
        // The expected range is capped below FirstDataPage, so a stream never runs into the data
        // area.
        memory.expect(0, std::min(lastTablePage(n), FirstDataPage - 1));
        // With n == 0 nothing is read and the candidate list stays empty.
        for (int p = 0; n != 0 && p <= lastTablePage(n); ++p) {
            const bool read = memory.readPage(p, page);
            c.progress.advance();
            if (!read)
                return false;
            for (int i = 0; i < EntriesPerPage; ++i) {
                const Entry e = decodeEntry(
                    std::span<const uint8_t, EntrySize>(&page[size_t(EntrySize * i)], EntrySize));
                // Empty entries are skipped, and addUnique drops repeats; the size check stops at
                // n distinct numbers. Example: n = 2 and entries A, A, B, C give A then B, and C
                // is not taken.
                if (!e.empty() && erds.size() < n)
                    addUnique(erds, store::erdNumber(e.erd));
            }
        }
        return true;
    });
}

SearchResult findMarks(DsdMemory& memory, store::OperationContext& c) {
    const Search s{text::MarkSearch, text::MarkSearchCaption, text::MarkSearchStep,
                   MarkSearchStart};
    return run(memory, c, store::RegisterKind::Marks, s, [&](int n, QStringList& marks) {
        std::vector<Page> table;
        memory.expect(0, std::min(lastTablePage(n), FirstDataPage - 1));
        for (int p = 0; n != 0 && p <= lastTablePage(n); ++p) {
            Page page{};
            if (!memory.readPage(p, page))
                return false;
            table.push_back(page);
        }
        // end is a byte offset. (end - 1) / PageSize is the page that holds its last byte, and the
        // loop reads each data page that starts before end, bounded by PageCount.
        const int end = markScanEnd(table);
        MarkScan scan(end);
        memory.expect(FirstDataPage, (end - 1) / PageSize);
        for (int p = FirstDataPage; n != 0 && PageSize * p < end && p < PageCount; ++p) {
            Page page{};
            const bool read = memory.readPage(p, page);
            // In this search only the data pages move the progress; the table pages do not.
            c.progress.advance();
            if (!read)
                return false;
            scan.addPage(p, page);
        }
        marks = scan.candidates();
        return true;
    });
}

} // namespace kordan::dsd
