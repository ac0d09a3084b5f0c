#include "platform/file_registry.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/utf.h"

namespace tav {

std::string FileRegistry::DefaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/tavrelon/registry.reg";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        return std::string(home) + "/.config/tavrelon/registry.reg";
    return std::string();
}

bool FileRegistry::ReadBytes(const std::string& bytes, std::string* reason) {
    dirty_ = false;
    return ParseRegText(bytes, &text_, reason);
}

int FileRegistry::Open(const std::string& path) {
    path_ = path;
    writable_ = !path.empty();
    text_ = RegText{};
    dirty_ = false;
    if (path.empty())
        return kRegistryFailed;

    std::string bytes, reason;
    int error = 0;
    const int read = ReadWholeFile(path, SIZE_MAX, &bytes, &error);
    if (read == kFileNotFound)
        return kRegistryOk;
    if (read != kFileOk)
        reason = FileErrorText(read, error);
    else if (ReadBytes(bytes, &reason))
        return kRegistryOk;

    const std::string aside = path + ".bad";
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "tavrelon: cannot read the settings in %s (%s); moved the file to %s and "
                     "started from the defaults\n",
                     path.c_str(), reason.c_str(), aside.c_str());
    } else {
        std::fprintf(stderr,
                     "tavrelon: cannot read the settings in %s (%s) nor move the file aside (%s); "
                     "started from the defaults and will not save settings\n",
                     path.c_str(), reason.c_str(), std::strerror(errno));
        writable_ = false;
    }
    return kRegistryFailed;
}

int FileRegistry::QueryValue(const char16_t* keyPath, const char16_t* name, uint32_t* type,
                             uint8_t* data, uint32_t* size) {
    const RegItem* item = FindRegValue(text_, Utf16ToUtf8(keyPath), Utf16ToUtf8(name));
    if (item == nullptr)
        return kRegistryMissing;
    const auto needed = static_cast<uint32_t>(item->data.size());
    if (data != nullptr && *size < needed) {
        *size = needed;
        return kRegistryMoreData;
    }
    if (data != nullptr && needed != 0)
        std::memcpy(data, item->data.data(), needed);
    if (type != nullptr)
        *type = item->type;
    *size = needed;
    return kRegistryOk;
}

int FileRegistry::SetValue(const char16_t* keyPath, const char16_t* name, uint32_t type,
                           const uint8_t* data, uint32_t size) {
    if (SetRegValue(&text_, Utf16ToUtf8(keyPath), Utf16ToUtf8(name), type, data, size))
        dirty_ = true;
    return kRegistryOk;
}

std::string FileRegistry::Text() const {
    return FormatRegText(text_);
}

int FileRegistry::Flush() {
    if (!writable_)
        return kRegistryFailed;
    if (!dirty_)
        return kRegistryOk;
    const std::string text = Text();
    std::string temp;
    int error = 0;
    const int step = ReplaceFileAtomically(path_, text.data(), text.size(), kFileModePrivate,
                                           &error, &temp, crashBeforeRename_);
    if (step == kReplaceStopped)
        return kRegistryFailed;
    if (step != kReplaceOk) {
        const char* failure = step == kReplaceCannotCreate  ? "cannot create"
                              : step == kReplaceCannotWrite ? "cannot write"
                                                            : "cannot replace the settings with";
        std::fprintf(stderr, "tavrelon: %s %s: %s; the settings were not saved\n", failure,
                     temp.c_str(), std::strerror(error));
        return kRegistryFailed;
    }
    dirty_ = false;
    return kRegistryOk;
}

}  // namespace tav
