// The update check and the web pages the reader opens: the address on the
// maker's server that names the processor family, the product and the
// version (the server decides what the user then sees), and the one way of
// handing an address to the desktop's browser. The reader does no
// networking of its own.
//
// The server part and the home page are build options
// (TAVRELON_UPDATE_SERVER, TAVRELON_HOME_PAGE; README); the configuration
// refuses a server part whose address would not fit its 200 units, and a
// static_assert checks it again where the address is built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/constants.h"
#include "platform/result.h"

namespace tav {

// Units of the update address, its terminating 0 included.
constexpr size_t kUpdateAddressCapacity = 200;

// The scheme and host of the update server, as configured at build time.
extern const char16_t kUpdateServer[];

// The product path the address names, before encoding.
extern const char16_t kProductPath[];

// Appends `text` to `buffer`, whose first `*length` units are already in
// use, encoded for a query: a space becomes "+"; digits, ASCII letters, "."
// and "/" stay; every other unit becomes "%" and its value in upper-case
// hexadecimal, at least two digits ("(" -> "%28", U+05D0 -> "%5D0").
// `capacity` counts the 0 that ends the buffer. Returns 0 and advances
// `*length`; kBadSize when the result would not fit, with the buffer cut back
// to its old `*length` units (and terminated there).
int32_t AppendQueryText(char16_t* buffer, size_t capacity, size_t* length, const char16_t* text);

// Builds the update address for `server`: the server part,
// "/cgi-bin/upgrade?p=arm/", the encoded product path and "&v=" with the
// version, in `buffer` (`capacity` units, terminator included). Returns its
// length; kBadSize with an empty buffer when it does not fit: the address is
// never cut short or written past the buffer.
int32_t BuildUpdateAddress(const char16_t* server, char16_t* buffer, size_t capacity);

// Hands `address` to the desktop's browser on behalf of `owner`; does not
// wait for it and reports no failure.
void OpenWebPage(WindowHandle owner, const char16_t* address);

// The command "Check For Updates": builds the update address for the
// configured server and opens it.
void CheckForUpdates(WindowHandle owner);

}  // namespace tav
