#pragma once

// What the DSD benchmarks share: DSD memory images (and the log that keeps nothing).
#include "app/OperationLog.h"
#include "dsd/DsdLayout.h"

#include <cstdint>
#include <vector>

namespace kordan::bench {

using kordan::NoLog;

// Blocks of one ERD each, back to back from the data area on, events a minute apart.
inline std::vector<uint8_t> dsdImage(int blocks, int wordsPerBlock) {
    std::vector<uint8_t> m(size_t(dsd::MemorySize), 0);
    auto put = [&m](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            m[size_t(at + i)] = uint8_t(v >> (8 * i));
    };
    int a = dsd::DataStart;
    for (int k = 0; k < blocks; ++k) {
        const int start = a;
        for (int e = 0; e < wordsPerBlock; ++e, a += 4)
            put(a, uint32_t(536000000 + 60 * (k * wordsPerBlock + e)) << 3 | 1u, 4);
        put(dsd::entryAddress(k), uint32_t(0xA100 + k), 3);
        put(dsd::entryAddress(k) + 3, dsd::encodeDescriptor(start, a), 3);
    }
    m[dsd::BlockCountOffset] = uint8_t(blocks);
    return m;
}

} // namespace kordan::bench
