// Resource identifiers of the caption-button glyphs (RCDATA, PNG with alpha).
#pragma once

#define IDR_GLYPH_HELP 301
#define IDR_GLYPH_MENU 302
#define IDR_GLYPH_MINIMIZE 303
#define IDR_GLYPH_MAXIMIZE 304
#define IDR_GLYPH_RESTORE 305
#define IDR_GLYPH_CLOSE 306
