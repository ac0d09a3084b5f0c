// The settings store: typed reads and writes of the per-user registry key
// and the machine-behaviour switches. The session (app/session.h) restores
// the program's remembered values through these at start-up and writes them
// at exit.
//
// Everything goes through gPlatform.registry; without one every read gives
// its default (or nothing) and every write fails. The readers never end the
// program: when memory runs out they give the default (or nothing) and say
// so in their optional `status` out-parameter, and the caller decides.
#pragma once

#include <cstdint>

#include "platform/result.h"

namespace tav {

// The program's own key, and the key of switches shared with the
// publisher's other programs (read only, never created).
extern const char16_t kSettingsKey[];
extern const char16_t kSwitchesKey[];

constexpr int32_t kDefaultFontAsciiBase = 1488;

// What a read found, stored in its optional `status` out-parameter: kOk
// (the value was read), kSettingMissing, or kNoMemory (no memory to read
// it: the default).
constexpr int32_t kSettingMissing = 1;  // missing or unreadable: the default
// Units of the program path, terminator included.
constexpr uint32_t kProgramPathCapacity = 260;

// The switches shared with the publisher's other programs, read once at the
// very start of the process; an absent value takes its default.
struct Switches {
    int32_t ignoreActivate;          // "IgnoreActivate", default 0
    int32_t fullScreen;              // "FullScreen", default 0
    int32_t allowSipInHebrewSearch;  // "AllowSipInHebrewSearch", default 1
    int32_t menuBarOnBottom;         // "MenuBarOnBottom", default 0
    int32_t surroundingGutter;       // "SurroundingGutter", default 0, pixels
};

// Reads all five switches into *out (required).
void ReadSwitches(Switches* out);

// A number from value `name` of key `keyPath`, or `def` when the value is
// missing or unreadable. A REG_DWORD is taken as it is; any other type is read
// as a UTF-16 string and turned into a number by value = value * 10 +
// (unit - '0') for each unit up to its terminator or its end, in 32-bit
// arithmetic that wraps, without rejecting any unit: "224" gives 224, "12a"
// gives 169, "" gives 0.
int32_t ReadSettingFromKey(const char16_t* keyPath, const char16_t* name, int32_t def,
                           int32_t* status = nullptr);

// ReadSettingFromKey(kSettingsKey, name, def, status).
int32_t ReadSetting(const char16_t* name, int32_t def, int32_t* status = nullptr);

// The value's bytes as a 0-terminated UTF-16 string, whatever its type; a
// new buffer that the caller releases with Free. nullptr when missing or
// unreadable, or when no memory could be had.
char16_t* ReadSettingString(const char16_t* name, int32_t* status = nullptr);

// A copy of the value's bytes, whatever its type; a new buffer that the
// caller releases with Free. Stores the size in *size (optional) only on
// success; nullptr when missing, unreadable or out of memory.
uint8_t* ReadSettingBinary(const char16_t* name, uint32_t* size, int32_t* status = nullptr);

// Copies a stored 0-terminated byte string into `buffer`: at most
// capacity - 1 bytes, stopping at a 0 byte or the value's end, then a 0.
// Leaves the buffer untouched when the value is missing or starts with 0.
void ReadSettingByteString(const char16_t* name, uint8_t* buffer, uint32_t capacity,
                           int32_t* status = nullptr);

// The writers store into kSettingsKey, creating it when missing, and return
// whether the value was stored. Strings are stored with their terminator.
bool WriteSettingDword(const char16_t* name, uint32_t value);
bool WriteSettingString(const char16_t* name, const char16_t* text);
bool WriteSettingByteString(const char16_t* name, const uint8_t* text);
bool WriteSettingBinary(const char16_t* name, const void* bytes, uint32_t size);

// Stores the program file's full path as "Program Path" (a REG_SZ), when
// the path is known; returns whether it was stored.
bool WriteProgramPath();

}  // namespace tav
