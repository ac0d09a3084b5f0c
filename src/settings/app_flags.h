// The application flag word (AppFlags), stored as the setting "Flags": the
// names of the bits the program reads. Bits that no code reads pass through
// unchanged.
#pragma once

#include <cstdint>

namespace tav {

constexpr uint32_t FlagManualLesson = 0x00000004;
constexpr uint32_t FlagScrollBar = 0x000000C0;
constexpr uint32_t FlagReverse = 0x00000800;
constexpr uint32_t KeyPageMode = 0x00700000;
constexpr uint32_t TapPageMode = 0x07000000;
constexpr uint32_t FlagTapVertical = 0x10000000;
constexpr uint32_t FlagTapPaging = 0x80000000;
constexpr uint32_t kDefaultAppFlags = 0xD1140040;
// The two 3-bit page modes are numbers: (flags & mask) >> shift.
constexpr int kKeyPageModeShift = 20;
constexpr int kTapPageModeShift = 24;
// Bits 18 and 30 are set in the default word and read by nobody.

}  // namespace tav
