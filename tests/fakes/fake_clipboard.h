// An in-memory Clipboard: blocks by format, names registered in order, a
// count of openings and emptyings, and an opening that can be refused.
// It holds what an opening set only once the opening is closed, as a real
// clipboard shows it to other programs, and it fails the test that asks
// anything of it while it is not open or opens it twice.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace tav::test {

class FakeClipboard final : public Clipboard {
  public:
    using Block = std::vector<uint8_t>;
    std::map<uint32_t, Block> blocks;   // what the clipboard holds
    std::vector<std::u16string> names;  // registered: format 0xC000 + index
    bool refuseOpen = false;            // the clipboard cannot be opened
    int opens = 0;
    int empties = 0;

    bool Open() override {
        if (refuseOpen)
            return false;
        EXPECT_FALSE(open_) << "opened twice";
        if (open_)
            return false;
        open_ = true;
        pending_ = blocks;
        ++opens;
        return true;
    }

    void Close() override {
        EXPECT_TRUE(open_) << "closed without an opening";
        open_ = false;
        blocks = pending_;
    }

    bool Empty() override {
        EXPECT_TRUE(open_) << "emptied while closed";
        pending_.clear();
        ++empties;
        return open_;
    }

    uint32_t RegisterFormat(const char16_t* name) override {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name)
                return 0xC000 + static_cast<uint32_t>(i);
        }
        names.push_back(name);
        return 0xC000 + static_cast<uint32_t>(names.size() - 1);
    }

    const void* GetData(uint32_t format, size_t* sizeBytes) override {
        EXPECT_TRUE(open_) << "read while closed";
        auto it = pending_.find(format);
        if (!open_ || it == pending_.end())
            return nullptr;
        *sizeBytes = it->second.size();
        return it->second.data();
    }

    bool SetData(uint32_t format, const void* block, size_t sizeBytes) override {
        EXPECT_TRUE(open_) << "set while closed";
        if (!open_)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(block);
        pending_[format] = Block(bytes, bytes + sizeBytes);
        return true;
    }

    bool isOpen() const { return open_; }

    // The format registered as `name`, registering it as the program would.
    uint32_t FormatOf(const char16_t* name) { return RegisterFormat(name); }

    // Puts `bytes` as the block of `format`, as another program would.
    void Put(uint32_t format, const std::string& bytes) {
        blocks[format] = Block(bytes.begin(), bytes.end());
    }
    void PutText(const std::u16string& text) {
        Block block((text.size() + 1) * 2, 0);
        std::memcpy(block.data(), text.data(), text.size() * 2);
        blocks[kCfUnicodeText] = block;
    }

    // The block of `format` as bytes ("" when there is none), and the
    // Unicode-text block as text up to its first 0 unit.
    std::string Bytes(uint32_t format) const {
        auto it = blocks.find(format);
        return it == blocks.end() ? std::string()
                                  : std::string(it->second.begin(), it->second.end());
    }
    std::u16string Text() const {
        const std::string bytes = Bytes(kCfUnicodeText);
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        return text.substr(0, text.find(u'\0'));
    }

  private:
    bool open_ = false;
    std::map<uint32_t, Block> pending_;  // the blocks as the current opening sees them
};

}  // namespace tav::test
