// A fuzz target's own checks: a check that fails aborts, which libFuzzer
// reports as a crash and keeps the input that caused it.
#pragma once

#include <cstdlib>

namespace tav::fuzz {

inline void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace tav::fuzz
