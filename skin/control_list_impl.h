// Member definitions of ControlList (control_list.h), which includes this
// file at its end.
#pragma once

#include <utility>

namespace skin {

template <typename T>
int ControlList<T>::Add(T item) {
  // Only the placeholder there (one element whose window is 0): replace it.
  if (items_.size() == 1 && items_.front().window == 0) {
    items_.front() = std::move(item);
    return 1;
  }
  items_.push_back(std::move(item));
  return Count();
}

template <typename T>
template <typename W>
int ControlList<T>::Find(W window) const {
  // A null window is never a control (the placeholder is not one either).
  if (window == 0) return 0;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].window == window) return static_cast<int>(i + 1);
  return 0;
}

template <typename T>
T* ControlList<T>::At(int position) {
  if (position < 1 || position > Count()) return nullptr;
  return &items_[static_cast<std::size_t>(position) - 1];
}

template <typename T>
const T* ControlList<T>::At(int position) const {
  if (position < 1 || position > Count()) return nullptr;
  return &items_[static_cast<std::size_t>(position) - 1];
}

}  // namespace skin
