/*
 * Builds the update address from the configured server part, a fixed query start, the
 * query-encoded product path and the version text, and hands it to the desktop shell. The server
 * and version text come from the build as string literals. A static_assert sums the constant parts
 * at compile time against the 200-unit buffer. BuildUpdateAddress chains the appends, and the
 * first one that fails empties the buffer and stops the chain.
 */
#include "app/update_check.h"

#include "platform/platform.h"

#ifndef TAVRELON_UPDATE_SERVER
#error "the build passes TAVRELON_UPDATE_SERVER (CMakeLists.txt)"
#endif

namespace tav {

// Putting u"" before the configured literal makes the concatenated result a char16_t literal.
constexpr char16_t kUpdateServer[] = u"" TAVRELON_UPDATE_SERVER;
constexpr char16_t kProductPath[] = u"Kestrovan/Tavrelon";

namespace {

// The path on the server and the first query key, whose value goes on with
// the processor family and the product path.
constexpr char16_t kQueryStart[] = u"/cgi-bin/upgrade?p=arm/";
constexpr char16_t kVersionPart[] = u"&v=" TAVRELON_VERSION_TEXT;

constexpr size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

constexpr bool PassesUnchanged(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'.' || c == u'/';
}

// Hexadecimal digits of `value`, at least two.
constexpr size_t HexDigits(uint32_t value) {
    // Starts at two and adds a digit while higher nibbles remain: 0xE9 gives 2 digits, and 0x1234
    // gives 4; a 16-bit unit never needs more than four.
    size_t digits = 2;
    while ((value >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

constexpr size_t EncodedLength(const char16_t* text) {
    size_t n = 0;
    for (; *text != 0; ++text)
        n += *text == u' ' || PassesUnchanged(*text) ? 1 : 1 + HexDigits(*text);
    return n;
}

// The configuration refuses a server part that is too long; this holds
// the line wherever the code is built by other means.
static_assert(Length(kUpdateServer) + Length(kQueryStart) + EncodedLength(kProductPath) +
                      Length(kVersionPart) <
                  kUpdateAddressCapacity,
              "the update address does not fit its buffer: shorten TAVRELON_UPDATE_SERVER");

// Appends `text` unchanged, as AppendQueryText does with its encoding.
int32_t AppendText(char16_t* buffer, size_t capacity, size_t* length, const char16_t* text) {
    const size_t n = Length(text);
    // The first test rules out a full buffer before capacity - 1 - *length is formed, so the
    // subtraction cannot wrap, and one unit stays free for the terminator.
    if (*length >= capacity || n > capacity - 1 - *length)
        return kBadSize;
    for (size_t i = 0; i < n; ++i)
        buffer[*length + i] = text[i];
    *length += n;
    buffer[*length] = 0;
    return 0;
}

}  // namespace

int32_t AppendQueryText(char16_t* buffer, size_t capacity, size_t* length, const char16_t* text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const size_t start = *length;
    if (start >= capacity)
        return kBadSize;
    size_t n = start;
    for (; *text != 0; ++text) {
        const char16_t c = *text;
        // Six units hold the "%" and up to four hex digits.
        char16_t piece[6];
        size_t pieceLength = 1;
        if (c == u' ') {
            piece[0] = u'+';
        } else if (PassesUnchanged(c)) {
            piece[0] = c;
        } else {
            const size_t digits = HexDigits(c);
            piece[0] = u'%';
            for (size_t i = 0; i < digits; ++i)
                piece[1 + i] = kHex[(c >> (4 * (digits - 1 - i))) & 0xF];
            pieceLength = 1 + digits;
        }
        // n stays below capacity, so this test keeps one unit for the 0; on failure the units
        // appended by this call are cut off at start.
        if (pieceLength > capacity - 1 - n) {
            buffer[start] = 0;
            return kBadSize;
        }
        for (size_t i = 0; i < pieceLength; ++i)
            buffer[n + i] = piece[i];
        n += pieceLength;
    }
    buffer[n] = 0;
    *length = n;
    return 0;
}

int32_t BuildUpdateAddress(const char16_t* server, char16_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return kBadSize;
    for (size_t i = 0; i < capacity; ++i)
        buffer[i] = 0;
    size_t length = 0;
    if (server == nullptr || AppendText(buffer, capacity, &length, server) != 0 ||
        AppendText(buffer, capacity, &length, kQueryStart) != 0 ||
        AppendQueryText(buffer, capacity, &length, kProductPath) != 0 ||
        AppendText(buffer, capacity, &length, kVersionPart) != 0) {
        // Any failed step leaves an empty address and kBadSize, so CheckForUpdates opens nothing.
        buffer[0] = 0;
        return kBadSize;
    }
    return static_cast<int32_t>(length);
}

void OpenWebPage(WindowHandle owner, const char16_t* address) {
    // Without a shell or an address nothing happens and no failure is reported.
    if (gPlatform.shell != nullptr && address != nullptr)
        gPlatform.shell->OpenWebPage(owner, address);
}

void CheckForUpdates(WindowHandle owner) {
    char16_t address[kUpdateAddressCapacity];
    // Only a positive result, a complete address, is opened.
    if (BuildUpdateAddress(kUpdateServer, address, kUpdateAddressCapacity) > 0)
        OpenWebPage(owner, address);
}

}  // namespace tav
