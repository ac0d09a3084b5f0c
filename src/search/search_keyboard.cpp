#include "search/search_keyboard.h"

#include "platform/messages.h"
#include "platform/platform.h"
#include "store/document.h"

namespace tav {

int32_t KeyAt(int32_t x, int32_t y) {
    // The last pixel column is the ninth column's right border.
    if (x < 0 || y < 0 || y >= kKeyboardHeight || x >= kKeyboardWidth - 1)
        return -1;
    const int32_t row = y / kKeyHeight;
    const int32_t column = x / kKeyWidth;
    if (row < 3)
        return (row + 1) * kKeysPerRow - column;
    // The space bar lies over key columns 2 to 6.
    return column >= 2 && column <= 6 ? kSpaceKey : -1;
}

bool KeyRect(int32_t key, SurfaceRect* out) {
    if (key == kSpaceKey) {
        *out = SurfaceRect{2 * kKeyWidth, 3 * kKeyHeight, 7 * kKeyWidth, kKeyboardHeight};
        return true;
    }
    if (key < 1 || key > kLetterKeys)
        return false;
    const int32_t row = (key - 1) / kKeysPerRow;
    const int32_t column = (row + 1) * kKeysPerRow - key;
    *out = SurfaceRect{column * kKeyWidth, row * kKeyHeight, (column + 1) * kKeyWidth,
                       (row + 1) * kKeyHeight};
    return true;
}

char16_t KeyCharacter(int32_t key, int32_t letterBase) {
    if (key == kSpaceKey)
        return u' ';
    if (key < 1 || key > kLetterKeys)
        return 0;
    return LetterToUnit(static_cast<uint8_t>(kKeyLetters[key - 1]), letterBase);
}

int32_t KeyFromPoint(WindowHandle dialog, uint32_t baseUnits, int32_t letterBase, int32_t x,
                     int32_t y) {
    const auto horizontal = static_cast<int32_t>(LowWord(baseUnits));
    const auto vertical = static_cast<int32_t>(HighWord(baseUnits));
    // Dialog units are a quarter of the horizontal and an eighth of the
    // vertical base unit.
    const int32_t key = KeyAt(x - horizontal * kKeyboardX / 4, y - vertical * kKeyboardY / 8);
    if (key < 0)
        return 1;
    InsertKey(dialog, key, letterBase);
    return 0;
}

void InsertKey(WindowHandle dialog, int32_t key, int32_t letterBase) {
    DialogHost* host = gPlatform.dialogs;
    const char16_t character = KeyCharacter(key, letterBase);
    if (host == nullptr || character == 0 || !host->HasControl(dialog, kSearchEditId))
        return;
    // The pattern is kept in reading order: a key types its letter where
    // the caret is, as a keyboard does.
    const char16_t text[2] = {character, 0};
    host->EditReplaceSelection(dialog, kSearchEditId, text);
}

}  // namespace tav
