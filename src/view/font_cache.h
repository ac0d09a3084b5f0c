// The style fonts of a view: one font per StyleCode, made from the view's
// FontSpec on first use and kept in the view's cache list until the view
// goes. The text view and the outline view each keep a cache of their own
// and reach it through these functions.
//
// Cost: one font and one small node per distinct StyleCode.
#pragma once

#include <cstdint>

#include "platform/surface.h"
#include "view/display_font.h"

namespace tav {

struct FontCacheNode {
    FontCacheNode* next;
    SurfaceObject font;  // 0 when deleted or when the platform could not make it
    uint8_t styleCode;
};

// Request bit of the style-font selection: also set the text colour of the style.
constexpr uint32_t kStyleColour = 0x100;

// A view's fonts as the functions below need them: the surface they are
// made on, the view's FontSpec and its cache list. All borrowed.
struct StyleFonts {
    Surface* surface;
    const FontSpec* font;
    FontCacheNode** cache;
};

// A new font for `styleCode` in the face of `font`: large (0x04) is 5/4 of
// the FontSpec height (20 for height 0), else small (0x02) 6/8 (14 for 0);
// bold (0x08) weighs 700. Returns 0 when the surface cannot make it;
// otherwise the caller owns the font.
SurfaceObject MakeStyleFont(Surface* surface, const FontSpec& font, uint8_t styleCode);

// Selects the cached font of StyleCode request & 0x1F, making and caching it
// on first use, and returns the font it replaced, which the caller selects
// back when done. With kStyleColour in `request` also sets the text colour:
// blue for StyleCodes with both 0x04 and 0x08, else black. When no font can
// be had (the platform refuses it, or there is no memory for its node)
// nothing is selected and 0 is returned: selecting 0 back is harmless.
// *noMemory (optional out) is set when it was memory that ran out, so that
// a layout does not measure in the wrong font and call it done.
SurfaceObject SelectCachedStyleFont(const StyleFonts& fonts, uint32_t request,
                                    bool* noMemory = nullptr);

// Selects the style font of `attribute` (with the `request` bits) when its
// StyleCode differs from that of `*current`, which then becomes `attribute`;
// keeps in `*saved` the first font replaced, which the caller selects back
// when done. *noMemory (optional out) as SelectCachedStyleFont's.
void FollowStyle(const StyleFonts& fonts, uint8_t attribute, uint32_t request, uint8_t* current,
                 SurfaceObject* saved, bool* noMemory = nullptr);

// Deletes every cached font; the nodes stay, emptied, so the fonts can be
// made again.
void DeleteCachedFonts(Surface* surface, FontCacheNode* cache);

// Deletes every cached font and releases every node; *cache becomes nullptr.
void ReleaseFontCache(Surface* surface, FontCacheNode** cache);

}  // namespace tav
