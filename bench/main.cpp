// Runs every registered benchmark; each prints its own figures and ratios as counters.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
