#include "window_table_win.h"

#include "controls/control_support_win.h"

#include <utility>

namespace skin {

WindowRecord* WindowTable::At(int index) const {
  return index >= 1 && index <= Count() ? records_[index - 1].get() : nullptr;
}

std::shared_ptr<WindowRecord> WindowTable::Share(int index) const {
  return index >= 1 && index <= Count() ? records_[index - 1] : nullptr;
}

int WindowTable::Find(HWND window) const {
  for (int i = 0; i < Count(); ++i) {
    if (records_[i]->hwnd == window) return i + 1;
  }
  return 0;
}

int WindowTable::Append(std::shared_ptr<WindowRecord> record) {
  records_.push_back(std::move(record));
  return Count();
}

void WindowTable::Remove(int index) {
  if (index < 1 || index > Count()) return;
  records_[index - 1]->released = true;
  records_.erase(records_.begin() + (index - 1));
}

void WindowTable::Clear() {
  for (auto& r : records_) r->released = true;
  records_.clear();
}

WindowTable& Windows() {
  static WindowTable table;
  return table;
}

int FindWindowIndex(HWND window) { return window ? Windows().Find(window) : 0; }

int FindSkinnedAncestor(HWND window) {
  for (HWND w = window ? GetParent(window) : nullptr; w; w = GetParent(w)) {
    if (int index = FindWindowIndex(w)) return index;
  }
  return 0;
}

int IndexFromWindow(HWND window) {
  // The table holds each window at the number its property carries; a
  // look in it costs no trip to the window system, at every message.
  return window ? Windows().Find(window) : 0;
}

int AppendWindowRecord(std::shared_ptr<WindowRecord> record) {
  return Windows().Append(std::move(record));
}

namespace {

template <typename List>
void WriteOwnerIndex(List& list, const char* property, int index) {
  for (auto& item : list) {
    if (item.window) SetNumberProp(item.window, property, index);
  }
}

}  // namespace

void ReleaseWindow(HWND window) {
  const int index = FindWindowIndex(window);
  if (!index) return;
  WindowRecord& r = *Windows().At(index);
  // The colour answers' brushes of every control, edits included.
  DeleteBrushesOwnedBy(window);
  // The frame's bitmaps: its first bitmap back in, ours deleted, then the
  // DCs; the order matters to GDI.
  r.frameDc.Reset();
  r.captionDc.Reset();
  r.statusDc.Reset();
  for (const char* name : {kPropIndex, kPropOldProc, kPropFrameOldBitmap, kPropFrameBitmap})
    RemovePropA(window, name);
  Windows().Remove(index);  // the tooltip control goes with the record
  for (int i = 1; i <= Windows().Count(); ++i) {
    WindowRecord& other = *Windows().At(i);
    SetNumberProp(other.hwnd, kPropIndex, i);
    WriteOwnerIndex(other.buttons, kPropOwnerIndex, i);
    WriteOwnerIndex(other.edits, kPropOwnerIndex, i);
    WriteOwnerIndex(other.lists, kPropOwnerIndex, i);
    WriteOwnerIndex(other.trackbars, kPropOwnerIndex, i);
    WriteOwnerIndex(other.progressBars, kPropOwnerIndex, i);
    WriteOwnerIndex(other.combos, kPropOwnerIndex, i);
    WriteOwnerIndex(other.upDowns, kPropOwnerIndex, i);
    WriteOwnerIndex(other.headers, kPropOwnerIndex, i);
    WriteOwnerIndex(other.containers, kPropOwnerIndex, i);
    WriteOwnerIndex(other.flatControls, kPropFlatOwnerIndex, i);
  }
}

int FindContainerIndex(int windowIndex, HWND window) {
  WindowRecord* r = Windows().At(windowIndex);
  return r && window ? r->containers.Find(window) : 0;
}

}  // namespace skin
