/*
 * Arms a single-shot timer for the time ReaderSim still needs to settle a pending swap, rounded up
 * to whole milliseconds; when it fires, check emits settled or arms it again.
 */
#include "sim/app/SwapTimer.h"

#include "sim/app/ReaderSim.h"

#include <chrono>

namespace kordan::sim {

SwapTimer::SwapTimer(ReaderSim& reader, QObject* parent) : QObject(parent), reader_(reader) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SwapTimer::check);
}

void SwapTimer::watch() {
    if (reader_.pending().isEmpty())
        return;
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(reader_.untilSettled()));
}

void SwapTimer::check() {
    if (reader_.settle())
        emit settled();
    else
        watch();
}

} // namespace kordan::sim
