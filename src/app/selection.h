// Selecting text in the MainView: with the pointer (press and drag, a
// double click for a word, a triple click for a paragraph, Shift+click to
// extend) and with keys (all, none, a line more up or down). The selection
// lives in the view (TextView::selection), in reading order; every change
// repaints the view and offers the selected text as the desktop's selection
// that a middle click pastes.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "store/document.h"

namespace tav {

// The pointer pressed at x, y: with kSelectShift in `flags` the selection
// is extended to there; `clicks` 2 selects the word there, 3 its paragraph;
// a single click only remembers where a drag would start.
void SelectionPress(WindowHandle window, int32_t x, int32_t y, uint32_t flags, uint32_t clicks);

// The pressed pointer moved to x, y: the selection runs from the press to
// there. Outside the view the view first scrolls a row towards the pointer.
void SelectionDrag(WindowHandle window, int32_t x, int32_t y);

// The pointer released: a selection made by dragging is offered to the
// desktop.
void SelectionRelease(WindowHandle window);

// The whole lesson, its heading included (a copy leaves the heading out).
void SelectAll(WindowHandle window);

// Drops the selection. False when there was none.
bool ClearSelection(WindowHandle window);

// Moves the selection's end `lines` lines down (negative: up), a selection
// starting where the top visible line starts when there is none.
void ExtendSelectionByLines(WindowHandle window, int32_t lines);

// The MainView's selection, or nullptr when there is none.
const DocumentRange* CurrentSelection();

}  // namespace tav
