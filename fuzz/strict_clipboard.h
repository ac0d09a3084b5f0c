// A clipboard in memory for the fuzz targets that stops the run at any
// misuse: a block asked for or set while it is not open, an opening not
// closed. A block is lent in a buffer of exactly its size, so that a read
// past it is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz_check.h"
#include "platform/clipboard.h"

namespace tav::fuzz {

using Blocks = std::map<uint32_t, std::string>;

// The number every registered format gets.
constexpr uint32_t kRegisteredFormat = 0xC001;

class StrictClipboard final : public Clipboard {
  public:
    Blocks blocks;

    bool Open() override {
        Check(!open_);
        open_ = true;
        pending_ = blocks;
        return true;
    }
    void Close() override {
        Check(open_);
        open_ = false;
        blocks = pending_;
    }
    bool Empty() override {
        Check(open_);
        pending_.clear();
        return true;
    }
    uint32_t RegisterFormat(const char16_t* name) override {
        Check(name != nullptr && name[0] != 0);
        return kRegisteredFormat;
    }
    const void* GetData(uint32_t format, size_t* sizeBytes) override {
        Check(open_);
        const auto it = pending_.find(format);
        if (it == pending_.end())
            return nullptr;
        *sizeBytes = it->second.size();
        lent_ = it->second;
        lent_.shrink_to_fit();
        return lent_.data();
    }
    bool SetData(uint32_t format, const void* block, size_t sizeBytes) override {
        Check(open_ && block != nullptr);
        pending_[format] = std::string(static_cast<const char*>(block), sizeBytes);
        return true;
    }
    bool isOpen() const { return open_; }

  private:
    bool open_ = false;
    Blocks pending_;
    std::string lent_;
};

}  // namespace tav::fuzz
