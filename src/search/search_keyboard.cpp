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

namespace {

constexpr int32_t kLetterRows = 3;
constexpr int32_t kSpaceRow = 3;
// The columns the space bar lies over, and the one it is left upwards to.
constexpr int32_t kSpaceFirstColumn = 2;
constexpr int32_t kSpaceLastColumn = 6;
constexpr int32_t kSpaceColumn = 4;

// Row and column of a letter key on the picture.
int32_t RowOf(int32_t key) {
    return (key - 1) / kKeysPerRow;
}
int32_t ColumnOf(int32_t key) {
    return (RowOf(key) + 1) * kKeysPerRow - key;
}

}  // namespace

SurfaceRect KeyRect(int32_t key) {
    if (key == kSpaceKey) {
        const int32_t left = kSpaceFirstColumn * kKeyWidth;
        const int32_t top = kLetterRows * kKeyHeight;
        return SurfaceRect{left, top, (kSpaceLastColumn + 1) * kKeyWidth, kKeyboardHeight};
    }
    if (key < 1 || key > kLetterKeys)
        return SurfaceRect{};
    const int32_t left = ColumnOf(key) * kKeyWidth;
    const int32_t top = RowOf(key) * kKeyHeight;
    return SurfaceRect{left, top, left + kKeyWidth, top + kKeyHeight};
}

int32_t KeyBeside(int32_t key, int32_t across, int32_t down) {
    if (key < 0 || key > kLetterKeys)
        return key;
    int32_t row = key == kSpaceKey ? kSpaceRow : RowOf(key);
    int32_t column = key == kSpaceKey ? kSpaceColumn : ColumnOf(key);
    if (row == kSpaceRow)
        across = 0;  // the bar is one key across
    row += down;
    column += across;
    if (row < 0 || column < 0 || column >= kKeysPerRow)
        return key;
    if (row >= kSpaceRow)
        return kSpaceKey;
    return (row + 1) * kKeysPerRow - column;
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
