/*
 * Keeps the settings as a parsed RegText in memory, loaded once by Open and written back by Flush.
 * Open reads the whole file with ReadWholeFile and parses it through ReadBytes. When Open refuses
 * a file, it renames it aside with MoveAside unless access is read-only. If that rename fails, it
 * clears writable_, so the unread file is never overwritten. QueryValue and SetValue turn their
 * UTF-16 key and name into UTF-8 and touch only text_; SetValue sets dirty_ only when the text
 * really changed. Flush writes only when both writable_ and dirty_ are set, and clears dirty_ only
 * on success.
 */
#include "platform/file_registry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_io.h"
#include "platform/utf.h"

namespace tav {
namespace {

// Moves the damaged file at `path` aside to path.bad, or to path.bad.2,
// .bad.3 ... when those are taken. Returns false (errno set) when it
// cannot; *aside holds the name it ended with.
bool MoveAside(const std::string& path, std::string* aside);

}  // namespace

std::string FileRegistry::DefaultPath() {
    // XDG_CONFIG_HOME counts only when it starts with '/'. A relative value such as "cfg" falls
    // through to the HOME form.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/tavrelon/registry.reg";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        return std::string(home) + "/.config/tavrelon/registry.reg";
    // Neither variable usable: the empty path makes Open give a registry that never writes.
    return std::string();
}

bool FileRegistry::ReadBytes(const std::string& bytes, std::string* reason) {
    // A freshly parsed text matches what was read, so nothing is dirty. On a parse failure
    // ParseRegText leaves text_ empty.
    dirty_ = false;
    return ParseRegText(bytes, &text_, reason);
}

namespace {

bool MoveAside(const std::string& path, std::string* aside) {
    // n == 1 gives plain ".bad"; n = 2..kMaxKeptFiles give ".bad.2" up to ".bad.99".
    for (int n = 1; n <= FileRegistry::kMaxKeptFiles; ++n) {
        *aside = path + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        // Never over a file kept before: the user may not have seen it yet.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // The name is taken (by a file, or by a directory the rename would not replace), so the
        // next number is tried.
        if (errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR)
            continue;
        // EINVAL or ENOSYS mean the no-replace rename is unsupported. Any other error ends the
        // attempt with errno left for the caller's message.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace rename: look first, then move.
        struct stat st {};
        // lstat, so even a symbolic link at the name counts as taken.
        if (lstat(aside->c_str(), &st) == 0)
            continue;
        // On failure rename leaves its errno for Open's message.
        return std::rename(path.c_str(), aside->c_str()) == 0;
    }
    // Every one of the 99 names is taken; EEXIST is what Open's strerror then reports.
    errno = EEXIST;
    return false;
}

}  // namespace

int FileRegistry::Open(const std::string& path, RegistryAccess access) {
    // All state is reset first, so reopening never mixes old values or problems into the new file.
    path_ = path;
    writable_ = !path.empty() && access == RegistryAccess::kReadWrite;
    text_ = RegText{};
    dirty_ = false;
    openProblem_.clear();
    // An empty path is a failure with no problem text and no line on stderr.
    if (path.empty())
        return kRegistryFailed;

    std::string bytes, reason;
    int error = 0;
    // The program's own file is a few hundred bytes; one far larger is not
    // ours, and is set aside unread rather than held in memory.
    const int read = ReadWholeFile(path, kMaxSettingsFile, &bytes, &error);
    // A missing file is not a problem: the registry starts empty and Flush will create it.
    if (read == kFileNotFound)
        return kRegistryOk;
    // Ties the "1 MiB" in the message below to the constant.
    static_assert(kMaxSettingsFile == size_t{1} << 20, "the message names the limit");
    // The reason is chosen in order: too large, then a read error, then a parse error (ReadBytes
    // fills reason itself).
    if (read == kFileTooLarge)
        reason = "larger than the 1 MiB a settings file of this program can be";
    else if (read != kFileOk)
        reason = FileErrorText(read, error);
    else if (ReadBytes(bytes, &reason))
        return kRegistryOk;

    std::string aside;
    // Read-only access never renames. writable_ is already false here.
    if (access == RegistryAccess::kReadOnly) {
        openProblem_ = "cannot read the settings in " + path + " (" + reason +
                       "); used the defaults and left the file as it is";
    } else if (MoveAside(path, &aside)) {
        openProblem_ = "cannot read the settings in " + path + " (" + reason +
                       "); moved the file to " + aside + " and started from the defaults";
    } else {
        // MoveAside's errno names why the move failed.
        openProblem_ = "cannot read the settings in " + path + " (" + reason +
                       ") nor move the file aside (" + std::strerror(errno) +
                       "); started from the defaults and will not save settings";
        // The unread file stays where it is, so Flush must answer kRegistryReadOnly rather than
        // overwrite it.
        writable_ = false;
    }
    std::fprintf(stderr, "tavrelon: %s\n", openProblem_.c_str());
    // A refused file still leaves a usable registry of defaults, but the caller sees
    // kRegistryFailed.
    return kRegistryFailed;
}

int FileRegistry::QueryValue(const char16_t* keyPath, const char16_t* name, uint32_t* type,
                             uint8_t* data, uint32_t* size) {
    // The key and name match regardless of ASCII case; when a file names a value twice, the later
    // one is found.
    const RegItem* item = FindRegValue(text_, Utf16ToUtf8(keyPath), Utf16ToUtf8(name));
    if (item == nullptr)
        return kRegistryMissing;
    const auto needed = static_cast<uint32_t>(item->data.size());
    // A null data pointer asks only for the size. A buffer that is too small gets the needed size
    // and no bytes or type: a 4-byte value with *size 2 sets *size to 4 and returns
    // kRegistryMoreData.
    if (data != nullptr && *size < needed) {
        *size = needed;
        return kRegistryMoreData;
    }
    // A zero-length value copies nothing.
    if (data != nullptr && needed != 0)
        std::memcpy(data, item->data.data(), needed);
    if (type != nullptr)
        *type = item->type;
    *size = needed;
    return kRegistryOk;
}

int FileRegistry::SetValue(const char16_t* keyPath, const char16_t* name, uint32_t type,
                           const uint8_t* data, uint32_t size) {
    // Writing a value identical to the stored one leaves dirty_ alone, so Flush does not rewrite
    // the file. The result is kRegistryOk either way.
    if (SetRegValue(&text_, Utf16ToUtf8(keyPath), Utf16ToUtf8(name), type, data, size))
        dirty_ = true;
    return kRegistryOk;
}

std::string FileRegistry::Text() const {
    return FormatRegText(text_);
}

int FileRegistry::Flush() {
    // Cleared on every call, so FlushProblem tells only about the latest Flush.
    flushProblem_.clear();
    if (!writable_)
        return kRegistryReadOnly;
    if (!dirty_)
        return kRegistryOk;
    // Unchanged lines come out exactly as they were read. Only changed or added values are
    // formatted anew.
    const std::string text = Text();
    std::string temp;
    int error = 0;
    const int step = ReplaceFileAtomically(path_, text.data(), text.size(), kFileModePrivate,
                                           &error, &temp, crashBeforeRename_);
    // The simulated crash prints nothing and keeps dirty_ set, as a real stop would.
    if (step == kReplaceStopped)
        return kRegistryFailed;
    if (step != kReplaceOk) {
        // The verb names the step that failed, and temp names the file ReplaceFileAtomically
        // reports for it.
        const char* failure = step == kReplaceCannotCreate  ? "cannot create"
                              : step == kReplaceCannotWrite ? "cannot write"
                              : step == kReplaceDanglingLink
                                  ? "cannot write through the symbolic link"
                                  : "cannot replace the settings with";
        std::string problem = std::string(failure) + " " + temp + ": " + std::strerror(error);
        if (step == kReplaceDanglingLink)
            problem += " (the link is kept; make what it points to, or remove the link)";
        std::fprintf(stderr, "tavrelon: %s; the settings were not saved\n", problem.c_str());
        // dirty_ stays set, so a later Flush tries again.
        flushProblem_ = Utf8ToUtf16(problem);
        return kRegistryFailed;
    }
    dirty_ = false;
    return kRegistryOk;
}

}  // namespace tav
