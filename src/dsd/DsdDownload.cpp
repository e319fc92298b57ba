#include "dsd/DsdDownload.h"

#include "app/OperationLog.h"
#include "app/Progress.h"
#include "dsd/BlockScan.h"
#include "dsd/DsdClear.h"
#include "dsd/DsdImageFile.h"
#include "dsd/DsdMemory.h"
#include "dsd/DsdTexts.h"
#include "store/EventInsert.h"
#include "store/OperationContext.h"
#include "store/Register.h"
#include "store/RegisterUpdate.h"
#include "store/StoreFailure.h"

#include <algorithm>

namespace kordan::dsd {

namespace {

constexpr int ProgressPages = 256;
constexpr int DataProgressStart = 4; // the data pages fit the rest of the 256

// The pages of one download, kept as they were read (pages not read stay 0xFF).
class Reader {
public:
    Reader(DsdMemory& memory, Progress& progress) : memory_(memory), progress_(progress) {
        image_.fill(0xFF);
    }

    // Reads a page and advances the progress, read or not; false once any read failed.
    bool read(int page, Page& out) {
        ok_ = ok_ && memory_.readPage(page, out);
        if (ok_)
            std::copy(out.begin(), out.end(), image_.begin() + PageSize * page);
        progress_.advance();
        return ok_;
    }
    bool ok() const { return ok_; }
    const MemoryImage& image() const { return image_; }

private:
    DsdMemory& memory_;
    Progress& progress_;
    MemoryImage image_;
    bool ok_ = true;
};

LogColour colourOf(bool failed) {
    return failed ? LogColour::Red : LogColour::Blue;
}

// A red line with the cause of a store failure.
void storeFailureLine(store::OperationContext& c, const QString& cause) {
    c.log.errorLine(u'\t' + logtext::StoreFailed + cause);
}

// Runs the register update and appends its counts, and the store's cause of its errors;
// true when it had no error.
bool updateRegister(store::OperationContext& c, store::RegisterKind kind,
                    const QStringList& candidates, bool on, int& dbResult) {
    if (!on) {
        c.log.append(logtext::OptionOff, LogColour::Default);
        return true;
    }
    const store::RegisterUpdateResult r = store::updateRegister(c, kind, candidates);
    if (r.added + r.errors > 0)
        dbResult = r.lastResult;
    c.log.append(text::counts(r.found, r.added, r.errors), colourOf(r.errors > 0));
    if (!r.error.isEmpty())
        storeFailureLine(c, r.error);
    return r.errors == 0;
}

// Stores the blocks, one transaction each. A block the store refuses is left out and the
// next one is tried, unless the store as a whole failed (locked, full, not writable): then
// the rest would only fail the same way, after waiting for the lock each time.
void saveBlocks(store::OperationContext& c, const QDateTime& now, std::vector<CEventsOfERD>& blocks,
                DownloadResult& r) {
    c.progress.setStep(text::Saving);
    c.progress.setPosition(0); // before the maximum, which may be below the reading's position
    c.progress.setMaximum(std::max(1, r.eventsRead));
    store::EventInsert insert(*c.store.db);
    QStringList causes;
    bool undated = false;
    for (const CEventsOfERD& block : blocks) {
        const BlockSaved saved = saveBlock(insert, block, c.epoch, now);
        r.dbResult = saved.result;
        if (!saved.committed) {
            const QString cause = store::failureCause(saved.result, saved.error);
            if (!causes.contains(cause))
                causes.push_back(cause);
            if (store::isStoreWide(saved.result))
                break;
            continue;
        }
        undated = undated || saved.undated > 0;
        r.eventsSaved += saved.saved;
        r.period.widen(saved.period);
        c.progress.advance(int(block.Events.size()));
    }
    c.log.append(QString::number(r.eventsSaved), colourOf(!causes.isEmpty() || undated));
    for (const QString& cause : causes)
        storeFailureLine(c, cause);
}

// After a faultless download every event is stored, whatever becomes of the clearing.
void reportClearing(store::OperationContext& c, Clearing clearing, DownloadResult& r) {
    r.cleared = clearing == Clearing::Done;
    switch (clearing) {
    case Clearing::Done:
        c.log.append(logtext::Done, LogColour::Blue);
        c.log.finalLine(logtext::Succeeded);
        break;
    case Clearing::NotStarted:
        c.log.append(logtext::Failed, LogColour::Red);
        c.log.errorLine(text::AllEventsStored + text::NotCleared);
        c.log.finalLine(text::StoredNotCleared);
        break;
    case Clearing::Unfinished:
        c.log.append(text::ClearingUnfinished, LogColour::Red);
        c.log.errorLine(text::AllEventsStored + text::FinishClearing);
        c.log.finalLine(text::StoredClearingUnfinished);
        break;
    }
}

} // namespace

DownloadResult downloadEvents(DsdMemory& memory, store::OperationContext& c,
                              const DownloadOptions& o, const ImageTarget& target) {
    DownloadResult r;
    const QDateTime now = c.now();
    c.progress.start(text::ReadingCaption, text::ReadingService, ProgressPages);
    c.log.title(text::Download);

    Reader reader(memory, c.progress);
    Page page{};
    if (reader.read(0, page))
        r.blockCount = blockCount(page);

    // The block table: pages 0 to N / 5.
    BlockTableScan table(r.blockCount, o.findErds);
    if (reader.ok() && r.blockCount != 0)
        memory.expect(0, std::min(lastTablePage(r.blockCount), FirstDataPage - 1));
    for (int p = 0; reader.ok() && r.blockCount != 0 && p <= lastTablePage(r.blockCount); ++p)
        if (reader.read(p, page))
            table.addPage(page);

    if (reader.ok()) {
        c.progress.setStep(text::ReadingData);
        c.progress.setPosition(DataProgressStart);
    }

    // The data area, up to the end of the last block.
    std::vector<CEventsOfERD>& blocks = table.blocks();
    DataScan data(blocks, o.findMarks);
    if (reader.ok())
        memory.expect(FirstDataPage, (table.end() - 1) / PageSize);
    for (int p = FirstDataPage; reader.ok() && PageSize * p < table.end() && p < PageCount; ++p)
        if (reader.read(p, page))
            data.addPage(p, page);

    if (!reader.ok()) {
        c.log.errorLine(text::ReadError);
        c.log.finalLine(logtext::Interrupted);
        return r;
    }
    r.readOk = true;
    r.blocksRead = int(blocks.size());
    r.eventsRead = data.eventsRead();

    // The image is kept before anything goes into the store, new ERD numbers included.
    const ImageFileResult image = saveImage(target.folder, now, target.rom, reader.image());
    c.log.line(text::FindErdsLine);
    c.progress.setStep(text::FindErdsStep);
    const bool erdsOk =
        updateRegister(c, store::RegisterKind::Erd, table.erdCandidates(), o.findErds, r.dbResult);
    c.log.line(text::LoadingData);
    if (image.ok) {
        r.imagePath = image.path;
    } else {
        c.log.line(text::ImageNotSaved);
        c.log.append(image.error, LogColour::Red);
    }

    const bool countHeld = tableHolds(r.blockCount);
    c.log.line(text::BlocksInDsd);
    c.log.append(QString::number(r.blockCount), colourOf(!countHeld));
    if (!countHeld)
        c.log.errorLine(QLatin1Char('\t') + text::CountTooLarge);
    c.log.line(text::BlocksRead);
    c.log.append(QString::number(r.blocksRead), colourOf(r.blocksRead != r.blockCount));
    c.log.line(text::EventsRead);
    c.log.append(QString::number(r.eventsRead), LogColour::Blue);
    c.log.line(text::EventsSaved);
    if (!blocks.empty())
        saveBlocks(c, now, blocks, r);
    else
        c.log.append(QStringLiteral("0"), LogColour::Blue);

    if (r.period.start) {
        c.log.line(text::PeriodStart + r.period.start->toString(QStringLiteral("dd.MM.yyyy")));
        c.log.line(text::PeriodEnd + r.period.end->toString(QStringLiteral("dd.MM.yyyy")));
    }

    c.log.line(text::FindMarksLine);
    c.progress.setStep(text::FindMarksStep);
    const bool marksOk = updateRegister(c, store::RegisterKind::Marks, data.markCandidates(),
                                        o.findMarks, r.dbResult);

    r.faultless = erdsOk && marksOk && countHeld && r.blocksRead == r.blockCount &&
                  r.eventsSaved == r.eventsRead && image.ok;
    c.log.line(text::ClearingLine);
    if (!o.autoClear) {
        c.log.append(logtext::OptionOff, LogColour::Default);
        c.log.finalLine(r.faultless ? logtext::Succeeded : logtext::EndedWithError);
        return r;
    }
    c.progress.setStep(text::ClearingStep);
    c.progress.setPosition(0);
    c.progress.setMaximum(ClearingSteps);
    if (!r.faultless) {
        c.log.append(text::ClearingCancelled, LogColour::Red);
        c.log.finalLine(logtext::EndedWithError);
        return r;
    }
    Page page0{};
    std::copy_n(reader.image().begin(), PageSize, page0.begin());
    reportClearing(c, clearDsd(memory, c.progress, &page0), r);
    return r;
}

} // namespace kordan::dsd
