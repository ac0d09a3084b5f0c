// The Choose Font dialog over whatever font families the desktop reports
// (empty names, names longer than the field, odd code units, repeats, any
// charset) and whatever text the size list's items hold, driven by random
// picks and clicks: the choice it hands back must be a terminated face name,
// a letter base the reader draws Hebrew at, and a size read from the item's
// leading digits; the face list and every preview font must go back.
//
// Input: 1 byte with the number of families F (0..63), per family 1 byte of
// charset and 1 byte of length L (0..47) and L UTF-16 units (2 bytes each,
// little-endian), then operations of 2 bytes (what, argument) to the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/font_dialog.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_window_host.h"
#include "fakes/recording_surface.h"
#include "fuzz_check.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "state/app_state.h"

namespace {

using tav::fuzz::Check;

constexpr tav::WindowHandle kOwner = 0x1234;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tav::test::FakeDialogHost;
    if (size < 1 || size > 8192)
        return 0;
    const int64_t live = tav::AllocLiveBlocks();
    tav::test::RecordingSurface ownerSurface;
    ownerSurface.record = false;
    ownerSurface.families.clear();
    size_t at = 1;
    const int families = data[0] % 64;
    for (int f = 0; f < families && at + 2 <= size; ++f) {
        tav::FontFamily family{};
        family.charset = data[at];
        const size_t length = data[at + 1] % 48;
        at += 2;
        std::u16string name;
        for (size_t i = 0; i < length && at + 2 <= size; ++i, at += 2)
            name.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
        // The platform hands over at most the field, terminated.
        const size_t kept = std::min<size_t>(name.size(), tav::kFaceNameCapacity - 1);
        std::memcpy(family.faceName, name.data(), kept * sizeof(char16_t));
        family.faceName[kept] = 0;
        ownerSurface.families.push_back(family);
    }

    tav::test::RecordingSurface dialogSurface;
    dialogSurface.record = false;
    tav::test::FakeWindowHost window;
    window.surface = &ownerSurface;
    FakeDialogHost dialogs;
    dialogs.surface = &dialogSurface;
    tav::gPlatform = tav::Platform{};
    tav::gPlatform.window = &window;
    tav::gPlatform.dialogs = &dialogs;

    const uint8_t* ops = data + at;
    const size_t opCount = (size - at) / 2;
    dialogs.script = [&](tav::WindowHandle dialog) {
        for (size_t k = 0; k < opCount && !dialogs.Get(dialog).ended; ++k) {
            const uint8_t what = ops[2 * k] % 7;
            const uint8_t arg = ops[2 * k + 1];
            FakeDialogHost::Control* faces = dialogs.Find(dialog, tav::kFaceListId);
            FakeDialogHost::Control* sizes = dialogs.Find(dialog, tav::kSizeListId);
            switch (what) {
                case 0:
                    if (faces != nullptr && !faces->items.empty())
                        dialogs.Pick(dialog, tav::kFaceListId,
                                     arg % static_cast<int32_t>(faces->items.size()));
                    break;
                case 1:
                    if (sizes != nullptr && !sizes->items.empty())
                        dialogs.Pick(dialog, tav::kSizeListId,
                                     arg % static_cast<int32_t>(sizes->items.size()));
                    break;
                case 2:
                    dialogs.Click(dialog, tav::kBase224Id);
                    break;
                case 3:
                    dialogs.Click(dialog, tav::kBase1488Id);
                    break;
                case 4:
                    // A size item of any text: digits, signs, huge numbers.
                    if (sizes != nullptr && !sizes->items.empty()) {
                        std::u16string text;
                        for (int i = 0; i < arg % 12; ++i)
                            text.push_back(static_cast<char16_t>(u'0' + (arg * (i + 7)) % 12));
                        sizes->items[arg % sizes->items.size()] = text;
                        dialogs.Pick(dialog, tav::kSizeListId,
                                     arg % static_cast<int32_t>(sizes->items.size()));
                    }
                    break;
                case 5:
                    dialogs.Send(dialog, tav::kWmCommand,
                                 FakeDialogHost::Command(tav::kFaceListId, tav::kNotifySetFocus));
                    break;
                case 6:
                    dialogs.Send(dialog, tav::kWmCommand,
                                 arg % 2 == 0 ? tav::kIdOk : tav::kIdCancel);
                    break;
            }
        }
    };

    tav::FontSpec edited{};
    std::memcpy(edited.faceName, u"David CLM", sizeof(u"David CLM"));
    edited.height = 16;
    edited.asciiBase = 1488;
    tav::RunFontDialog(kOwner, &edited);

    Check(std::memchr(edited.faceName, 0, sizeof edited.faceName) != nullptr);
    Check(edited.asciiBase == 97 || edited.asciiBase == 224 || edited.asciiBase == 1488);
    Check(edited.height >= 0);
    Check(dialogs.dcsOut == 0 && window.dcsOut == 0);
    Check(dialogSurface.LiveObjects() == 0 && ownerSurface.LiveObjects() == 0);
    Check(dialogSurface.misuse.empty() && ownerSurface.misuse.empty());
    tav::gPlatform = tav::Platform{};
    Check(tav::AllocLiveBlocks() == live);
    return 0;
}
