#pragma once

#include "link/Reader.h"
#include "poll/PresencePoll.h"

#include <QDateTime>
#include <functional>

namespace kordan::poll {

// One tick of the presence poll on the reader: its link steps, the search for the device
// and the readings of the device on the reader. marks: the register of marks, if there is
// one; now: the PC clock the SynchroClock page compares with. What the link steps showed is
// in the view's link status.
PollView tick(link::Reader& reader, const store::Register* marks,
              const std::function<QDateTime()>& now, HeldLogs held = {});

} // namespace kordan::poll
