// Feeds arbitrary numbers to the skin's arithmetic (skin/geometry.h,
// skin/control_list.h): no crash and no UB for any int (ASan/UBSan), and the
// properties that must hold whatever the window sizes are.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "control_list.h"
#include "fuzz_support.h"
#include "geometry.h"

namespace {

using namespace skin;

// Reads numbers from the input: a tag byte below 0x80 is a small number
// itself (-32 ... 95); 0x80 ... 0xBF takes the next two bytes as an int16,
// 0xC0 ... 0xFF the next four as an int32. Past the end: 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool More() const { return p_ < end_; }
  int Int() {
    if (p_ >= end_) return 0;
    const std::uint8_t tag = *p_++;
    if (tag < 0x80) return static_cast<int>(tag) - 32;
    if (tag < 0xC0) return static_cast<std::int16_t>(Raw(2));
    return static_cast<std::int32_t>(Raw(4));
  }
  std::uint32_t U32() { return Raw(4); }
  float Float() {  // any bit pattern: NaN and infinities included
    const std::uint32_t bits = Raw(4);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  int Small(int n) { return n <= 0 ? 0 : static_cast<int>(static_cast<unsigned>(Int()) % static_cast<unsigned>(n)); }

 private:
  std::uint32_t Raw(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n && p_ < end_; ++i) v |= static_cast<std::uint32_t>(*p_++) << (8 * i);
    return v;
  }
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

bool SmallInt(long long v) { return v > -100000000 && v < 100000000; }

void Colours(Reader& in) {
  const Colour c = in.U32();
  const int alpha = in.Int();
  const bool given = in.Int() & 1;
  const Argb a = ToArgb(c, alpha, given);
  Check((ToArgb(a) & 0xFFFFFFu) == (c & 0xFFFFFFu));
  Check((a >> 24) == (given ? (static_cast<std::uint32_t>(alpha) & 0xFFu) : 0xFFu));

  // n equal pixels average to that colour; none give 0xFF000000.
  const int n = in.Small(300);
  ColourAverage same;
  for (int i = 0; i < n; ++i) same.Add(a);
  Check(same.Result() == (n == 0 ? 0xFF000000u : (ToArgb(a) | 0xFF000000u)));

  // Any mixture: every channel between the smallest and largest sample.
  const int m = 1 + in.Small(16);
  ColourAverage mix;
  std::uint32_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int i = 0; i < m; ++i) {
    const Argb p = in.U32();
    mix.Add(p);
    const std::uint32_t ch[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};  // r g b
    for (int k = 0; k < 3; ++k) {
      if (ch[k] < lo[k]) lo[k] = ch[k];
      if (ch[k] > hi[k]) hi[k] = ch[k];
    }
  }
  const Colour r = mix.Result();
  Check((r >> 24) == 0xFF);
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t v = (r >> (8 * k)) & 0xFF;  // COLORREF: r g b from the bottom
    Check(v >= lo[k] && v <= hi[k]);
  }
  // Public fields set to nonsense still give a defined answer.
  ColourAverage odd;
  odd.red = in.U32() * 0x100000001ull;
  odd.green = in.U32();
  odd.count = in.U32();
  (void)odd.Result();
}

void Caption(Reader& in) {
  const int requested = in.Int();
  const int height = CaptionHeight(requested);
  Check(height >= kMinCaptionHeight && height >= requested);

  std::vector<int> widths;
  const int n = in.Small(8);
  for (int i = 0; i < n; ++i) widths.push_back(in.Int());
  const int stripWidth = ButtonStripWidth(widths);
  const int clientWidth = in.Int();
  const int border = in.Int();
  (void)InitialButtonStripX(clientWidth, stripWidth, border);
  const int stripX = in.Int() & 1 ? LayoutButtonStripX(clientWidth, stripWidth) : in.Int();
  const int stripY = in.Int();
  const int stripHeight = in.Int();

  // Laid-out rects, or any rects at all (NaN and infinities included).
  std::vector<RectF> rects;
  const bool raw = in.Int() & 1;
  for (int i = 1; i <= n; ++i) {
    if (raw) {
      RectF r;
      r.x = in.Float();
      r.y = in.Float();
      r.width = in.Float();
      r.height = in.Float();
      rects.push_back(r);
    } else {
      rects.push_back(CaptionButtonRect(stripX, stripY, i, i == n));
    }
  }
  for (const RectF& r : rects) {
    (void)ButtonDrawX(r);
    (void)SeparatorX(r);
  }
  const int x = in.Int(), y = in.Int();
  const int hit = HitCaptionButton(rects, stripX, stripY, stripHeight, x, y);
  Check(hit >= 0 && hit <= n);
  auto contains = [x, y](const RectF& r) {
    const double left = r.x, top = r.y;
    return x > left && x < left + static_cast<double>(r.width) && y > top &&
           y < top + static_cast<double>(r.height);
  };
  if (hit > 0) {
    Check(x >= stripX && y >= stripY && static_cast<long long>(y) <= static_cast<long long>(stripY) + stripHeight);
    Check(contains(rects[hit - 1]));
    for (int i = 0; i + 1 < hit; ++i) Check(!contains(rects[i]));
  } else if (x >= stripX && y >= stripY && static_cast<long long>(y) <= static_cast<long long>(stripY) + stripHeight) {
    for (const RectF& r : rects) Check(!contains(r));
  }
  // A press that the strip keeps is always inside the hover strip.
  if (InPressStrip(stripX, stripWidth, stripHeight, x, y)) Check(InHoverStrip(stripX, stripWidth, stripHeight, x, y));
}

void Sizing(Reader& in) {
  const int x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int(), b = in.Int();
  const Zone z = SizingZone(x, y, w, h, b);
  const unsigned command = SizeCommand(z);
  const int cursor = SizeCursorId(z);
  Check((z == Zone::None) == (command == 0));
  Check((z == Zone::None) == (cursor == 0));
  const long long X = x, Y = y, W = w, H = h;
  switch (command) {
    case 0: break;
    case 0xF001: case 0xF002: Check(cursor == 32644); Check(Y >= 11 && Y < H - 10); break;
    case 0xF003: case 0xF006: Check(cursor == 32645); Check(X >= 11 && X < W - 10); break;
    case 0xF004: Check(cursor == 32642); Check(X <= 10 && Y <= 10); break;
    case 0xF008: Check(cursor == 32642); Check(X >= W - 10 && Y >= H - 10); break;
    case 0xF005: Check(cursor == 32643); Check(X >= W - 10 && Y <= 10); break;
    case 0xF007: Check(cursor == 32643); Check(X <= 10 && Y >= H - 10); break;
    default: Check(false);
  }
  const int step = in.Int();
  const int fadeIn = FadeInAlpha(step), fadeOut = FadeOutAlpha(step);
  Check(fadeIn >= 0 && fadeIn <= 240 && fadeOut >= 0 && fadeOut <= 240 && fadeIn + fadeOut == 240);
}

void Shapes(Reader& in) {
  const int d = in.Int();
  const int clamped = ClampRoundDiameter(d);
  Check(clamped >= 1 && clamped <= 100);
  const std::vector<Arc> arcs = RoundRectArcs(in.Float(), in.Float(), in.Float(), in.Float(), d);
  Check(arcs.size() == 4);
  const float starts[4] = {270, 0, 90, 180};
  for (int i = 0; i < 4; ++i) {
    Check(arcs[i].startAngle == starts[i] && arcs[i].sweepAngle == 90);
    const float size = static_cast<float>(clamped + (i == 1 ? 1 : 0));
    Check(arcs[i].box.width == size && arcs[i].box.height == size);
  }
  const std::vector<Arc> small = RoundRectArcs(static_cast<float>(in.Int()), static_cast<float>(in.Int()), 100, 50, d);
  Check(small[3].box.x == small[2].box.x && small[3].box.y == small[0].box.y);
}

void Pictures(Reader& in) {
  const int mode = in.Int(), cw = in.Int(), ch = in.Int(), pw = in.Int(), ph = in.Int();
  const RectF placed = PicturePlacement(mode, cw, ch, pw, ph);
  if (mode == 3) Check(placed == (RectF{0, 0, static_cast<float>(cw), static_cast<float>(ch)}));
  if (mode < 0 || mode > 4) Check(placed == RectF{});

  const std::vector<StripCopy> copies = StripCopies(cw, pw);
  Check(copies.size() <= static_cast<std::size_t>(kMaxStripCopies));
  if (cw <= 0 || pw <= 0) Check(copies.empty());
  else Check(!copies.empty());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    Check(copies[i].x == static_cast<long long>(i) * pw);
    Check(copies[i].x < cw);
    Check(copies[i].mirrored == (i % 2 == 1));
  }
  if (!copies.empty() && copies.size() < static_cast<std::size_t>(kMaxStripCopies))
    Check(static_cast<long long>(copies.back().x) + pw >= cw);  // the last one reaches the client width

  const int fade = FadeWidth(pw);
  if (pw >= 0) Check(fade >= 0 && fade <= pw);
  else Check(fade <= 0 && fade >= pw);
}

void Bars(Reader& in) {
  const int cw = in.Int(), ch = in.Int(), stripWidth = in.Int(), height = in.Int(), b = in.Int();
  const Rect title = TitleRect(cw, stripWidth, b);
  if (SmallInt(cw) && SmallInt(stripWidth) && SmallInt(b)) {
    Check(title.height() == 32 && title.left == b + 6 && title.top == b + 5);
    Check(title.width() == cw - stripWidth - 10 - 2 * b);
  }
  const Rect bar = StatusBarRect(cw, ch, height, b);
  if (SmallInt(cw) && SmallInt(ch) && SmallInt(height) && SmallInt(b))
    Check(bar.height() == height && bar.left == b && bar.bottom == ch - b - 1);

  std::vector<int> widths;
  const int n = in.Small(12);
  for (int i = 0; i < n; ++i) widths.push_back(in.Int() & 1 ? -1 : in.Int());
  const std::vector<Rect> panels = PanelRects(widths, bar, cw, b);
  Check(panels.size() == widths.size());
  for (std::size_t i = 0; i < panels.size(); ++i) {
    Check(panels[i].top == bar.top && panels[i].bottom == bar.bottom);
    if (i > 0) Check(panels[i].left == panels[i - 1].right);
  }
  if (!panels.empty()) Check(panels[0].left == b);

  const bool v = in.Int() & 1, h = in.Int() & 1;
  const int ww = in.Int(), wh = in.Int();
  const Rect client = ControlClientRect(ww, wh, cw, ch, v, h);
  if (SmallInt(ww) && SmallInt(wh) && SmallInt(cw) && SmallInt(ch))
    Check(client.width() == cw && client.height() == ch);
}

struct Item {
  int window = 0;
  int value = 0;
};

void Lists(Reader& in) {
  ControlList<Item> list;
  std::vector<int> added;  // windows in the order added
  const int n = in.Small(40);
  for (int i = 0; i < n && in.More(); ++i) {
    const int window = in.Int();
    switch (in.Small(3)) {
      case 0: {
        const int pos = list.Add({window, i});
        added.push_back(window);
        // The placeholder is taken only while it is the one element.
        Check(pos == list.Count());
        Check(list.At(pos)->window == window && list.At(pos)->value == i);
        break;
      }
      case 1: {
        const int pos = list.Find(window);
        Check(pos >= 0 && pos <= list.Count());
        if (window == 0) Check(pos == 0);
        if (pos > 0) {
          Check(list.At(pos)->window == window);
          for (int k = 1; k < pos; ++k) Check(list.At(k)->window != window);
        }
        break;
      }
      default: {
        const int pos = in.Int();
        const Item* item = list.At(pos);
        Check((item != nullptr) == (pos >= 1 && pos <= list.Count()));
        break;
      }
    }
  }
  Check(list.Count() >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  // The first byte picks the order so every group gets the early bytes too.
  const int first = in.Small(7);
  for (int k = 0; k < 7; ++k) {
    switch ((first + k) % 7) {
      case 0: Colours(in); break;
      case 1: Caption(in); break;
      case 2: Sizing(in); break;
      case 3: Shapes(in); break;
      case 4: Pictures(in); break;
      case 5: Bars(in); break;
      default: Lists(in); break;
    }
  }
  return 0;
}
