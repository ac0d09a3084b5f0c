/*
 * Keeps a view's fonts in a singly linked list with one node per StyleCode. SelectCachedStyleFont
 * searches the list, makes a font with MakeStyleFont on a miss and pushes a new node at the head.
 * FollowStyle calls it only when the StyleCode changes and remembers the first font replaced.
 * DeleteCachedFonts empties nodes but keeps them, while ReleaseFontCache frees them all.
 */
#include "view/font_cache.h"

#include "platform/alloc.h"
#include "store/document.h"

namespace tav {

SurfaceObject MakeStyleFont(Surface* surface, const FontSpec& font, uint8_t styleCode) {
    LogicalFont logical{};
    CopyFaceName(logical.faceName, font.faceName);
    logical.height = StyleFontHeight(styleCode, font.height);
    logical.weight = IsBold(styleCode) ? kWeightBold : kWeightNormal;
    return surface->CreateFontIndirect(logical);
}

SurfaceObject SelectCachedStyleFont(const StyleFonts& fonts, uint32_t request, bool* noMemory) {
    if (noMemory != nullptr)
        *noMemory = false;
    Surface* surface = fonts.surface;
    // The cast keeps only the attribute byte, so kStyleColour (0x100) never reaches the StyleCode
    // the list is searched by.
    const uint8_t style = StyleCode(static_cast<uint8_t>(request));
    FontCacheNode* node = *fonts.cache;
    while (node != nullptr && node->styleCode != style)
        node = node->next;
    SurfaceObject font = node != nullptr ? node->font : 0;
    if (font == 0) {
        // A node emptied earlier stays behind the new one and is never found again.
        font = MakeStyleFont(surface, *fonts.font, style);
        auto* fresh = static_cast<FontCacheNode*>(Alloc(sizeof(FontCacheNode)));
        if (fresh == nullptr) {
            // No room to remember the font: rather than select a font nobody
            // would delete, select nothing.
            if (font != 0)
                surface->DeleteObject(font);
            font = 0;
            if (noMemory != nullptr)
                *noMemory = true;
        } else {
            *fresh = FontCacheNode{*fonts.cache, font, style};
            *fonts.cache = fresh;
        }
    }
    if ((request & kStyleColour) != 0)
        surface->SetTextColor(IsBlue(style) ? kBlue : kBlack);
    if (font == 0)
        return 0;
    return surface->SelectObject(font);
}

void FollowStyle(const StyleFonts& fonts, uint8_t attribute, uint32_t request, uint8_t* current,
                 SurfaceObject* saved, bool* noMemory) {
    if (noMemory != nullptr)
        *noMemory = false;
    // The XOR, masked to the StyleCode, is nonzero only when the style bits differ; e.g. 0x88
    // after 0x08 selects nothing, since only the shown bit changed.
    if (StyleCode(attribute ^ *current) != 0) {
        const SurfaceObject previous = SelectCachedStyleFont(fonts, attribute | request, noMemory);
        // Later replacements are cached fonts; only the first is the font the caller had.
        if (*saved == 0)
            *saved = previous;
    }
    *current = attribute;
}

void DeleteCachedFonts(Surface* surface, FontCacheNode* cache) {
    for (FontCacheNode* node = cache; node != nullptr; node = node->next) {
        if (node->font != 0)
            surface->DeleteObject(node->font);
        // Zeroing the handle makes a later selection make the font again rather than select a
        // deleted one.
        node->font = 0;
    }
}

void ReleaseFontCache(Surface* surface, FontCacheNode** cache) {
    FontCacheNode* node = *cache;
    while (node != nullptr) {
        // next is read before Free releases the node.
        FontCacheNode* next = node->next;
        if (node->font != 0)
            surface->DeleteObject(node->font);
        Free(node);
        node = next;
    }
    *cache = nullptr;
}

}  // namespace tav
