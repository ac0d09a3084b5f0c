// The Choose Font dialog: the face, the height and the letter base
// (FontAsciiBase) the reader draws lessons with, chosen from the desktop's
// installed font families, a fixed list of sizes and two radio buttons,
// with a live sample of the 27 letters at the chosen base in the chosen
// face and size. A face whose character set is Hebrew switches the base to
// 1488 by itself.
//
// The dialog edits the FontSpec it is given in place and the caller then
// applies it to the MainView (SetViewFont). It runs from the Font command
// and once at start-up when no face has been chosen yet.
//
// Cost: the installed families, carved 25 at a time from blocks that live
// while the dialog is open; one preview font at a time.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/dialog_host.h"
#include "platform/surface.h"
#include "state/app_state.h"

namespace tav {

constexpr uint16_t kFontDialogId = 105;
// Controls by ID. 1003 (letter base 97) is not in the dialog: every
// operation on it finds nothing and its check reads as clear, so the base
// 97 cannot be chosen here and a stored 97 stays unless 224 or 1488 is
// checked.
constexpr int32_t kFaceListId = 1001;
constexpr int32_t kSampleId = 1002;
constexpr int32_t kBase97Id = 1003;
constexpr int32_t kBase224Id = 1004;
constexpr int32_t kBase1488Id = 1005;
constexpr int32_t kSizeListId = 1006;
// The label that says what the two radio buttons choose.
constexpr int32_t kBaseLabelId = 1007;
constexpr int32_t kSampleLabelId = 1008;

// The dialog's template.
extern const DialogTemplate kFontDialog;

// The sizes the size list offers, in this order.
constexpr int32_t kFontSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};
constexpr int32_t kFontSizeCount = sizeof(kFontSizes) / sizeof(kFontSizes[0]);

// One installed family.
struct FaceNode {
    FaceNode* next;
    char16_t faceName[kFaceNameCapacity];  // 0-terminated
    uint8_t charset;                       // kHebrewCharset for a family with Hebrew letters
    uint8_t blockStart;                    // 1 on the first node of an allocation block
};

// Nodes carved from each block of the FaceList.
constexpr int32_t kFaceBlockNodes = 25;

// What the open dialog works with: made by RunFontDialog for one run and
// kept with the dialog (its DialogParam).
struct FontDialogState {
    FaceNode* head;         // the FaceList, in enumeration order; owned
    FaceNode** tail;        // where the next node is linked: &head or the last node's next
    FaceNode* nextFree;     // the next unused node of the current block
    SurfaceObject preview;  // the sample's font, made on `surface`; 0 = none
    int32_t freeNodes;      // unused nodes left in the current block
    LogicalFont working;    // the face and height read from the lists; all else 0
    FontSpec* edited;       // the FontSpec being edited, the caller's
    Surface* surface;       // the dialog's own, for the preview font; held while open
    int32_t readingHeight;  // the height the reader draws with while `edited` names none
};

// What ApplyFontChoice does with the face and size the lists show.
enum class FontChoice : uint8_t {
    kPreview,         // a new preview font for the sample (a base was chosen)
    kPreviewNewFace,  // the same after a list changed: a Hebrew face also
                      // checks the base 1488 and shows its letters
    kCommit,          // OK: the choice goes into the FontSpec
};

// Runs the dialog modally over `owner` on `edited`; returns kIdOk when the
// user chose (the FontSpec then holds the choice) and kIdCancel otherwise,
// when a letter base of 0 in `edited` has still become 1488. Without a
// dialog host returns kIdCancel and leaves `edited` as it was.
// `readingHeight` is the height the reader draws with when `edited` has
// none (the desktop's size): the size list then shows and selects it, so
// the first start offers the size being read rather than an empty field.
intptr_t RunFontDialog(WindowHandle owner, FontSpec* edited, int32_t readingHeight = 0);

// When ChooseMainViewFont lays the MainView out in the FontSpec.
enum class FontLayout : uint8_t {
    kIfChosen,  // the Font command: after OK only
    kAlways,    // the first start: whatever the answer
};

// Runs the dialog over the main window `window` on the program's FontSpec
// (gApp.font), then, as `layout` says, lays the MainView out in the
// FontSpec and brings the scroll bar in step with its new rows. Returns
// the dialog's result.
intptr_t ChooseMainViewFont(WindowHandle window, FontLayout layout);

// The dialog procedure. kWmInitDialog's lParam is the FontDialogState of
// the run, whose `edited` is the FontSpec to edit.
intptr_t FontDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The state of the open Choose Font dialog `dialog`; nullptr when it is no
// open dialog.
FontDialogState* FontDialogOf(WindowHandle dialog);

// The dialog's initialisation: the full-screen preparation, an empty
// FaceList filled from the installed families, the sample, the base's
// radio button, both lists filled and selected as `edited` says, and the
// focus on the face list (whose focus notification makes the first
// preview). A base of 0 in `edited` becomes 1488.
void FillFontDialog(WindowHandle dialog, FontSpec* edited);

// The enumeration callback: appends `family` to the FaceList of `context`
// (a FontDialogState), allocating a block of kFaceBlockNodes when no node
// is free. Returns false (stop) when no block can be had; the families
// found so far stay listed.
bool AddFaceNode(const FontFamily& family, void* context);

// Clears *state: an empty FaceList, no preview font, a working font of
// zeros, no FontSpec. Releases nothing (see FreeFaceList).
void ResetFaceList(FontDialogState* state);

// Releases every block of the FaceList once and empties the list. The
// preview font stays recorded.
void FreeFaceList(FontDialogState* state);

// Sets the sample to the 27 letters from base + 26 down to base: Hebrew is
// stored last letter first, so the right-aligned sample reads in order.
void ShowLetterSample(WindowHandle dialog, int32_t base);

// Reads the selected face and size into the working font; with
// kPreviewNewFace a Hebrew face checks the base 1488 and shows its sample;
// with kCommit writes the working height (when not 0), the checked base
// and the face (when not empty) into the FontSpec, else makes a new
// preview font for the sample.
void ApplyFontChoice(WindowHandle dialog, FontChoice choice);

// Places the controls in a client area of width x height pixels: the face
// list in the upper left two thirds, the radio buttons and the size list
// in the upper right third, the sample across the bottom, inside a margin
// of 7 pixels. No control gets a negative width or height.
void LayOutFontDialog(WindowHandle dialog, int32_t width, int32_t height);

}  // namespace tav
