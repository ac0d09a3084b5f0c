// Registry: the per-user store of settings, a tree of keys holding named,
// typed values (32-bit numbers, UTF-16 strings, bytes).
//
// Key paths are relative to the per-user root ("Software\Kestrovan\Tavrelon"),
// their parts separated by '\'. Key paths and value names are compared
// without regard to the case of ASCII letters. Writing a value creates its key
// when it is missing. Nothing is shared between keys: what a program does not
// know it leaves alone.
#pragma once

#include <cstdint>

namespace tav {

// Value types, with the numbers the stored files use.
constexpr uint32_t kRegSz = 1;      // UTF-16 string with its 0 terminator
constexpr uint32_t kRegBinary = 3;  // bytes
constexpr uint32_t kRegDword = 4;   // 32-bit number, 4 bytes little-endian

// Results.
constexpr int kRegistryOk = 0;
constexpr int kRegistryMissing = 1;   // no such key, or no such value in it
constexpr int kRegistryMoreData = 2;  // the value does not fit the buffer given
constexpr int kRegistryFailed = 3;    // the value or the store could not be written
constexpr int kRegistryReadOnly = 4;  // Flush: a store opened not to write (the user knows why)

class Registry {
  public:
    virtual ~Registry() = default;

    // Looks up value `name` of key `keyPath`.
    // Found, `data` nullptr: stores the type in *type (when given) and the
    // value's byte size in *size; returns kRegistryOk.
    // Found, `data` given: *size is the buffer's capacity in bytes. When the
    // value fits, copies it, stores its size in *size and its type in *type
    // (when given) and returns kRegistryOk; otherwise stores the size needed
    // and returns kRegistryMoreData without copying.
    // Missing: returns kRegistryMissing and stores nothing.
    virtual int QueryValue(const char16_t* keyPath, const char16_t* name, uint32_t* type,
                           uint8_t* data, uint32_t* size) = 0;

    // Stores `size` bytes as value `name` of key `keyPath` with `type`,
    // replacing any value of that name and creating the key when missing.
    virtual int SetValue(const char16_t* keyPath, const char16_t* name, uint32_t type,
                         const uint8_t* data, uint32_t size) = 0;

    // Makes every value set so far durable. A store whose writes are durable
    // at once just returns kRegistryOk; one that never writes (it said why
    // when it was opened) returns kRegistryReadOnly.
    virtual int Flush() = 0;

    // After a Flush that failed: why, as a phrase that names what could not
    // be written, for telling the user; empty when there is nothing to add.
    // Valid until the next call of Flush.
    virtual const char16_t* FlushProblem() const { return u""; }
};

}  // namespace tav
