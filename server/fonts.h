// The lettering's fonts: chosen by measured coverage of what Chinese users
// type, with per-character fall-back to the next best font.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "owners.h"

namespace placard {

// The 6,763 hanzi of GB2312 (rows 0xB0-0xF7), by iconv.
std::vector<char32_t> Gb2312Hanzi();
// GB2312's symbol rows 0xA1 and 0xA3: CJK and full-width punctuation.
std::vector<char32_t> FullWidthPunctuation();

struct FontChoice {
  std::string path;
  int index = 0;     // face in a collection
  int covered = 0;   // of the hanzi, punctuation and printable ASCII
};

// Every face of every font file under dirs, best coverage first (ties:
// regular style first, then path and face order).
std::vector<FontChoice> RankFonts(const std::vector<std::string>& dirs);

// The fonts the renderer draws with: the best-covering face first, then up
// to two faces from other files for what it lacks. Shaping data is shared
// and immutable; FreeType faces come from a pool, one set per thread at work.
class Fonts {
 public:
  struct Face {
    FontChoice choice;
    std::shared_ptr<const std::string> data;
    HbFace hb_face;
    HbFont hb_font;  // scale = units per em
    unsigned upem = 1000;
    double ascent = 0.8, descent = 0.2;  // in em
  };
  // A FreeType library with one face per entry of faces().
  struct Raster {
    FtLibrary library;
    std::vector<FtFace> faces;
  };

  static std::unique_ptr<Fonts> Load(const std::vector<std::string>& dirs, std::string& error);

  const std::vector<Face>& faces() const { return faces_; }
  // The first face with a glyph for c, or -1; glyph in *glyph.
  int FaceFor(char32_t c, unsigned* glyph = nullptr) const;

  // Borrow a raster set for the length of one render.
  class Lease {
   public:
    Lease(const Fonts& fonts, std::unique_ptr<Raster> r) : fonts_(&fonts), raster_(std::move(r)) {}
    Lease(Lease&&) = default;
    ~Lease();
    Raster& operator*() const { return *raster_; }
    explicit operator bool() const { return raster_ != nullptr; }

   private:
    const Fonts* fonts_;
    std::unique_ptr<Raster> raster_;
  };
  Lease Borrow() const;

 private:
  std::unique_ptr<Raster> MakeRaster() const;

  std::vector<Face> faces_;
  mutable std::mutex pool_mutex_;
  mutable std::vector<std::unique_ptr<Raster>> pool_;
};

// Where the renderer looks for fonts: data_dir/fonts, then the system's.
std::vector<std::string> FontDirs(const std::string& data_dir);

}  // namespace placard
