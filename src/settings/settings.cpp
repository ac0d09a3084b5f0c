#include "settings/settings.h"

#include "platform/alloc.h"
#include "platform/platform.h"

namespace tav {

const char16_t kSettingsKey[] = u"Software\\Kestrovan\\Tavrelon";
const char16_t kSwitchesKey[] = u"software\\Quendrel";

namespace {

size_t Length16(const char16_t* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

void Report(int32_t* status, int32_t what) {
    if (status != nullptr)
        *status = what;
}

// Fetches a value of any type into a new buffer from Alloc, with `extra`
// zero bytes after it. nullptr when missing, unreadable or out of memory
// (*status tells which).
uint8_t* FetchValue(const char16_t* keyPath, const char16_t* name, uint32_t extra, uint32_t* size,
                    int32_t* status) {
    Report(status, kSettingMissing);
    Registry* registry = gPlatform.registry;
    if (registry == nullptr)
        return nullptr;
    uint32_t needed = 0;
    if (registry->QueryValue(keyPath, name, nullptr, nullptr, &needed) != kRegistryOk ||
        needed > UINT32_MAX - extra)
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(Alloc(needed + extra));
    if (buffer == nullptr) {
        Report(status, kNoMemory);
        return nullptr;
    }
    uint32_t got = needed;
    // The value may have changed between the two queries; then it is unreadable.
    if (registry->QueryValue(keyPath, name, nullptr, buffer, &got) != kRegistryOk) {
        Free(buffer);
        return nullptr;
    }
    for (uint32_t i = 0; i < extra; ++i)
        buffer[got + i] = 0;
    *size = got;
    Report(status, kOk);
    return buffer;
}

bool Store(const char16_t* name, uint32_t type, const uint8_t* bytes, uint32_t size) {
    Registry* registry = gPlatform.registry;
    return registry != nullptr &&
           registry->SetValue(kSettingsKey, name, type, bytes, size) == kRegistryOk;
}

// Strings the program itself stores (a face name, the program path) fit
// here, so saving the settings needs no memory it might not get.
constexpr size_t kShortStringUnits = kProgramPathCapacity + 1;

// Stores `length` UTF-16 units and a terminator, little-endian.
bool StoreString(const char16_t* name, const char16_t* text, size_t length) {
    if (length >= UINT32_MAX / 2)
        return false;
    const auto size = static_cast<uint32_t>((length + 1) * 2);
    uint8_t local[kShortStringUnits * 2];
    Owned<uint8_t> allocated;
    uint8_t* bytes = local;
    if (length + 1 > kShortStringUnits) {
        allocated.reset(static_cast<uint8_t*>(Alloc(size)));
        if (allocated == nullptr)
            return false;
        bytes = allocated.get();
    }
    for (size_t i = 0; i <= length; ++i) {
        const char16_t unit = i < length ? text[i] : 0;
        bytes[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return Store(name, kRegSz, bytes, size);
}

size_t ProgramPath(char16_t* buffer, size_t capacity) {
    if (gPlatform.shell != nullptr)
        return gPlatform.shell->ProgramPath(buffer, capacity);
    return SystemProgramPath(buffer, capacity);
}

}  // namespace

void ReadSwitches(Switches* out) {
    out->ignoreActivate = ReadSettingFromKey(kSwitchesKey, u"IgnoreActivate", 0);
    out->fullScreen = ReadSettingFromKey(kSwitchesKey, u"FullScreen", 0);
    out->allowSipInHebrewSearch = ReadSettingFromKey(kSwitchesKey, u"AllowSipInHebrewSearch", 1);
    out->menuBarOnBottom = ReadSettingFromKey(kSwitchesKey, u"MenuBarOnBottom", 0);
    out->surroundingGutter = ReadSettingFromKey(kSwitchesKey, u"SurroundingGutter", 0);
}

int32_t ReadSettingFromKey(const char16_t* keyPath, const char16_t* name, int32_t def,
                           int32_t* status) {
    Report(status, kSettingMissing);
    Registry* registry = gPlatform.registry;
    if (registry == nullptr)
        return def;
    uint32_t type = 0;
    uint32_t size = 0;
    if (registry->QueryValue(keyPath, name, &type, nullptr, &size) != kRegistryOk)
        return def;
    if (type == kRegDword) {
        // A number of any other size is damaged: better the default than
        // bytes that were never stored.
        uint8_t b[4] = {};
        uint32_t got = sizeof b;
        if (size != 4 || registry->QueryValue(keyPath, name, nullptr, b, &got) != kRegistryOk ||
            got != 4)
            return def;
        Report(status, kOk);
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 |
                                    static_cast<uint32_t>(b[3]) << 24);
    }
    uint32_t got = 0;
    Owned<uint8_t> bytes(FetchValue(keyPath, name, 2, &got, status));
    if (bytes == nullptr)
        return def;
    // Unsigned arithmetic: the same wrap as 32-bit two's complement, without
    // the undefined behaviour of signed overflow.
    uint32_t value = 0;
    for (uint32_t i = 0; i + 1 < got + 2; i += 2) {
        const uint32_t unit = bytes.get()[i] | bytes.get()[i + 1] << 8;
        if (unit == 0)
            break;
        value = value * 10 + (unit - 48);
    }
    return static_cast<int32_t>(value);
}

int32_t ReadSetting(const char16_t* name, int32_t def, int32_t* status) {
    return ReadSettingFromKey(kSettingsKey, name, def, status);
}

char16_t* ReadSettingString(const char16_t* name, int32_t* status) {
    uint32_t got = 0;
    // Two zero bytes after the value end the string even when the stored
    // value lacks its terminator (or has an odd byte count).
    uint8_t* bytes = FetchValue(kSettingsKey, name, 3, &got, status);
    if (bytes == nullptr)
        return nullptr;
    // Reuse the block: convert in place from little-endian bytes.
    auto* text = static_cast<char16_t*>(static_cast<void*>(bytes));
    const uint32_t units = (got + 1) / 2 + 1;
    for (uint32_t i = 0; i < units; ++i) {
        const uint8_t lo = bytes[2 * i];
        const uint8_t hi = bytes[2 * i + 1];
        text[i] = static_cast<char16_t>(lo | hi << 8);
    }
    return text;
}

uint8_t* ReadSettingBinary(const char16_t* name, uint32_t* size, int32_t* status) {
    uint32_t got = 0;
    uint8_t* bytes = FetchValue(kSettingsKey, name, 0, &got, status);
    if (bytes != nullptr && size != nullptr)
        *size = got;
    return bytes;
}

void ReadSettingByteString(const char16_t* name, uint8_t* buffer, uint32_t capacity,
                           int32_t* status) {
    Report(status, kSettingMissing);
    if (capacity == 0)
        return;
    uint32_t size = 0;
    Owned<uint8_t> bytes(ReadSettingBinary(name, &size, status));
    if (bytes == nullptr || size == 0 || bytes.get()[0] == 0)
        return;
    uint32_t n = 0;
    while (n < size && n < capacity - 1 && bytes.get()[n] != 0) {
        buffer[n] = bytes.get()[n];
        ++n;
    }
    buffer[n] = 0;
}

bool WriteSettingDword(const char16_t* name, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Store(name, kRegDword, bytes, 4);
}

bool WriteSettingString(const char16_t* name, const char16_t* text) {
    return StoreString(name, text, Length16(text, UINT32_MAX / 2));
}

bool WriteSettingByteString(const char16_t* name, const uint8_t* text) {
    uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return Store(name, kRegBinary, text, length + 1);
}

bool WriteSettingBinary(const char16_t* name, const void* bytes, uint32_t size) {
    return Store(name, kRegBinary, static_cast<const uint8_t*>(bytes), size);
}

bool WriteProgramPath() {
    char16_t path[kProgramPathCapacity] = {};
    if (ProgramPath(path, kProgramPathCapacity) == 0 || path[0] == 0)
        return false;
    return WriteSettingString(u"Program Path", path);
}

}  // namespace tav
