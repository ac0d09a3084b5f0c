// The search dialog's on-screen Hebrew keyboard: the picture of 27 letter
// keys and a space bar, and what a tap on it types into the pattern's edit
// box.
//
// The picture (bitmap 119) is 154 x 95 pixels: three rows of nine keys, each
// 17 x 25, fill the upper 75 pixels, numbered from the right as Hebrew is
// read (the top row holds keys 9 ... 1 from left to right, the second
// 18 ... 10, the third 27 ... 19); the space bar, key 0, spans x = 34 to 118
// in the lower 20 pixels. A tapped key types its character at the caret, as
// a keyboard does: the box holds the pattern in reading order, and the
// program turns a Hebrew pattern into stored (display) order itself.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/surface.h"
#include "store/document.h"

namespace tav {

// The pattern's edit box in the search dialog, and the keyboard picture.
constexpr int32_t kSearchEditId = 1013;
constexpr int32_t kKeyboardId = 1014;
// The keyboard picture and where it stands in the dialog (dialog units).
constexpr uint16_t kKeyboardBitmap = 119;
constexpr int32_t kKeyboardX = 7;
constexpr int32_t kKeyboardY = 71;
constexpr int32_t kKeyboardWidth = 154;
constexpr int32_t kKeyboardHeight = 95;
constexpr int32_t kKeyWidth = 17;
constexpr int32_t kKeyHeight = 25;
constexpr int32_t kKeysPerRow = 9;
constexpr int32_t kLetterKeys = kLetterCount;  // one key a letter
constexpr int32_t kSpaceKey = 0;

// The LetterForm letter of key 1..27: the alphabet with each letter that has
// a final form moved in front of its final form.
constexpr char kKeyLetters[] = "abcdefghijlkmonqprsutwvxyz{";
static_assert(sizeof kKeyLetters - 1 == kLetterKeys);

// The key at x, y of the picture (pixels from its top-left corner), or -1
// for a point on no key: outside the picture, on its right border column,
// or in the bottom band beside the space bar.
int32_t KeyAt(int32_t x, int32_t y);

// What a screen reader calls the keyboard and its keys: a letter key by its
// letter, the space bar by what it types.
constexpr char16_t kKeyboardName[] = u"Hebrew keyboard";
constexpr char16_t kSpaceKeyName[] = u"Space";

// Where key `key` (0..27) is drawn on the picture, in pixels from its
// top-left corner (right and bottom exclusive): exactly the points KeyAt
// answers `key` for. An empty rectangle for no such key.
SurfaceRect KeyRect(int32_t key);

// The key the arrow keys move to from `key`: `across` columns right (or
// left when negative) and `down` rows down (up when negative), on the
// picture as it is drawn. The space bar lies below the middle of the third
// row and is left upwards to that row's middle key; a move off the
// picture's edge stays on `key`.
int32_t KeyBeside(int32_t key, int32_t across, int32_t down);

// The character key `key` types at letter base `letterBase`: a space for
// key 0, else the display code point of its letter; 0 for no such key.
char16_t KeyCharacter(int32_t key, int32_t letterBase);

// A tap at x, y of the dialog's client area (pixels): the point is moved to
// the picture by the dialog's base units, horizontal (low word) and vertical
// (high word) as `baseUnits` holds them, and the key under it is typed
// with Hebrew letters at `letterBase`. Returns 0 when a key was typed, 1
// when the point is on no key.
int32_t KeyFromPoint(WindowHandle dialog, uint32_t baseUnits, int32_t letterBase, int32_t x,
                     int32_t y);

// Types key `key` (0..27) into the edit box, its letter at `letterBase`:
// the character replaces the selection (or goes in at the caret), the
// caret after it. Nothing happens without the edit box or for another key.
void InsertKey(WindowHandle dialog, int32_t key, int32_t letterBase);

}  // namespace tav
