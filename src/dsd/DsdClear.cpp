#include "dsd/DsdClear.h"

#include "app/Progress.h"
#include "dsd/DsdMemory.h"

namespace kordan::dsd {

bool clearDsd(DsdMemory& memory, Progress& progress) {
    Page page{};
    page[0] = ClearedMarker;
    bool ok = true;
    for (int p = 0; p < ServicePages && ok; ++p) {
        ok = memory.writePage(p, page);
        progress.advance();
        page[0] = 0;
    }
    return ok;
}

} // namespace kordan::dsd
