/*
 * Creates, reconfigures and destroys TextViews: the view with its optional line table, its fonts
 * through the view's own font cache, and its size. SetViewFont and SetViewSize both lay out the
 * view's current document again with PreviousDocument::kKeep. Only SetViewFont paints afterwards,
 * so a caller of SetViewSize paints itself. DestroyTextView releases everything the view owns, its
 * document included.
 */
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
    // The raw allocation is value-initialised on the next line, so every pointer, counter and the
    // shown page start at zero before the given fields are set.
    auto* view = static_cast<TextView*>(Alloc(sizeof(TextView)));
    if (view == nullptr)
        return nullptr;
    *view = TextView{};
    view->surface = surface;
    view->font = font;
    // Without a rect the view keeps a zero position and size until SetViewSize gives it one.
    if (rect != nullptr) {
        view->left = rect->left;
        view->top = rect->top;
        view->width = rect->right - rect->left;
        view->height = rect->bottom - rect->top;
    }
    if (capacity != 0) {
        // One entry beyond capacity holds the terminator, whose attribute 0 ends the table;
        // zeroing entry 0 makes the fresh table read as empty. If the allocation fails, capacity
        // stays 0.
        view->lines = AllocArray<LineEntry>(size_t{capacity} + 1);
        if (view->lines != nullptr) {
            view->lines[0] = LineEntry{};
            view->capacity = capacity;
        }
    }
    return view;
}

SurfaceObject CreateStyleFont(const TextView* view, uint8_t styleCode) {
    return MakeStyleFont(view->surface, view->font, styleCode);
}

StyleFonts StyleFontsOf(TextView* view) {
    return StyleFonts{view->surface, &view->font, &view->fontCache};
}

SurfaceObject SelectStyleFont(TextView* view, uint32_t request, bool* noMemory) {
    if (noMemory != nullptr)
        *noMemory = false;
    if (view == nullptr)
        return 0;
    return SelectCachedStyleFont(StyleFontsOf(view), request, noMemory);
}

int32_t SetViewFont(TextView* view, const FontSpec* font) {
    if (view == nullptr)
        return kMissing;
    if (font == nullptr) {
        // Only the fonts go; the nodes remain with their StyleCodes, to be refilled when a style
        // font is next selected.
        DeleteCachedFonts(view->surface, view->fontCache);
        return 0;
    }
    view->font = *font;
    // Each old font is deleted before its replacement is made in the new face, keeping one live
    // font per node.
    for (FontCacheNode* node = view->fontCache; node != nullptr; node = node->next) {
        if (node->font != 0)
            view->surface->DeleteObject(node->font);
        node->font = CreateStyleFont(view, node->styleCode);
    }
    // A failed layout returns 1 at once, so nothing is painted from a stale line table.
    if (LayoutDocument(view, view->document, PreviousDocument::kKeep) != 0)
        return 1;
    return PaintView(view, Background::kErase);
}

int32_t SetViewSize(TextView* view, int32_t width, int32_t height) {
    if (view == nullptr)
        return kMissing;
    if (width < 1 || height < 1)
        return kBadSize;
    view->width = width;
    view->height = height;
    return LayoutDocument(view, view->document, PreviousDocument::kKeep);
}

void DestroyTextView(TextView* view) {
    if (view == nullptr)
        return;
    Free(view->document);
    Free(view->lines);
    ReleaseFontCache(view->surface, &view->fontCache);
    Free(view);
}

}  // namespace tav
