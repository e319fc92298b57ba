// The SynchroClock tab's operations: synchronisation, the ERD search in the SynchroClock's
// memory and its clearing. Their logic and their log lines are in the devices core.
#include "devices/ClockSync.h"
#include "store/Database.h"
#include "store/OperationContext.h"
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

// An operation that adds to the ERD register first tries again what the store lacks, as every
// operation that writes the store does; the register update itself refuses while the
// registers are unread.
store::OperationContext clockContext(TFMain& w, bool addsToRegister) {
    if (addsToRegister && w.S.Db && w.S.MainStoreOpen)
        w.retryStore(store::Database::BusyTimeoutMs);
    return w.operationContext(*w.LogClock);
}

} // namespace

void TFMain::BFindERDClick() {
    if (!reader_.library())
        return;
    OperationFrame frame(Tmr, clockControls(*this), *LogClock, *FWait);
    store::OperationContext c = clockContext(*this, true);
    devices::findErdCommand(deviceOf(*this), c, touchCount(S));
    S.DbResult = c.store.lastResult;
    centralWake();
}

void TFMain::BClear1994Click() {
    if (!reader_.library())
        return;
    OperationFrame frame(Tmr, clockControls(*this), *LogClock, *FWait);
    store::OperationContext c = clockContext(*this, false);
    devices::clearCommand(deviceOf(*this), c, touchCount(S));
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
    store::OperationContext c =
        clockContext(*this, rq.withMemory && rq.autoFindErd && rq.touchCount != 0);
    const devices::ClockSyncResult r = devices::synchroniseClock(deviceOf(*this), c, rq);
    S.DbResult = c.store.lastResult;
    S.DeviceBuffer[buf::TouchLow] = uint8_t(r.touchCount);
    S.DeviceBuffer[buf::TouchHigh] = uint8_t(r.touchCount >> 8);
    centralWake();
}

} // namespace kordan
