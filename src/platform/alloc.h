// The core's one allocation helper.
//
// Every buffer the core allocates comes from Alloc and goes back through Free,
// so that tests can make any chosen allocation fail (AllocFailAfter) and check
// that the code under test copes. Alloc never throws: it returns nullptr when
// memory runs out or when a failure was scripted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tav {

// Returns a block of `size` bytes (at least one byte is reserved for size 0),
// or nullptr. The caller owns the block and releases it with Free.
void* Alloc(size_t size);

// Releases a block from Alloc; nullptr is ignored.
void Free(void* block);

// Typed convenience: room for `count` elements of T, uninitialised.
template <typename T>
T* AllocArray(size_t count) {
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    return static_cast<T*>(Alloc(count * sizeof(T)));
}

// Test hook: the allocation after the next `n` successful ones fails, and
// every later one succeeds again. AllocFailAfter(0) fails the very next one;
// a negative n switches failures off.
void AllocFailAfter(int32_t n);

// Test hook: every allocation from now on fails until AllocFailAfter(-1).
void AllocFailAlways();

// Number of allocations that have failed so far, scripted or real. A caller
// whose callee reports only "could not" (a lesson not loaded, say) compares
// it before and after to tell running out of memory from the rest; a test
// tells whether the failure it scripted was reached.
int64_t AllocFailures();

// Number of blocks handed out by Alloc and not yet released by Free.
// Tests use it to prove that a failed operation left nothing allocated.
int64_t AllocLiveBlocks();

struct FreeDeleter {
    void operator()(void* block) const { Free(block); }
};

// A block from Alloc with its single owner spelled out in the type.
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

}  // namespace tav
