// The settings store: typed reads and writes of the per-user registry key,
// the machine-behaviour switches, and LoadSettings / SaveSettings, which
// restore AppState's remembered fields at start-up and write them at exit.
//
// Everything goes through gPlatform.registry; without one every read gives
// its default (or nothing) and every write fails. A value that is 0 or empty
// at exit is not written, so what an earlier run stored survives.
#pragma once

#include <cstdint>

namespace tav {

// The program's own key, and the key of switches shared with the
// publisher's other programs (read only, never created).
extern const char16_t kSettingsKey[];
extern const char16_t kSwitchesKey[];

constexpr int32_t kDefaultFontAsciiBase = 1488;
// Units of the program path, terminator included.
constexpr uint32_t kProgramPathCapacity = 260;

// The switches of kSwitchesKey; an absent value takes its default.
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
int32_t ReadSettingFromKey(const char16_t* keyPath, const char16_t* name, int32_t def);

// ReadSettingFromKey(kSettingsKey, name, def).
int32_t ReadSetting(const char16_t* name, int32_t def);

// The value's bytes as a 0-terminated UTF-16 string, whatever its type; a
// new buffer that the caller releases with Free. nullptr when missing or
// unreadable, or when no memory could be had (after AllocOrAbort's message).
char16_t* ReadSettingString(const char16_t* name);

// A copy of the value's bytes, whatever its type; a new buffer that the
// caller releases with Free. Stores the size in *size (optional) only on
// success; nullptr when missing, unreadable or out of memory.
uint8_t* ReadSettingBinary(const char16_t* name, uint32_t* size);

// Copies a stored 0-terminated byte string into `buffer`: at most
// capacity - 1 bytes, stopping at a 0 byte or the value's end, then a 0.
// Leaves the buffer untouched when the value is missing or starts with 0.
void ReadSettingByteString(const char16_t* name, uint8_t* buffer, uint32_t capacity);

// The writers store into kSettingsKey, creating it when missing, and return
// whether the value was stored. Strings are stored with their terminator.
bool WriteSettingDword(const char16_t* name, uint32_t value);
bool WriteSettingString(const char16_t* name, const char16_t* text);
bool WriteSettingByteString(const char16_t* name, const uint8_t* text);
bool WriteSettingBinary(const char16_t* name, const void* bytes, uint32_t size);

// Restores FontSpec, SearchString, LastPosition, AppFlags and Lesson from the
// registry (after AppState has been cleared) and records the program's path.
// Sets gApp.settingsLoaded when done.
void LoadSettings();

// Writes the remembered fields back and makes them durable. Writes nothing
// before LoadSettings has completed: a failure during start-up must not put
// zeros and defaults over what the user had.
void SaveSettings();

}  // namespace tav
