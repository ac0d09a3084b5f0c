// The registry file parser on arbitrary bytes: it must never crash, and
// whatever it accepts it must write back as text that reads again to the
// same text (so a save never turns a good file into a bad one).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/file_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    tav::FileRegistry first;
    if (!first.ReadBytes(bytes, &reason))
        return 0;
    // Setting a value forces the values of its key to be written anew.
    const uint8_t value[4] = {1, 2, 3, 4};
    first.SetValue(u"Software\\Kestrovan\\Tavrelon", u"Flags", tav::kRegDword, value, 4);
    const std::string text = first.Text();
    tav::FileRegistry second;
    if (!second.ReadBytes(text, &reason) || second.Text() != text)
        std::abort();
    uint32_t got = 0;
    uint8_t back[4] = {};
    got = sizeof back;
    if (second.QueryValue(u"software\\kestrovan\\tavrelon", u"FLAGS", nullptr, back, &got) !=
            tav::kRegistryOk ||
        got != 4 || back[3] != 4)
        std::abort();
    return 0;
}
