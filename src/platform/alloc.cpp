#include "platform/alloc.h"

#include <cstdlib>

namespace tav {
namespace {

// Allocation happens on the one user-interface thread only, so plain
// counters are enough here.
int32_t failCountdown = -1;  // < 0: no scripted failure
bool failAlways = false;
int64_t liveBlocks = 0;
int64_t failures = 0;

}  // namespace

void* Alloc(size_t size) {
    if (failAlways) {
        ++failures;
        return nullptr;
    }
    if (failCountdown == 0) {
        failCountdown = -1;
        ++failures;
        return nullptr;
    }
    if (failCountdown > 0)
        --failCountdown;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr)
        ++liveBlocks;
    else
        ++failures;
    return block;
}

void Free(void* block) {
    if (block == nullptr)
        return;
    --liveBlocks;
    std::free(block);
}

void AllocFailAfter(int32_t n) {
    failAlways = false;
    failCountdown = n < 0 ? -1 : n;
}

void AllocFailAlways() {
    failAlways = true;
}

int64_t AllocLiveBlocks() {
    return liveBlocks;
}

int64_t AllocFailures() {
    return failures;
}

}  // namespace tav
