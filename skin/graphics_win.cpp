#include "graphics_win.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gdiplus_win.h"

namespace gfx {

namespace flat = Gdiplus::DllExports;
using Gdiplus::GpStatus;

namespace {

std::atomic<int> lastStatus{Gdiplus::Ok};

bool Check(GpStatus status) {
  lastStatus = status;
  return status == Gdiplus::Ok;
}

// Calls on an object whose create failed: refused here, as GDI+ would.
bool Refuse() { return Check(Gdiplus::InvalidParameter); }

}  // namespace

std::wstring Wide(const Text& gbk) {
  const Bytes units = TextToUtf16(gbk, 936);
  std::wstring wide(units.size() / 2, L'\0');
  if (!wide.empty()) std::memcpy(&wide[0], units.data(), wide.size() * 2);
  while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
  return wide;
}

namespace {

Gdiplus::GpRectF Native(RectF r) { return Gdiplus::GpRectF(r.x, r.y, r.width, r.height); }

// A stream over a copy of the bytes: a moveable, zeroed block that the
// stream does not own, so that the caller frees it after the stream.
bool OpenMemoryStream(const Bytes& bytes, UniqueGlobal& block, ComPtr<IStream>& stream) {
  if (bytes.empty()) return Check(Gdiplus::InvalidParameter);
  UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size()));
  if (!memory) return Check(Gdiplus::OutOfMemory);
  void* p = GlobalLock(memory.get());
  if (!p) return Check(Gdiplus::OutOfMemory);
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(memory.get());
  ComPtr<IStream> s;
  if (FAILED(CreateStreamOnHGlobal(memory.get(), FALSE, s.put()))) return Check(Gdiplus::Win32Error);
  // The block may be larger than asked for; the stream ends with the bytes.
  ULARGE_INTEGER size;
  size.QuadPart = bytes.size();
  s->SetSize(size);
  block = std::move(memory);
  stream = std::move(s);
  return true;
}

bool FindPngEncoder(CLSID& clsid) {
  static const GUID kPngFormat = {
      0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  UINT count = 0, size = 0;
  if (!Check(flat::GdipGetImageEncodersSize(&count, &size)) || count == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (!Check(flat::GdipGetImageEncoders(count, size, codecs))) return false;
  for (UINT i = 0; i < count; ++i) {
    if (IsEqualGUID(codecs[i].FormatID, kPngFormat)) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return Check(Gdiplus::UnknownImageFormat);
}

}  // namespace

int LastStatus() { return lastStatus; }

// ---- Path -------------------------------------------------------------

Path::Path() {
  if (!Check(flat::GdipCreatePath(Gdiplus::FillModeAlternate, &path_))) path_ = nullptr;
}
Path::~Path() {
  if (path_) flat::GdipDeletePath(path_);
}
Path::Path(Path&& other) noexcept : path_(std::exchange(other.path_, nullptr)) {}
Path& Path::operator=(Path&& other) noexcept {
  if (this != &other) {
    if (path_) flat::GdipDeletePath(path_);
    path_ = std::exchange(other.path_, nullptr);
  }
  return *this;
}

bool Path::AddLine(float x1, float y1, float x2, float y2) {
  if (!path_) return Refuse();
  return Check(flat::GdipAddPathLine(path_, x1, y1, x2, y2));
}
bool Path::AddArc(RectF box, float startAngle, float sweepAngle) {
  if (!path_) return Refuse();
  return Check(
      flat::GdipAddPathArc(path_, box.x, box.y, box.width, box.height, startAngle, sweepAngle));
}
bool Path::AddRectangle(RectF rect) {
  if (!path_) return Refuse();
  return Check(flat::GdipAddPathRectangle(path_, rect.x, rect.y, rect.width, rect.height));
}
bool Path::CloseFigure() {
  if (!path_) return Refuse();
  return Check(flat::GdipClosePathFigure(path_));
}
bool Path::Reset() {
  if (!path_) return Refuse();
  return Check(flat::GdipResetPath(path_));
}

// ---- brushes and pens ---------------------------------------------------

Brush::~Brush() {
  if (brush_) flat::GdipDeleteBrush(brush_);
}
Brush::Brush(Brush&& other) noexcept : brush_(std::exchange(other.brush_, nullptr)) {}
Brush& Brush::operator=(Brush&& other) noexcept {
  if (this != &other) {
    if (brush_) flat::GdipDeleteBrush(brush_);
    brush_ = std::exchange(other.brush_, nullptr);
  }
  return *this;
}

SolidBrush::SolidBrush(Argb colour) {
  Gdiplus::GpSolidFill* fill = nullptr;
  if (Check(flat::GdipCreateSolidFill(colour, &fill))) brush_ = fill;
}

LinearGradientBrush::LinearGradientBrush(PointF a, PointF b, Argb colourA, Argb colourB) {
  const Gdiplus::GpPointF pa(a.x, a.y), pb(b.x, b.y);
  Gdiplus::GpLineGradient* line = nullptr;
  if (Check(flat::GdipCreateLineBrush(&pa, &pb, colourA, colourB, Gdiplus::WrapModeTile, &line)))
    brush_ = line;
}

Pen::Pen(Argb colour, float width) {
  if (!Check(flat::GdipCreatePen1(colour, width, Gdiplus::UnitWorld, &pen_))) pen_ = nullptr;
}
Pen::Pen(const Brush& brush, float width) {
  if (!brush.native()) {
    Refuse();
    return;
  }
  if (!Check(flat::GdipCreatePen2(brush.native(), width, Gdiplus::UnitWorld, &pen_))) pen_ = nullptr;
}
Pen::~Pen() {
  if (pen_) flat::GdipDeletePen(pen_);
}
Pen::Pen(Pen&& other) noexcept : pen_(std::exchange(other.pen_, nullptr)) {}
Pen& Pen::operator=(Pen&& other) noexcept {
  if (this != &other) {
    if (pen_) flat::GdipDeletePen(pen_);
    pen_ = std::exchange(other.pen_, nullptr);
  }
  return *this;
}

// ---- fonts and string formats -------------------------------------------

Font::Font(const Text& face, float size, int style, int unit) {
  Gdiplus::GpFontFamily* family = nullptr;
  const std::wstring name = Wide(face);
  if (!Check(flat::GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family))) return;
  if (!Check(flat::GdipCreateFont(family, size, style, static_cast<Gdiplus::Unit>(unit), &font_)))
    font_ = nullptr;
  flat::GdipDeleteFontFamily(family);
}
Font Font::FromDc(HDC dc) {
  Font font;
  if (!dc) {
    Refuse();
    return font;
  }
  if (!Check(flat::GdipCreateFontFromDC(dc, &font.font_))) font.font_ = nullptr;
  return font;
}
Font::~Font() {
  if (font_) flat::GdipDeleteFont(font_);
}
Font::Font(Font&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    if (font_) flat::GdipDeleteFont(font_);
    font_ = std::exchange(other.font_, nullptr);
  }
  return *this;
}

StringFormat::StringFormat() {
  if (!Check(flat::GdipCreateStringFormat(0, LANG_NEUTRAL, &format_))) format_ = nullptr;
}
StringFormat::~StringFormat() {
  if (format_) flat::GdipDeleteStringFormat(format_);
}
StringFormat::StringFormat(StringFormat&& other) noexcept
    : format_(std::exchange(other.format_, nullptr)) {}
StringFormat& StringFormat::operator=(StringFormat&& other) noexcept {
  if (this != &other) {
    if (format_) flat::GdipDeleteStringFormat(format_);
    format_ = std::exchange(other.format_, nullptr);
  }
  return *this;
}
bool StringFormat::SetAlignment(int alignment) {
  if (!format_) return Refuse();
  return Check(
      flat::GdipSetStringFormatAlign(format_, static_cast<Gdiplus::StringAlignment>(alignment)));
}
bool StringFormat::SetLineAlignment(int alignment) {
  if (!format_) return Refuse();
  return Check(flat::GdipSetStringFormatLineAlign(
      format_, static_cast<Gdiplus::StringAlignment>(alignment)));
}
bool StringFormat::SetFlags(int flags) {
  if (!format_) return Refuse();
  return Check(flat::GdipSetStringFormatFlags(format_, flags));
}
bool StringFormat::SetTrimming(int trimming) {
  if (!format_) return Refuse();
  return Check(
      flat::GdipSetStringFormatTrimming(format_, static_cast<Gdiplus::StringTrimming>(trimming)));
}
bool StringFormat::SetHotkeyPrefix(int prefix) {
  if (!format_) return Refuse();
  return Check(flat::GdipSetStringFormatHotkeyPrefix(format_, prefix));
}

// ---- images and bitmaps -------------------------------------------------

void Image::Dispose() {
  if (image_) flat::GdipDisposeImage(std::exchange(image_, nullptr));
}
Image::~Image() { Dispose(); }  // before the stream and block members go
Image::Image(Image&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)),
      block_(std::move(other.block_)),
      stream_(std::move(other.stream_)) {}
Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    Dispose();
    stream_.reset();
    image_ = std::exchange(other.image_, nullptr);
    block_ = std::move(other.block_);
    stream_ = std::move(other.stream_);
  }
  return *this;
}

Image Image::FromBytes(const Bytes& bytes) {
  Image image;
  if (!OpenMemoryStream(bytes, image.block_, image.stream_)) return image;
  if (!Check(flat::GdipLoadImageFromStream(image.stream_.get(), &image.image_))) {
    image.image_ = nullptr;
    image.stream_.reset();
    image.block_.reset();
  }
  return image;
}

Image Image::FromFile(const Text& fileName) {
  Image image;
  const std::wstring name = Wide(fileName);
  if (!Check(flat::GdipLoadImageFromFile(name.c_str(), &image.image_))) image.image_ = nullptr;
  return image;
}

int Image::Width() const {
  UINT w = 0;
  if (!image_) return Refuse(), 0;
  return Check(flat::GdipGetImageWidth(image_, &w)) ? static_cast<int>(w) : 0;
}
int Image::Height() const {
  UINT h = 0;
  if (!image_) return Refuse(), 0;
  return Check(flat::GdipGetImageHeight(image_, &h)) ? static_cast<int>(h) : 0;
}
bool Image::RotateFlip(int type) {
  if (!image_) return Refuse();
  return Check(flat::GdipImageRotateFlip(image_, static_cast<Gdiplus::RotateFlipType>(type)));
}

int Image::FrameCount() const {
  if (!image_) return Refuse(), 0;
  UINT count = 0;
  // A picture without the time dimension (not a GIF) is one still frame.
  if (!Check(flat::GdipImageGetFrameCount(image_, &Gdiplus::FrameDimensionTime, &count)) || count == 0)
    return 1;
  return static_cast<int>(count);
}

std::vector<int> Image::FrameDelays() const {
  const int frames = FrameCount();
  if (frames < 2) return {};
  std::vector<int> delays(static_cast<size_t>(frames), 100);
  UINT size = 0;
  if (!Check(flat::GdipGetPropertyItemSize(image_, PropertyTagFrameDelay, &size)) ||
      size < sizeof(Gdiplus::PropertyItem))
    return delays;
  std::vector<std::uint8_t> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (!Check(flat::GdipGetPropertyItem(image_, PropertyTagFrameDelay, size, item))) return delays;
  // Hundredths of a second, one 32-bit value a frame.
  const size_t count = std::min<size_t>(item->length / 4, delays.size());
  for (size_t i = 0; i < count; ++i) {
    std::uint32_t hundredths;
    std::memcpy(&hundredths, static_cast<const std::uint8_t*>(item->value) + i * 4, 4);
    if (hundredths >= 2) delays[i] = static_cast<int>(std::min<std::uint32_t>(hundredths, 65535) * 10);
  }
  return delays;
}

bool Image::SelectFrame(int index) {
  if (!image_ || index < 0) return Refuse();
  return Check(flat::GdipImageSelectActiveFrame(image_, &Gdiplus::FrameDimensionTime,
                                                static_cast<UINT>(index)));
}

Bytes Image::SavePng() const {
  if (!image_) return Refuse(), Bytes();
  CLSID png;
  if (!FindPngEncoder(png)) return {};
  ComPtr<IStream> stream;
  // The stream owns this block and frees it with itself.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return Check(Gdiplus::Win32Error), Bytes();
  if (!Check(flat::GdipSaveImageToStream(image_, stream.get(), &png, nullptr))) return {};
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return Check(Gdiplus::Win32Error), Bytes();
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.get(), &block))) return Check(Gdiplus::Win32Error), Bytes();
  const void* p = GlobalLock(block);
  if (!p) return Check(Gdiplus::OutOfMemory), Bytes();
  const auto* first = static_cast<const std::uint8_t*>(p);
  Bytes out(first, first + stat.cbSize.QuadPart);
  GlobalUnlock(block);
  return out;
}

Bitmap::Bitmap(int width, int height) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Check(flat::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr,
                                            &bitmap)))
    image_ = bitmap;
}

Bitmap Bitmap::OverPixels(int width, int height, int stride, void* bits, bool premultiplied) {
  Bitmap bitmap;
  Gdiplus::GpBitmap* native = nullptr;
  const Gdiplus::PixelFormat format = premultiplied ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
  if (bits && Check(flat::GdipCreateBitmapFromScan0(width, height, stride, format,
                                                    static_cast<BYTE*>(bits), &native)))
    bitmap.image_ = native;
  else if (!bits)
    Refuse();
  return bitmap;
}

Bitmap Bitmap::FromBytes(const Bytes& bytes) {
  Bitmap bitmap;
  if (!OpenMemoryStream(bytes, bitmap.block_, bitmap.stream_)) return bitmap;
  Gdiplus::GpBitmap* native = nullptr;
  if (Check(flat::GdipCreateBitmapFromStream(bitmap.stream_.get(), &native))) {
    bitmap.image_ = native;
  } else {
    bitmap.stream_.reset();
    bitmap.block_.reset();
  }
  return bitmap;
}

Bitmap Bitmap::FromFile(const Text& fileName) {
  Bitmap bitmap;
  const std::wstring name = Wide(fileName);
  Gdiplus::GpBitmap* native = nullptr;
  if (Check(flat::GdipCreateBitmapFromFile(name.c_str(), &native))) bitmap.image_ = native;
  return bitmap;
}

UniqueBitmap Bitmap::ToHbitmap() const {
  if (!image_) return Refuse(), UniqueBitmap();
  HBITMAP h = nullptr;
  if (!Check(flat::GdipCreateHBITMAPFromBitmap(static_cast<Gdiplus::GpBitmap*>(image_), &h, 0)))
    return UniqueBitmap();
  return UniqueBitmap(h);
}

Argb Bitmap::GetPixel(int x, int y) const {
  if (!image_) return Refuse(), 0;
  Gdiplus::ARGB argb = 0;
  return Check(flat::GdipBitmapGetPixel(static_cast<Gdiplus::GpBitmap*>(image_), x, y, &argb))
             ? argb
             : 0;
}

// ---- Graphics -------------------------------------------------------------

Graphics Graphics::FromDc(HDC dc) {
  Graphics g;
  if (!dc) {
    Refuse();
    return g;
  }
  if (!Check(flat::GdipCreateFromHDC(dc, &g.graphics_))) g.graphics_ = nullptr;
  return g;
}
Graphics Graphics::FromImage(Image& image) {
  Graphics g;
  if (!image.native()) {
    Refuse();
    return g;
  }
  if (!Check(flat::GdipGetImageGraphicsContext(image.native(), &g.graphics_))) g.graphics_ = nullptr;
  return g;
}
Graphics::~Graphics() {
  if (graphics_) flat::GdipDeleteGraphics(graphics_);
}
Graphics::Graphics(Graphics&& other) noexcept : graphics_(std::exchange(other.graphics_, nullptr)) {}
Graphics& Graphics::operator=(Graphics&& other) noexcept {
  if (this != &other) {
    if (graphics_) flat::GdipDeleteGraphics(graphics_);
    graphics_ = std::exchange(other.graphics_, nullptr);
  }
  return *this;
}

bool Graphics::Clear(Argb colour) {
  if (!graphics_) return Refuse();
  return Check(flat::GdipGraphicsClear(graphics_, colour));
}
bool Graphics::SetSmoothingMode(int mode) {
  if (!graphics_) return Refuse();
  return Check(flat::GdipSetSmoothingMode(graphics_, static_cast<Gdiplus::SmoothingMode>(mode)));
}
bool Graphics::SetInterpolationMode(int mode) {
  if (!graphics_) return Refuse();
  return Check(
      flat::GdipSetInterpolationMode(graphics_, static_cast<Gdiplus::InterpolationMode>(mode)));
}
bool Graphics::SetCompositingQuality(int quality) {
  if (!graphics_) return Refuse();
  return Check(flat::GdipSetCompositingQuality(
      graphics_, static_cast<Gdiplus::CompositingQuality>(quality)));
}
bool Graphics::SetPixelOffsetMode(int mode) {
  if (!graphics_) return Refuse();
  return Check(
      flat::GdipSetPixelOffsetMode(graphics_, static_cast<Gdiplus::PixelOffsetMode>(mode)));
}
bool Graphics::SetClip(const Path& path) {
  if (!graphics_ || !path.native()) return Refuse();
  return Check(flat::GdipSetClipPath(graphics_, path.native(), Gdiplus::CombineModeReplace));
}
bool Graphics::FillPath(const Brush& brush, const Path& path) {
  if (!graphics_ || !brush.native() || !path.native()) return Refuse();
  return Check(flat::GdipFillPath(graphics_, brush.native(), path.native()));
}
bool Graphics::FillRectangle(const Brush& brush, RectF rect) {
  if (!graphics_ || !brush.native()) return Refuse();
  return Check(
      flat::GdipFillRectangle(graphics_, brush.native(), rect.x, rect.y, rect.width, rect.height));
}
bool Graphics::DrawPath(const Pen& pen, const Path& path) {
  if (!graphics_ || !pen.native() || !path.native()) return Refuse();
  return Check(flat::GdipDrawPath(graphics_, pen.native(), path.native()));
}
bool Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
  if (!graphics_ || !pen.native()) return Refuse();
  return Check(flat::GdipDrawLine(graphics_, pen.native(), x1, y1, x2, y2));
}
bool Graphics::DrawRectangle(const Pen& pen, RectF rect) {
  if (!graphics_ || !pen.native()) return Refuse();
  return Check(
      flat::GdipDrawRectangle(graphics_, pen.native(), rect.x, rect.y, rect.width, rect.height));
}

bool Graphics::DrawString(const Text& text, const Font& font, RectF layout,
                          const StringFormat& format, const Brush& brush) {
  return DrawString(Wide(text), font, layout, format, brush);
}

bool Graphics::DrawString(const std::wstring& wide, const Font& font, RectF layout,
                          const StringFormat& format, const Brush& brush) {
  if (!graphics_ || !font.native() || !format.native() || !brush.native()) return Refuse();
  const Gdiplus::GpRectF box = Native(layout);
  return Check(flat::GdipDrawString(graphics_, wide.c_str(), static_cast<INT>(wide.size()),
                                    font.native(), &box, format.native(), brush.native()));
}

RectF Graphics::MeasureString(const Text& text, const Font& font, RectF layout,
                              const StringFormat& format) {
  if (!graphics_ || !font.native() || !format.native()) return Refuse(), RectF();
  const std::wstring wide = Wide(text);
  const Gdiplus::GpRectF box = Native(layout);
  Gdiplus::GpRectF bounds;
  if (!Check(flat::GdipMeasureString(graphics_, wide.c_str(), static_cast<INT>(wide.size()),
                                     font.native(), &box, format.native(), &bounds, nullptr,
                                     nullptr)))
    return RectF();
  return RectF{bounds.X, bounds.Y, bounds.Width, bounds.Height};
}

// Pixel size rather than GdipDrawImage's physical size: a picture saved
// at another resolution would otherwise be scaled.
bool Graphics::DrawImage(const Image& image, float x, float y) {
  if (!graphics_ || !image.native()) return Refuse();
  UINT w = 0, h = 0;
  if (!Check(flat::GdipGetImageWidth(image.native(), &w))) return false;
  if (!Check(flat::GdipGetImageHeight(image.native(), &h))) return false;
  return DrawImage(image, RectF{x, y, static_cast<float>(w), static_cast<float>(h)});
}

bool Graphics::DrawImage(const Image& image, RectF dest) {
  if (!graphics_ || !image.native()) return Refuse();
  UINT w = 0, h = 0;
  if (!Check(flat::GdipGetImageWidth(image.native(), &w))) return false;
  if (!Check(flat::GdipGetImageHeight(image.native(), &h))) return false;
  return Check(flat::GdipDrawImageRectRect(graphics_, image.native(), dest.x, dest.y, dest.width,
                                           dest.height, 0, 0, static_cast<float>(w),
                                           static_cast<float>(h), Gdiplus::UnitPixel, nullptr,
                                           nullptr, nullptr));
}

}  // namespace gfx
