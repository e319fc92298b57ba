// The SynchroClock tab's operations: synchronisation, the ERD search in the SynchroClock's
// memory and its clearing. Their logic and their log lines are in the devices core.
#include "devices/ClockSync.h"
#include "store/Register.h"
#include "window/OperationFrame.h"
#include "window/RichTextLog.h"
#include "window/TFMain.h"
#include "window/TFWait.h"
#include "window/Windows.h"

#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

namespace kordan {

namespace {

// The device on the reader; the operations run only with a library.
devices::Device deviceOf(TFMain& w) {
    return *w.reader().device();
}

// N: the touch counter as the poll last read it.
int touchCount(const ProgramState& s) {
    return s.DeviceBuffer[buf::TouchHigh] * 256 + s.DeviceBuffer[buf::TouchLow];
}

QList<QWidget*> clockControls(TFMain& w) {
    return {w.BStartClock,   w.BFindERD,   w.BClear1994,
            w.CBAutoFindERD, w.CBResetERD, w.CBAutoClear1994};
}

devices::ErdRegisterUpdate erdUpdate(TFMain& w) {
    return [&w](const QStringList& candidates) {
        return w.UpdateRegister(store::RegisterKind::Erd, candidates);
    };
}

} // namespace

bool TFMain::FindERD() {
    return reader_.library() && devices::findErdNumbers(deviceOf(*this), touchCount(S),
                                                        erdUpdate(*this), *LogClock, *FWait)
                                    .read;
}

bool TFMain::ClearDS1994() {
    return reader_.library() && devices::clearRecords(deviceOf(*this), *FWait);
}

void TFMain::BFindERDClick() {
    if (!reader_.library())
        return;
    OperationFrame frame(Tmr, clockControls(*this), *LogClock, *FWait);
    devices::findErdCommand(deviceOf(*this), touchCount(S), S.MainStoreOpen, erdUpdate(*this),
                            *LogClock, *FWait);
    centralWake();
}

void TFMain::BClear1994Click() {
    if (!reader_.library())
        return;
    OperationFrame frame(Tmr, clockControls(*this), *LogClock, *FWait);
    devices::clearCommand(deviceOf(*this), touchCount(S), *LogClock, *FWait);
}

void TFMain::BStartClockClick() {
    if (!reader_.library())
        return;
    OperationFrame frame(Tmr, clockControls(*this), *LogClock, *FWait);
    devices::ClockSyncRequest rq;
    rq.withMemory = S.DeviceKind != DeviceClock;
    rq.touchCount = touchCount(S);
    rq.autoFindErd = CBAutoFindERD->isChecked();
    rq.autoClear = CBAutoClear1994->isChecked();
    rq.resetErd = CBResetERD->isChecked();
    rq.storeOpen = S.MainStoreOpen;
    rq.epoch = S.ClockEpoch;
    const devices::ClockSyncResult r = devices::synchroniseClock(
        deviceOf(*this), rq, outside_.now, erdUpdate(*this), *LogClock, *FWait);
    S.DeviceBuffer[buf::TouchLow] = uint8_t(r.touchCount);
    S.DeviceBuffer[buf::TouchHigh] = uint8_t(r.touchCount >> 8);
    centralWake();
}

} // namespace kordan
