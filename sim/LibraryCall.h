#pragma once

namespace kordan::sim {

// The seven calls of the adapter library, for counting and forcing them.
enum class LibraryCall { StartSession, EndSession, Setup, TouchReset, First, ReadRom, Block };
constexpr int LibraryCallCount = 7;

} // namespace kordan::sim
