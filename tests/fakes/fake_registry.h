// An in-memory Registry: values by key and name (ASCII case ignored), a count
// of Flush calls, and writes that can be made to fail.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace tav::test {

// Stands in for the registry: stored values are found again by key and name regardless of ASCII
// letter case, and the public fields let a test preset values, make writes or Flush fail, and
// count how many times Flush was called.
class FakeRegistry final : public Registry {
  public:
    struct Value {
        uint32_t type;
        std::vector<uint8_t> bytes;
        bool operator==(const Value&) const = default;
    };
    // Keys are the folded key path and name, so two spellings that differ only in ASCII case reach
    // one entry, and Put on an existing pair overwrites it.
    std::map<std::pair<std::u16string, std::u16string>, Value> values;  // by folded key, name
    bool failWrites = false;
    bool failFlush = false;  // Flush fails, saying flushProblem
    bool readOnly = false;   // Flush answers kRegistryReadOnly
    std::u16string flushProblem;
    int flushes = 0;

    // Only a to z are raised to upper case; every other character is kept as it is, so u"Run" and
    // u"RUN" fold alike but accented letters do not.
    static std::u16string Fold(const char16_t* s) {
        std::u16string out(s);
        for (char16_t& c : out)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        return out;
    }

    void Put(const char16_t* key, const char16_t* name, uint32_t type, std::vector<uint8_t> bytes) {
        values[{Fold(key), Fold(name)}] = Value{type, std::move(bytes)};
    }
    const Value* Get(const char16_t* key, const char16_t* name) const {
        auto it = values.find({Fold(key), Fold(name)});
        return it == values.end() ? nullptr : &it->second;
    }

    int QueryValue(const char16_t* keyPath, const char16_t* name, uint32_t* type, uint8_t* data,
                   uint32_t* size) override {
        const Value* v = Get(keyPath, name);
        if (v == nullptr)
            return kRegistryMissing;
        const auto needed = static_cast<uint32_t>(v->bytes.size());
        // A call with a null data pointer is a size query and gets kRegistryOk with the size; a
        // buffer that is too small gets kRegistryMoreData with the needed size and no type. For
        // example, a 4-byte value read into *size 2 sets *size to 4.
        if (data != nullptr && *size < needed) {
            *size = needed;
            return kRegistryMoreData;
        }
        if (data != nullptr)
            std::copy(v->bytes.begin(), v->bytes.end(), data);
        if (type != nullptr)
            *type = v->type;
        *size = needed;
        return kRegistryOk;
    }

    int SetValue(const char16_t* keyPath, const char16_t* name, uint32_t type, const uint8_t* data,
                 uint32_t size) override {
        // The failure comes before Put, so a value stored earlier stays unchanged.
        if (failWrites)
            return kRegistryFailed;
        Put(keyPath, name, type, std::vector<uint8_t>(data, data + size));
        return kRegistryOk;
    }

    int Flush() override {
        // Counted before any failure, so failed flushes are counted too; readOnly is checked first
        // and wins over failWrites and failFlush.
        ++flushes;
        if (readOnly)
            return kRegistryReadOnly;
        return failWrites || failFlush ? kRegistryFailed : kRegistryOk;
    }
    // Gives flushProblem whether or not the last Flush failed.
    const char16_t* FlushProblem() const override { return flushProblem.c_str(); }
};

}  // namespace tav::test
