/*
 * Allocates a block with Alloc; only when that fails does it show the out-of-memory message box,
 * then save the settings before returning nullptr to the caller.
 */
#include "app/alloc_or_abort.h"

#include "platform/alloc.h"
#include "platform/constants.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace tav {

const char16_t kOutOfMemoryText[] = u"There is not enough memory, aborting";

void* AllocOrAbort(size_t size) {
    void* block = Alloc(size);
    if (block != nullptr)
        return block;
    ShowMessageBox(0, kOutOfMemoryText, u"Error", kMbOk | kMbIconHand);
    SaveSettings();
    return nullptr;
}

}  // namespace tav
