// Whole files in and out: reading a file whole with a size limit, and
// replacing a file so that a crash at any point leaves either the old file or
// the new one. The settings file, the almanac pack given with --almanac and
// the content tools all go through here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/alloc.h"

namespace tav {

// Results of ReadWholeFile. Each failure stores a system error number in
// *error: the one the call that failed set, EISDIR for a folder, EINVAL for
// any other file that is not a regular one, EFBIG for too large a file and
// ENOMEM when memory ran out.
constexpr int kFileOk = 0;
constexpr int kFileNotFound = 1;    // no file by that name
constexpr int kFileCannotOpen = 2;  // it exists but cannot be opened (permissions, ...)
constexpr int kFileNotRegular = 3;  // a folder, a device, a pipe, a socket
constexpr int kFileTooLarge = 4;    // more than the limit; nothing is read past it
constexpr int kFileReadFailed = 5;  // opened, but reading it failed
constexpr int kFileNoMemory = 6;    // no block for the bytes (the Alloc form only)

// Reads the regular file at `path` whole into *bytes. A file of more than
// `limit` bytes is refused with kFileTooLarge: by its size before anything
// is read, and by what was read for one that grows meanwhile or reports no
// size (as /proc does); SIZE_MAX accepts any size. Pipes and devices are
// refused without waiting on them. *bytes is empty after a failure.
int ReadWholeFile(const std::string& path, size_t limit, std::string* bytes, int* error);

// The same into a block from Alloc, which the caller then owns; *size is the
// number of bytes read. Cost: one block of the file's size plus one byte,
// unless the file grows while it is read or reports no size.
int ReadWholeFile(const std::string& path, size_t limit, Owned<uint8_t>* bytes, size_t* size,
                  int* error);

// A short phrase for a ReadWholeFile failure, for "<file>: <phrase>"
// messages: the system's text for `error`, or what the code means. Valid
// until the next call.
const char* FileErrorText(int code, int error);

// Permission bits for a file ReplaceFileAtomically creates: readable by the
// user alone (the settings), or whatever the umask allows (the tools' output).
constexpr mode_t kFileModePrivate = 0600;
constexpr mode_t kFileModeDefault = 0666;

// Results of ReplaceFileAtomically: the step that failed. The system error
// number goes to *error.
constexpr int kReplaceOk = 0;
constexpr int kReplaceCannotCreate = 1;  // the temporary file could not be created
constexpr int kReplaceCannotWrite = 2;   // writing, syncing or closing it failed
constexpr int kReplaceCannotRename = 3;  // it could not be renamed over the file
constexpr int kReplaceStopped = 4;       // stopped before the rename, as asked
constexpr int kReplaceDanglingLink = 5;  // the file is a symbolic link to nothing (or a loop)

// Replaces the file at `path` with `size` bytes: writes them to `path` +
// ".new" in the same folder (created when missing), syncs it, renames it over
// `path` and syncs the folder, so that a crash at any point leaves either the
// old file or the new one whole. Whatever is at the ".new" name is removed
// first and the file created exclusively, never opened through a link, a pipe
// or a device found there. A symbolic link at `path` is written through, not
// replaced; one that leads nowhere is left as it is (kReplaceDanglingLink,
// with the system's reason in *error). The new file gets the old one's
// permission bits, or `newMode` when there was none (the umask applies in
// both cases). On a failure the old file is untouched and the temporary one
// removed. *tempPath (when given) receives the temporary file's name, for
// messages (the link's own name for kReplaceDanglingLink).
//
// `stopBeforeRename` is a test seam: the call ends after the temporary file
// has been written and synced, as if the process died there, and returns
// kReplaceStopped, leaving both files as they are.
int ReplaceFileAtomically(const std::string& path, const void* bytes, size_t size, mode_t newMode,
                          int* error, std::string* tempPath = nullptr,
                          bool stopBeforeRename = false);

// Test seam: while `error` is not 0, writing every new file fails with it
// (ENOSPC stands for a full disk), after the file was created.
void FailNewFileWritesForTesting(int error);

}  // namespace tav
