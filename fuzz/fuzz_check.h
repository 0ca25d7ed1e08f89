#pragma once
// The fuzzers' one way to fail: a property that does not hold is named on standard error,
// with the condition and where it was checked, before the program aborts (which libFuzzer
// and the replay main report as a finding, with the input that led to it).

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, property)                                                            \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s (%s)\n", __FILE__, __LINE__,        \
                         property, #condition);                                                    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
