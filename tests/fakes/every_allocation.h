// Runs an operation once for every allocation it makes, with that one
// allocation failing (the first, then the second, ...), until a run
// completes without reaching its failure: the way the most careful storage
// libraries prove that every path out of memory is sound. After each run
// every block must be back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/alloc.h"
#include "search/search_lessons.h"
#include "store/display_text.h"

namespace tav::test {

// One run's scripted failure. The run sets up what the operation needs,
// calls Arm() right before the operation and Disarm() right after it (so
// that only the operation's own allocations are counted), checks the
// result against reached(), and tears down what it set up.
class AllocationFailure {
  public:
    explicit AllocationFailure(int32_t number) : number_(number) {}
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    ~AllocationFailure() { Disarm(); }

    // Which allocation of the operation fails in this run (1-based).
    int32_t number() const { return number_; }

    void Arm() {
        armed_ = true;
        everArmed_ = true;
        before_ = AllocFailures();
        AllocFailAfter(number_ - 1);
    }
    // Ends the scripted failure; returns reached().
    bool Disarm() {
        if (armed_) {
            reached_ = AllocFailures() > before_;
            armed_ = false;
            AllocFailAfter(-1);
        }
        return reached_;
    }
    // Whether the failure happened: false in the last run, where the
    // operation made fewer allocations than number().
    bool reached() const { return armed_ ? AllocFailures() > before_ : reached_; }
    bool everArmed() const { return everArmed_; }

  private:
    int32_t number_;
    int64_t before_ = 0;
    bool armed_ = false;
    bool everArmed_ = false;
    bool reached_ = false;
};

// Calls run(failure) for allocation 1, 2, ... failing until a run completes
// without reaching its failure; returns how many allocations the operation
// made. A run that leaves blocks allocated fails the test, naming the
// allocation; so does a run that never arms its failure. Stops at the first
// run with a failed expectation, so one fault is reported once.
// The conversion buffer and the lessons searches keep decoded are caches
// kept between operations: each run starts and ends without them, so what
// they gain is counted with the run's own blocks.
template <typename Run>
int32_t ForEveryAllocationFailing(Run run, int32_t limit = 100000) {
    for (int32_t n = 1; n <= limit; ++n) {
        ReleaseConversionBuffer(&gConversion);
        ReleaseDecodedLessons();
        const int64_t live = AllocLiveBlocks();
        bool reached = false;
        {
            AllocationFailure failure(n);
            {
                SCOPED_TRACE(::testing::Message() << "with allocation " << n << " failing");
                run(failure);
            }
            reached = failure.Disarm();
            if (!failure.everArmed()) {
                ADD_FAILURE() << "the run never armed its failure";
                return 0;
            }
        }
        ReleaseConversionBuffer(&gConversion);
        ReleaseDecodedLessons();
        EXPECT_EQ(AllocLiveBlocks(), live) << "blocks left with allocation " << n << " failing";
        if (!reached || ::testing::Test::HasFailure())
            return n - 1;
    }
    ADD_FAILURE() << "the operation made more than " << limit << " allocations";
    return limit;
}

}  // namespace tav::test
