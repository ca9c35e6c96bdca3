// The 1-based lists of skinned controls. A list starts with one placeholder
// whose window is 0; the first control takes its place, later ones are
// appended. Positions never change while the window lives.
#pragma once

#include <cstddef>
#include <vector>

namespace skin {

// T needs a member `window` (any handle-like type comparable with 0) and
// must be default-constructible ("zero-filled").
template <typename T>
class ControlList {
 public:
  ControlList() : items_(1) {}
  // Registers a control; gives its 1-based position.
  int Add(T item);
  // Number of elements, the placeholder included while it is there.
  int Count() const { return static_cast<int>(items_.size()); }
  // Position of the control with this window, 0 when absent.
  template <typename W>
  int Find(W window) const;
  // nullptr outside 1 ... Count().
  T* At(int position);
  const T* At(int position) const;
  // Iterates every element (placeholder included).
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
};

}  // namespace skin

#include "control_list_impl.h"
