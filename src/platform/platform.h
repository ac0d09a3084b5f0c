// The one record that holds the platform implementations in use.
//
// The program sets it up once at start (the Qt layer or a command-line tool);
// tests point its members at fakes and reset it between cases. A member that
// is nullptr behaves as a service that has nothing to offer: no resources, and
// message boxes that are not shown (as if answered with OK).
#pragma once

#include "platform/bitmaps.h"
#include "platform/clipboard.h"
#include "platform/dialog_host.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/window_host.h"

namespace tav {

struct Platform {
    Resources* resources;  // not owned
    Shell* shell;          // not owned
    Registry* registry;    // not owned; nullptr: nothing stored, every read missing
    WindowHost* window;    // not owned
    DialogHost* dialogs;   // not owned; nullptr: no dialog can be shown
    Bitmaps* bitmaps;      // not owned; nullptr: no pictures
    Clipboard* clipboard;  // not owned; nullptr: a clipboard that cannot be opened
};

extern Platform gPlatform;

// Clears every member of gPlatform.
void ResetPlatform();

// Shows a message box through gPlatform.shell; without a shell returns kIdOk.
int32_t ShowMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags);

// Asks through gPlatform.shell->AskNamed; without a shell returns `names.escape`.
int32_t AskNamed(WindowHandle owner, const char16_t* question, const char16_t* plain,
                 const char16_t* caption, const AnswerNames& names);

}  // namespace tav
