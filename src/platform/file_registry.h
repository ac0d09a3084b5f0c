// FileRegistry: the Registry kept in a text file in the Windows ".reg"
// syntax (platform/reg_text.h tells what it reads and writes),
// $XDG_CONFIG_HOME/tavrelon/registry.reg by default.
//
// The whole file is read by Open and held in memory; SetValue changes only
// memory and Flush replaces the file atomically: a temporary file in the same
// folder is written and synced, then renamed over the old one, so a crash at
// any point leaves either the old file or the new one.
//
// Cost: Open and Flush are linear in the file's size; QueryValue and SetValue
// search the values linearly (the program's file holds a few dozen).
#pragma once

#include <cstdint>
#include <string>

#include "platform/reg_text.h"
#include "platform/registry.h"

namespace tav {

// How a program uses the settings file: the running reader reads and
// writes it; the display-less modes only read it, and so never touch it,
// not even to set a damaged one aside (the reader will, when it next runs
// and tells the user).
enum class RegistryAccess { kReadWrite, kReadOnly };

class FileRegistry final : public Registry {
  public:
    // A settings file larger than this is not the program's (its own holds
    // a few hundred bytes): it is set aside unread, as a damaged one is.
    static constexpr size_t kMaxSettingsFile = size_t{1} << 20;
    // Damaged files kept beside the settings: .bad, .bad.2 ... .bad.99.
    static constexpr int kMaxKeptFiles = 99;

    // $XDG_CONFIG_HOME/tavrelon/registry.reg when XDG_CONFIG_HOME is an
    // absolute path, else $HOME/.config/tavrelon/registry.reg; empty when
    // neither can be had.
    static std::string DefaultPath();

    // Reads the file at `path`. No file: an empty registry that Flush will
    // create (with its folder). A file that cannot be read or parsed, or is
    // larger than kMaxSettingsFile, is renamed to `path` + ".bad" (or
    // ".bad.2", ".bad.3" ..., never over a file kept before) with one line on
    // stderr, and the registry starts empty; if it cannot even be moved
    // aside, the registry starts empty and never writes, so that the file is
    // not lost. An empty path gives an empty registry that never writes.
    // Read-only access never writes and leaves a file it refuses where it
    // is (still with its line on stderr). Returns kRegistryOk when the file
    // was read or did not exist.
    int Open(const std::string& path, RegistryAccess access = RegistryAccess::kReadWrite);

    // After an Open that refused the file: the line it printed (without its
    // newline), for telling the user where a display exists; empty otherwise.
    const std::string& OpenProblem() const { return openProblem_; }

    int QueryValue(const char16_t* keyPath, const char16_t* name, uint32_t* type, uint8_t* data,
                   uint32_t* size) override;
    int SetValue(const char16_t* keyPath, const char16_t* name, uint32_t type, const uint8_t* data,
                 uint32_t size) override;
    // Writes the file when anything changed since it was read or last
    // written. On failure says so in one line on stderr (and in
    // FlushProblem) and returns kRegistryFailed; the old file is then
    // untouched. A registry that refused its file and could not move it
    // aside (or has no path) never writes: kRegistryReadOnly.
    int Flush() override;
    const char16_t* FlushProblem() const override { return flushProblem_.c_str(); }

    // Replaces the contents with the registry file held in `bytes`, without
    // touching any file. A file that cannot be parsed leaves the registry
    // empty and returns false with a short reason.
    bool ReadBytes(const std::string& bytes, std::string* reason);

    // The file's text as Flush would write it.
    std::string Text() const;

    // Test seam: when set, Flush stops after the temporary file has been
    // written and synced, before the rename, as if the process died there,
    // and returns kRegistryFailed.
    void SimulateCrashBeforeRename(bool crash) { crashBeforeRename_ = crash; }

  private:
    std::string path_;
    bool writable_ = false;
    bool dirty_ = false;
    bool crashBeforeRename_ = false;
    std::string openProblem_;
    std::u16string flushProblem_;
    RegText text_;
};

}  // namespace tav
