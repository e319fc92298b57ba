#pragma once

namespace kordan {
class Progress;
}

namespace kordan::dsd {

class DsdMemory;

// Overwrites the service area (pages 0 to 3) with the cleared image, page 0 first, and stops
// at the first page that cannot be written; the progress advances by one per page attempted.
// True when all four pages were written.
bool clearDsd(DsdMemory& memory, Progress& progress);

} // namespace kordan::dsd
