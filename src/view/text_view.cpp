#include "view/text_view.h"

#include "platform/alloc.h"
#include "store/document.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav {

TextView* CreateTextView(Surface* surface, const SurfaceRect* rect, const FontSpec& font,
                         uint16_t capacity) {
    if (surface == nullptr)
        return nullptr;
    auto* view = static_cast<TextView*>(Alloc(sizeof(TextView)));
    if (view == nullptr)
        return nullptr;
    *view = TextView{};
    view->surface = surface;
    view->font = font;
    if (rect != nullptr) {
        view->left = rect->left;
        view->top = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    if (capacity != 0) {
        view->lines = AllocArray<LineEntry>(size_t{capacity} + 1);
        if (view->lines != nullptr) {
            view->lines[0] = LineEntry{};
            view->capacity = capacity;
        }
    }
    return view;
}

SurfaceObject CreateStyleFont(const TextView* view, uint8_t styleCode) {
    LogicalFont font{};
    CopyFaceName(font.faceName, view->font.faceName);
    font.height = StyleFontHeight(styleCode, view->font.height);
    font.weight = IsBold(styleCode) ? kWeightBold : kWeightNormal;
    return view->surface->CreateFontIndirect(font);
}

SurfaceObject SelectStyleFont(TextView* view, uint32_t request) {
    if (view == nullptr)
        return 0;
    const uint8_t style = StyleCode(static_cast<uint8_t>(request));
    FontCacheNode* node = view->fontCache;
    while (node != nullptr && node->styleCode != style)
        node = node->next;
    SurfaceObject font = node != nullptr ? node->font : 0;
    if (font == 0) {
        // A node emptied earlier stays behind the new one and is never found again.
        font = CreateStyleFont(view, style);
        auto* fresh = static_cast<FontCacheNode*>(Alloc(sizeof(FontCacheNode)));
        if (fresh == nullptr) {
            // No room to remember the font: rather than select a font nobody
            // would delete, select nothing.
            if (font != 0)
                view->surface->DeleteObject(font);
            font = 0;
        } else {
            *fresh = FontCacheNode{view->fontCache, font, style};
            view->fontCache = fresh;
        }
    }
    if ((request & kStyleColour) != 0)
        view->surface->SetTextColor(IsBlue(style) ? kBlue : kBlack);
    if (font == 0)
        return 0;
    return view->surface->SelectObject(font);
}

int32_t SetViewFont(TextView* view, const FontSpec* font) {
    if (view == nullptr)
        return -1;
    if (font == nullptr) {
        for (FontCacheNode* node = view->fontCache; node != nullptr; node = node->next) {
            if (node->font != 0)
                view->surface->DeleteObject(node->font);
            node->font = 0;
        }
        return 0;
    }
    view->font = *font;
    for (FontCacheNode* node = view->fontCache; node != nullptr; node = node->next) {
        if (node->font != 0)
            view->surface->DeleteObject(node->font);
        node->font = CreateStyleFont(view, node->styleCode);
    }
    if (LayoutDocument(view, view->document, false) != 0)
        return 1;
    return PaintView(view, true);
}

int32_t SetViewSize(TextView* view, int32_t width, int32_t height) {
    if (view == nullptr)
        return -1;
    if (width < 1 || height < 1)
        return -5;
    view->width = width;
    view->height = height;
    return LayoutDocument(view, view->document, false);
}

void DestroyTextView(TextView* view) {
    if (view == nullptr)
        return;
    Free(view->document);
    Free(view->lines);
    FontCacheNode* node = view->fontCache;
    while (node != nullptr) {
        FontCacheNode* next = node->next;
        if (node->font != 0)
            view->surface->DeleteObject(node->font);
        Free(node);
        node = next;
    }
    Free(view);
}

}  // namespace tav
