// Move-only owners of the C libraries' objects the renderer uses.
#pragma once

#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <hb.h>

namespace placard {

template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const {
    if (p) Free(p);
  }
};

struct GifReaderClose {
  void operator()(GifFileType* g) const {
    int error = 0;
    if (g) DGifCloseFile(g, &error);
  }
};

struct GifWriterClose {
  void operator()(GifFileType* g) const {
    int error = 0;
    if (g) EGifCloseFile(g, &error);
  }
};

using FtLibrary = std::unique_ptr<FT_LibraryRec_, FreeWith<FT_Done_FreeType>>;
using FtFace = std::unique_ptr<FT_FaceRec_, FreeWith<FT_Done_Face>>;
using HbBlob = std::unique_ptr<hb_blob_t, FreeWith<hb_blob_destroy>>;
using HbFace = std::unique_ptr<hb_face_t, FreeWith<hb_face_destroy>>;
using HbFont = std::unique_ptr<hb_font_t, FreeWith<hb_font_destroy>>;
using HbBuffer = std::unique_ptr<hb_buffer_t, FreeWith<hb_buffer_destroy>>;
using GifReader = std::unique_ptr<GifFileType, GifReaderClose>;
using GifWriter = std::unique_ptr<GifFileType, GifWriterClose>;

}  // namespace placard
