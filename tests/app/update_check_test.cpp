// The update address: the query encoding, the whole address, its 200-unit
// bound, and the command that hands it to the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "app/main_window.h"
#include "app/update_check.h"
#include "fakes/core_fixture.h"
#include "platform/messages.h"

namespace tav::test {
namespace {

constexpr WindowHandle kOwner = 0x4321;

std::u16string Encoded(const std::u16string& text) {
    char16_t buffer[64];
    size_t length = 0;
    EXPECT_EQ(AppendQueryText(buffer, 64, &length, text.c_str()), 0);
    EXPECT_EQ(buffer[length], 0);
    return std::u16string(buffer, length);
}

using UpdateCheckTest = CoreTest;

TEST_F(UpdateCheckTest, QueryTextIsEncodedUnitByUnit) {
    struct Case {
        std::u16string text, encoded;
    };
    const Case cases[] = {
        {u"Kestrovan/Tavrelon", u"Kestrovan/Tavrelon"},
        {u"AZaz09./", u"AZaz09./"},
        {u" ", u"+"},
        {u"(", u"%28"},
        {u")", u"%29"},
        {u"-", u"%2D"},
        {u"My Product (Beta)-2.0/x", u"My+Product+%28Beta%29%2D2.0/x"},
        {u"\u0001", u"%01"},   // at least two digits
        {u"\u05D0", u"%5D0"},  // as many as the value needs, upper case
        {u"\uFFFF", u"%FFFF"},
        {u"&=?%", u"%26%3D%3F%25"},  // the query's own characters never pass raw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoded.begin(), c.encoded.end()));
        EXPECT_EQ(Encoded(c.text), c.encoded);
    }
}

TEST_F(UpdateCheckTest, TheAddressNamesTheFamilyTheProductAndTheVersion) {
    char16_t buffer[kUpdateAddressCapacity];
    const std::u16string tail = u"/cgi-bin/upgrade?p=arm/Kestrovan/Tavrelon&v=1.84b";
    for (const std::u16string& server :
         {std::u16string(kUpdateServer), std::u16string(u"http://updates.example.net:8080")}) {
        const int32_t length = BuildUpdateAddress(server.c_str(), buffer, kUpdateAddressCapacity);
        EXPECT_EQ(std::u16string(buffer), server + tail);
        EXPECT_EQ(length, static_cast<int32_t>((server + tail).size()));
    }
}

// The address never runs past its 200 units: what would not fit is refused
// whole, and nothing beyond the buffer is touched.
TEST_F(UpdateCheckTest, AnAddressBeyondTwoHundredUnitsIsRefused) {
    const std::u16string tail = u"/cgi-bin/upgrade?p=arm/Kestrovan/Tavrelon&v=1.84b";
    const size_t fits = kUpdateAddressCapacity - 1 - tail.size();  // with the terminator
    char16_t buffer[kUpdateAddressCapacity + 8];
    for (const size_t serverLength : {fits, fits + 1, size_t{400}}) {
        SCOPED_TRACE(serverLength);
        const std::u16string server = u"https://" + std::u16string(serverLength - 8, u'x');
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const int32_t length = BuildUpdateAddress(server.c_str(), buffer, kUpdateAddressCapacity);
        if (serverLength == fits) {
            EXPECT_EQ(length, static_cast<int32_t>(kUpdateAddressCapacity - 1));
            EXPECT_EQ(std::u16string(buffer), server + tail);
        } else {
            EXPECT_EQ(length, -5);
            EXPECT_EQ(buffer[0], 0) << "an empty address, not a cut one";
        }
        for (size_t i = kUpdateAddressCapacity; i < kUpdateAddressCapacity + 8; ++i)
            EXPECT_EQ(buffer[i], u'#') << "written past the buffer at " << i;
    }

    // An encoded unit that would not fit whole is not begun: the buffer is
    // cut back to where it stood.
    char16_t small[8] = {u'a', u'b', 0};
    size_t length = 2;
    EXPECT_EQ(AppendQueryText(small, 8, &length, u"xy\u05D0"), -5);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::u16string(small), u"ab");
    EXPECT_EQ(AppendQueryText(small, 8, &length, u"x\u05D0"), 0);
    EXPECT_EQ(std::u16string(small), u"abx%5D0");
}

TEST_F(UpdateCheckTest, CheckForUpdatesHandsTheAddressToTheDesktop) {
    EXPECT_EQ(MainWindowProc(kOwner, kWmCommand, kCmdCheckForUpdates, 0), 0);
    ASSERT_EQ(shell.pages.size(), 1u);
    EXPECT_EQ(shell.pages[0].owner, kOwner);
    EXPECT_EQ(shell.pages[0].address,
              std::u16string(kUpdateServer) + u"/cgi-bin/upgrade?p=arm/Kestrovan/Tavrelon&v=1.84b");
    EXPECT_TRUE(shell.boxes.empty()) << "nothing is reported";

    // Without a desktop to hand it to, nothing happens.
    gPlatform.shell = nullptr;
    CheckForUpdates(kOwner);
}

}  // namespace
}  // namespace tav::test
