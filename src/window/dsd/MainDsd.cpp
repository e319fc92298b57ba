// The DSD tab: the download, the two searches and the clearing of the data collection
// device on the reader.
#include "dsd/DsdClear.h"
#include "dsd/DsdDownload.h"
#include "dsd/DsdMemory.h"
#include "dsd/DsdSearch.h"
#include "dsd/DsdTexts.h"
#include "store/OperationContext.h"
#include "window/OperationFrame.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Windows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QRadioButton>
#include <QToolButton>

namespace kordan {

namespace {

// Gives FWait as the progress target when it exists, and otherwise a static NoProgress. Callers
// therefore always receive a live object, and because it is static the reference outlives the
// call.
Progress& waitWindow() {
    static NoProgress none;
    return FWait ? static_cast<Progress&>(*FWait) : none;
}

// The frame of every DSD operation: the buttons stay disabled until the next poll tick, the
// options come back when it ends.
class DsdOperation {
public:
    // w_ is declared before frame_, so it is bound first. The frame takes the four buttons and
    // three options, the DSD log and the wait window.
    explicit DsdOperation(TFMain& w)
        : w_(w), frame_(w.Tmr,
                        {w.BRead1996, w.BFindERDDSD, w.BFindMarks, w.BClear1996, w.CBAutoFindERDDSD,
                         w.CBAutoFindMarks, w.CBAutoClear1996},
                        *w.LogDSD, waitWindow()) {}
    // The body re-enables the three options before frame_ is destroyed, because members are
    // destroyed only after the destructor body runs.
    ~DsdOperation() {
        for (QCheckBox* c : {w_.CBAutoFindERDDSD, w_.CBAutoFindMarks, w_.CBAutoClear1996})
            c->setEnabled(true);
    }
    DsdOperation(const DsdOperation&) = delete;
    DsdOperation& operator=(const DsdOperation&) = delete;

private:
    TFMain& w_;
    OperationFrame frame_;
};

} // namespace

// The reader's device is dereferenced here, so callers check the library first.
dsd::DeviceDsdMemory TFMain::dsdMemory() {
    return dsd::DeviceDsdMemory(*reader_.device());
}

// The download and the two searches need a library, an open main store with its database, and both
// registers. Clearing the device needs only the library.
bool TFMain::dsdReady() const {
    return reader_.library() != nullptr && S.MainStoreOpen && S.Db && MarksRegister && ErdRegister;
}

void TFMain::BRead1996Click() {
    if (!dsdReady())
        return;
    dsd::DownloadResult r;
    {
        DsdOperation op(*this);
        if (!storeWritable(*LogDSD, dsd::text::Download))
            return;
        dsd::DeviceDsdMemory memory = dsdMemory();
        store::OperationContext c = operationContext(*LogDSD);
        r = dsd::downloadEvents(
            memory, c,
            {CBAutoFindERDDSD->isChecked(), CBAutoFindMarks->isChecked(),
             CBAutoClear1996->isChecked()},
            {S.DeviceRom, QDir(S.ExeDir).filePath(QStringLiteral("dsd-images"))});
        S.DbResult = r.dbResult;
        // The selection first switches to all ERDs and then to the period. The end date is read
        // whenever the start is set, so the download is relied on to fill both together.
        if (r.period.start) {
            RBSelectERDAll->setChecked(true);
            RBSelectERDAllClick();
            DTP1->setDate(r.period.start->date());
            DTP2->setDate(r.period.end->date());
            RBSelectPeriod->setChecked(true);
            RBSelectPeriodClick();
        }
    }
    // The store summary is read from kordan.dbs in the program's directory, after the frame has
    // closed.
    InfoDB(QDir(S.ExeDir).filePath(QStringLiteral("kordan.dbs")));
    centralWake();
}

void TFMain::BClear1996Click() {
    if (reader_.library() == nullptr)
        return;
    DsdOperation op(*this);
    // Clearing fills the wait window with its own caption, step text and number of steps.
    waitWindow().start(dsd::text::ClearingCaption, dsd::text::ClearingDsdStep, dsd::ClearingSteps);
    dsd::DeviceDsdMemory memory = dsdMemory();
    store::OperationContext c = operationContext(*LogDSD);
    dsd::clearCommand(memory, c);
}

// Here centralWake runs while the frame is still open, because op lives until the end of the
// handler. This differs from the download.
void TFMain::BFindERDDSDClick() {
    if (!dsdReady())
        return;
    DsdOperation op(*this);
    if (!storeWritable(*LogDSD, dsd::text::ErdSearch))
        return;
    dsd::DeviceDsdMemory memory = dsdMemory();
    store::OperationContext c = operationContext(*LogDSD);
    dsd::findErds(memory, c);
    centralWake();
}

// The same order as the ERD search: the store check, then the search, then centralWake, all inside
// the frame.
void TFMain::BFindMarksClick() {
    if (!dsdReady())
        return;
    DsdOperation op(*this);
    if (!storeWritable(*LogDSD, dsd::text::MarkSearch))
        return;
    dsd::DeviceDsdMemory memory = dsdMemory();
    store::OperationContext c = operationContext(*LogDSD);
    dsd::findMarks(memory, c);
    centralWake();
}

// The connections are made separately from buildDsdPage, so the handlers are wired only when this
// method is called.
void TFMain::connectDsdPage() {
    connect(BRead1996, &QToolButton::clicked, this, &TFMain::BRead1996Click);
    connect(BFindERDDSD, &QToolButton::clicked, this, &TFMain::BFindERDDSDClick);
    connect(BFindMarks, &QToolButton::clicked, this, &TFMain::BFindMarksClick);
    connect(BClear1996, &QToolButton::clicked, this, &TFMain::BClear1996Click);
}

} // namespace kordan
