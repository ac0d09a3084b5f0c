// TextWriter: appends ASCII or UTF-16 text to a caller's bounded buffer,
// always terminated, without allocating: messages built while memory is
// short (or at exit) still get written, cut short if they must be.
#pragma once

#include <cstddef>

namespace tav {

struct TextWriter {
    char16_t* out;
    size_t capacity;
    size_t length = 0;

    void Put(char16_t c) {
        if (length + 1 < capacity)
            out[length++] = c;
        if (capacity > 0)
            out[length] = 0;
    }
    void Ascii(const char* text) {
        for (; *text != 0; ++text)
            Put(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
    // At most `n` units of `text`, stopping at its terminator.
    void Wide(const char16_t* text, size_t n = static_cast<size_t>(-1)) {
        for (size_t i = 0; i < n && text[i] != 0; ++i)
            Put(text[i]);
    }
};

}  // namespace tav
