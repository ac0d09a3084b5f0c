// The .reg text on its own: what it writes back for each form it reads, and
// where a value set lands. Values read and written through the file are the
// file registry's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reg_text.h"
#include "platform/registry.h"

namespace tav::test {
namespace {

// Writes a byte-order mark FF FE, then each unit low byte first, so u"A" gives FF FE 41 00.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// Writes the big-endian form: FE FF, then each unit high byte first, so u"A" gives FE FF 00 41.
std::string Utf16Be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    return bytes;
}

TEST(RegTextTest, WritesWhatItReadsAsUtf8WithLfLineEnds) {
    // A key line with its LF, shared by the expected texts below.
    const std::string key = "[HKEY_CURRENT_USER\\Software\\A]\n";
    const std::string hebrew = "\"Name\"=\"\xD7\x93\xD7\x95\"\n";  // dalet, vav
    struct Case {
        const char* why;
        std::string bytes;
        std::string text;
    };
    // In every case the formatted result is UTF-8 with LF line ends and no byte-order mark.
    // Comments and continued lines come back as read, and a final line without a line end gains
    // one.
    const Case cases[] = {
        {"no bytes: the header is added", "", "Windows Registry Editor Version 5.00\n\n"},
        {"CR LF", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"X\"=dword:00000001\r\n",
         "REGEDIT4\n\n" + key + "\"X\"=dword:00000001\n"},
        {"a byte-order mark", "\xEF\xBB\xBFREGEDIT4\n" + key, "REGEDIT4\n" + key},
        {"UTF-16, little-endian",
         Utf16Le(u"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
                 u"\"Name\"=\"\u05D3\u05D5\"\r\n"),
         "REGEDIT4\n" + key + hebrew},
        {"UTF-16, big-endian",
         Utf16Be(u"REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"Name\"=\"\u05D3\u05D5\"\n"),
         "REGEDIT4\n" + key + hebrew},
        {"the last line without its line end", "REGEDIT4\n" + key + "\"X\"=dword:00000001",
         "REGEDIT4\n" + key + "\"X\"=dword:00000001\n"},
        {"comments before the header", "; exported\n\nREGEDIT4\n", "; exported\n\nREGEDIT4\n"},
        {"a value continued over lines, as written",
         "REGEDIT4\n" + key + "\"B\"=hex:01,\\\n      02\n",
         "REGEDIT4\n" + key + "\"B\"=hex:01,\\\n      02\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RegText text;
        std::string reason;
        // On failure ParseRegText fills reason, which is shown with the assertion.
        ASSERT_TRUE(ParseRegText(c.bytes, &text, &reason)) << reason;
        EXPECT_EQ(FormatRegText(text), c.text);
    }
}

TEST(RegTextTest, ANewValueGoesAfterItsKeysLastValue) {
    // A dword given as four bytes, low byte first: 02 00 00 00 is written as dword:00000002.
    const uint8_t two[4] = {2, 0, 0, 0};
    struct Case {
        const char* why;
        std::string before;
        // The key path is below HKEY_CURRENT_USER, so "B" lands as [HKEY_CURRENT_USER\B].
        const char* key;
        const char* name;
        std::string after;
    };
    // Key and value names match without regard to case, so "A" finds [HKEY_CURRENT_USER\a] and "N"
    // finds "n". The later match is the one changed, and its own spelling is kept. A key not found
    // goes at the end, after a blank line.
    const Case cases[] = {
        {"a new key stands apart from the text before it",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000001\n", "B", "N",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000001\n\n"
         "[HKEY_CURRENT_USER\\B]\n\"N\"=dword:00000002\n"},
        {"a key named twice takes the value in its later section",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000001\n[HKEY_CURRENT_USER\\B]\n"
         "[HKEY_CURRENT_USER\\a]\n",
         "A", "N",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"X\"=dword:00000001\n[HKEY_CURRENT_USER\\B]\n"
         "[HKEY_CURRENT_USER\\a]\n\"N\"=dword:00000002\n"},
        {"a value named twice: the later one is the value",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=dword:00000001\n\"n\"=dword:00000005\n", "A", "N",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=dword:00000001\n\"n\"=dword:00000002\n"},
        {"a value continued over lines becomes one line",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=hex:01,\\\n  02\n\"Z\"=dword:00000000\n", "A",
         "N", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"N\"=dword:00000002\n\"Z\"=dword:00000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RegText text;
        std::string reason;
        ASSERT_TRUE(ParseRegText(c.before, &text, &reason)) << reason;
        // Returns true because the value was added or changed.
        EXPECT_TRUE(SetRegValue(&text, c.key, c.name, kRegDword, two, sizeof two));
        EXPECT_EQ(FormatRegText(text), c.after);
        // Setting the same data again returns false, and the text stays as it was, as the last
        // check confirms.
        EXPECT_FALSE(SetRegValue(&text, c.key, c.name, kRegDword, two, sizeof two))
            << "the same value again changes nothing";
        // The found item holds the raw four bytes, not their text form.
        const RegItem* item = FindRegValue(text, c.key, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->data, std::vector<uint8_t>(two, two + 4));
        EXPECT_EQ(FormatRegText(text), c.after);
    }
}

}  // namespace
}  // namespace tav::test
