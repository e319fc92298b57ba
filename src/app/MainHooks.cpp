// Start-up and close steps that belong to subsystems not present in this build do nothing.
#include "app/TFMain.h"

namespace kordan {

void TFMain::FindPorts() {}

} // namespace kordan
