// The few words every painter of the skin uses.
#pragma once

#include "geometry.h"
#include "skin_object_win.h"

namespace skin {

inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kRed = 0x0000FF;

// A colour of the settings at an alpha, as the graphics library takes it.
inline Argb A(Colour colour, int alpha) { return ToArgb(colour, alpha, true); }

template <typename T>
float F(T value) {
  return static_cast<float>(value);
}

// Painting needs the graphics library, which goes down before the last
// windows do.
inline bool CanDraw() { return settings().gdiplusToken != 0; }
inline bool Translucent() { return settings().TranslucentControls == 1; }

}  // namespace skin
