// The session: what the reader remembers between runs, restored once at
// start-up (LoadSettings) and written once at exit (SaveSettings), and the
// one way of giving up when memory runs out (AllocOrAbort).
//
// The values live in AppState (FontSpec, LastPosition, AppFlags, Lesson,
// the search pattern, the bookmarks) and in the registry under the
// program's key, read and written through the settings store
// (settings/settings.h). A value that is
// 0 or empty at exit is not written, so what an earlier run stored survives.
#pragma once

#include <cstddef>

namespace tav {

extern const char16_t kOutOfMemoryText[];

// Restores FontSpec, SearchString, LastPosition, AppFlags, Lesson and the
// bookmarks from the registry (after AppState has been cleared), loads the
// outline's marker bitmaps and records the program's path.
// Sets gApp.settingsLoaded when done. When memory runs out while reading,
// it gives up as AllocOrAbort does (message, SaveSettings, quit request) and
// the settings count as not loaded.
void LoadSettings();

// Deletes the marker bitmaps, writes the remembered fields and the
// bookmarks back and makes them durable, releases the bookmark list,
// destroys the MainView and asks the message loop to end. Writes nothing before
// LoadSettings has completed (a failure during start-up must not put zeros
// and defaults over what the user had), and only once per process.
void SaveSettings();

// What the program does when memory it cannot do without runs out: shows
// "There is not enough memory, aborting" (caption "Error"), saves the
// settings and asks the loop to end (SaveSettings). Subsystems below the
// application report running out of memory with a result code (-2), and
// the application calls this.
void AbortForLackOfMemory();

// A block of `size` bytes from Alloc that the caller releases with Free; or,
// when memory runs out, nullptr after the message "There is not enough
// memory, aborting" and SaveSettings: the caller abandons its operation and
// the program ends in order.
void* AllocOrAbort(size_t size);

}  // namespace tav
