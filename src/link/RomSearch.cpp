/*
 * Turns bus-reset outcomes and Search ROM passes into the integer results that the adapter library
 * returns. It also steers the next pass: searchVerdict stores the found ROM and the new last
 * discrepancy, and searchDirection reads them to choose the branch at each conflict.
 */
#include "link/RomSearch.h"

#include "link/ErrorCodes.h"

namespace kordan::link {

int16_t touchResetResult(BusReset reset) {
    switch (reset) {
    case BusReset::Presence:
        return 1;
    case BusReset::AlarmPresence:
        return 2;
    case BusReset::Short:
        return 3;
    case BusReset::NoPresence:
        break;
    }
    return 0;
}

std::optional<int16_t> searchStartVerdict(BusReset reset) {
    switch (reset) {
    case BusReset::NoPresence:
        return int16_t(0);
    case BusReset::Short:
        return errc::LineShorted;
    case BusReset::Presence:
    case BusReset::AlarmPresence:
        break;
    }
    return std::nullopt;
}

bool searchDirection(const SearchState& state, int n) {
    const int bit = n + 1; // lastDiscrepancy counts from 1
    // Example: with lastDiscrepancy 5, n=2 repeats the previous ROM's bit, n=4 takes 1, and n=6
    // takes 0.
    if (bit < state.lastDiscrepancy)
        return ((state.rom[size_t(n / 8)] >> (n % 8)) & 1) != 0;
    return bit == state.lastDiscrepancy;
}

int16_t searchVerdict(const SearchPass& pass, SearchState& state) {
    if (pass.silentFrom == 0) {
        // When nobody answered, the state goes back to its default, so the next search starts from
        // scratch.
        state = {};
        return 0;
    }
    if (pass.silentFrom > 0) {
        state.found = false;
        return errc::SearchFailed;
    }
    int lastZero = 0; // the last conflict where the 0 branch was taken, counted from 1
    // Example: with conflicts at bits 3 and 10, taking 0 at bit 3 and 1 at bit 10 gives lastZero =
    // 4, so the next pass takes 1 at bit 3.
    for (int n = 0; n < 64; ++n) {
        const bool taken = ((pass.rom[size_t(n / 8)] >> (n % 8)) & 1) != 0;
        if ((pass.conflicts >> n) & 1 && !taken)
            lastZero = n + 1;
    }
    state.rom = pass.rom;
    state.lastDiscrepancy = lastZero;
    // With no 0 branch left to revisit, this device is the last one.
    state.lastDevice = lastZero == 0;
    state.found = true;
    return 1;
}

} // namespace kordan::link
