#include "install_win.h"

#include <commctrl.h>

#include "control_procs_win.h"
#include "control_support_win.h"
#include "drawing_win.h"
#include "skin_object_win.h"

namespace skin {

namespace {

// A control already subclassed by a skin would otherwise take its own skin
// procedure for its previous one and recurse until the stack runs out.
// (A flat-colour skin keeps its own "Kj_" properties: the same control may
// also be a container.)
bool AlreadySkinned(HWND control) { return GetPropA(control, kPropOldProc) != nullptr; }

// Direct children of one class, in z-order.
template <typename F>
void ForEachChild(HWND parent, const char* cls, F f) {
  for (HWND child = FindWindowExA(parent, nullptr, cls, nullptr); child;
       child = FindWindowExA(parent, child, cls, nullptr))
    f(child);
}

// Registers a control in its list and subclasses it. Its properties are
// complete before its new procedure can see a message.
template <typename Record>
int Register(int windowIndex, HWND control, Record record, WNDPROC proc) {
  WindowRecord* window = Windows().At(windowIndex);
  if (!window || !control || AlreadySkinned(control)) return 0;
  record.window = control;
  ControlList<Record>& list = ListOf<Record>(*window);
  const int position = list.Add(std::move(record));
  SetNumberProp(control, kPropIndex, position);
  SetNumberProp(control, kPropOwnerIndex, windowIndex);
  auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  list.At(position)->oldProc = previous;
  KeepOldProc(control, previous);
  return position;
}

Text WindowTextOf(HWND w) {
  const int length = GetWindowTextLengthA(w);
  Text text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(w, text.data(), length + 1)));
  return text;
}

void InstallPushButtons(int windowIndex, HWND parent) {
  ForEachChild(parent, "BUTTON", [&](HWND button) {
    const LONG_PTR style = StyleOf(button);
    const LONG_PTR type = style & 0xF;
    if (type == 0xB || type == 0xF) return;  // owner-drawn already
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_USERBUTTON) return;
    ButtonRecord record;
    record.kind = kPushButton;
    record.caption = WindowTextOf(button);
    const CapturedFont font = CaptureFont(button);
    record.fontFace = font.face.empty() ? "宋体" : font.face;
    record.fontSize = font.size ? font.size : 12;
    record.fontStyle = font.style;
    if (Register(windowIndex, button, std::move(record), ButtonProc))
      SetWindowLongPtrA(button, GWL_STYLE, StyleOf(button) | BS_OWNERDRAW);
  });
}

void InstallCheckAndRadioButtons(int windowIndex, HWND parent) {
  ForEachChild(parent, "BUTTON", [&](HWND button) {
    const LONG_PTR type = StyleOf(button) & 0xF;
    if (type == 0xB || type == 0xF) return;
    int kind;
    if (HasStyle(type, 0x2) && !HasStyle(type, 0x4)) {
      kind = kCheckBox;
    } else if (type == BS_AUTORADIOBUTTON) {
      kind = kRadioButton;
    } else {
      return;
    }
    ButtonRecord record;
    record.kind = kind;
    record.caption = WindowTextOf(button);
    record.checkedAtInstall = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    record.parent = parent;
    const CapturedFont font = CaptureFont(button);
    record.fontFace = font.face;
    record.fontSize = font.size;
    record.fontStyle = font.style;
    Register(windowIndex, button, std::move(record), ButtonProc);
  });
}

void InstallEdit(int windowIndex, HWND edit) {
  if (Register(windowIndex, edit, EditRecord{}, EditProc)) SetNumberProp(edit, kPropTextColour, 0);
}

void InstallEditsAndCombos(int windowIndex, HWND parent) {
  ForEachChild(parent, "Edit", [&](HWND edit) { InstallEdit(windowIndex, edit); });
  ForEachChild(parent, "ComboBox", [&](HWND combo) {
    if (AlreadySkinned(combo)) return;
    // The painter draws the window text: make it the selected item's.
    const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (selected >= 0) {
      const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, selected, 0);
      if (length >= 0) {
        Text item(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(item.data()));
        SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
    }
    Register(windowIndex, combo, ComboRecord{}, ComboProc);
    if (settings().TranslucentControls == 1) {
      if (HWND inner = FindWindowExA(combo, nullptr, "Edit", nullptr)) InstallEdit(windowIndex, inner);
    }
  });
}

void InstallTrackbars(int windowIndex, HWND parent) {
  ForEachChild(parent, TRACKBAR_CLASSA, [&](HWND trackbar) {
    const LONG_PTR style = StyleOf(trackbar);
    TrackbarRecord record;
    record.vertical = HasStyle(style, 0x2);
    record.tickPlacement = HasStyle(style, 0x10) ? 3 : HasStyle(style, 0x4) ? 0 : HasStyle(style, 0x8) ? 2 : 1;
    record.selectionRange = HasStyle(style, 0x20);
    Register(windowIndex, trackbar, record, TrackbarProc);
  });
}

void InstallProgressBars(int windowIndex, HWND parent) {
  ForEachChild(parent, PROGRESS_CLASSA, [&](HWND progress) {
    ProgressRecord record;
    record.vertical = HasStyle(StyleOf(progress), 0x4);
    Register(windowIndex, progress, record, ProgressProc);
  });
}

void InstallScrollLists(int windowIndex, HWND parent) {
  auto take = [&](HWND list) { Register(windowIndex, list, ScrollListRecord{}, ScrollListProc); };
  const bool translucent = settings().TranslucentControls == 1;
  ForEachChild(parent, "ListBox", take);
  ForEachChild(parent, "ComboBox", [&](HWND combo) {
    HWND list = FindWindowExA(combo, nullptr, "ComboLBox", nullptr);
    if (list && !HasStyle(StyleOf(list), 0x10)) take(list);
  });
  ForEachChild(parent, WC_LISTVIEWA, [&](HWND list) {
    if (HasStyle(StyleOf(list), 0x10) || AlreadySkinned(list)) return;
    take(list);
    if (translucent) SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
  });
  ForEachChild(parent, WC_TREEVIEWA, [&](HWND tree) {
    if (AlreadySkinned(tree)) return;
    take(tree);
    // The key colour the list skin makes transparent.
    if (translucent) SendMessageA(tree, TVM_SETBKCOLOR, 0, RGB(255, 0, 255));
  });
  ForEachChild(parent, WC_IPADDRESSA, take);
  ForEachChild(parent, DATETIMEPICK_CLASSA, take);
}

void InstallUpDowns(int windowIndex, HWND parent) {
  ForEachChild(parent, UPDOWN_CLASSA, [&](HWND updown) {
    UpDownRecord record;
    record.horizontal = HasStyle(StyleOf(updown), 0x40);
    Register(windowIndex, updown, record, UpDownProc);
  });
}

void InstallHeader(int windowIndex, HWND header) {
  HeaderRecord record;
  record.buttonsStyle = HasStyle(StyleOf(header), 0x2);
  record.imageList = reinterpret_cast<HIMAGELIST>(SendMessageA(header, HDM_GETIMAGELIST, 0, 0));
  const CapturedFont font = CaptureFont(header);
  record.fontFace = font.face;
  record.fontSize = font.size;
  record.fontStyle = font.style;
  Register(windowIndex, header, std::move(record), HeaderProc);
}

void InstallHeaders(int windowIndex, HWND parent) {
  ForEachChild(parent, WC_HEADERA, [&](HWND header) { InstallHeader(windowIndex, header); });
  ForEachChild(parent, WC_LISTVIEWA, [&](HWND list) {
    if (HWND header = FindWindowExA(list, nullptr, WC_HEADERA, nullptr))
      InstallHeader(windowIndex, header);
  });
}

// The nearest ancestor that offers its background as a frame window.
HWND FrameHostOf(HWND container) {
  for (HWND w = GetParent(container); w; w = GetParent(w))
    if (NumberProp(w, kPropIsFrameWindow) == 1) return w;
  return nullptr;
}

Text ClassName(HWND w) { return ClassNameOf(w); }

bool IsClass(HWND w, const char* name) { return ClassName(w) == name; }

}  // namespace

void InstallControlSkins(int windowIndex, HWND parent) {
  if (settings().ControlSkinning == 0 || !Windows().At(windowIndex)) return;
  InstallPushButtons(windowIndex, parent);
  InstallCheckAndRadioButtons(windowIndex, parent);
  InstallEditsAndCombos(windowIndex, parent);
  InstallTrackbars(windowIndex, parent);
  InstallProgressBars(windowIndex, parent);
  InstallScrollLists(windowIndex, parent);
  InstallUpDowns(windowIndex, parent);
  InstallHeaders(windowIndex, parent);
}

int InstallContainer(HWND container, int painting, Colour fillColour, int fillAlpha,
                     int drawFrame) {
  const int windowIndex = FindSkinnedAncestor(container);
  WindowRecord* window = Windows().At(windowIndex);
  if (!window || window->containers.Find(container) || AlreadySkinned(container)) return 0;
  ContainerRecord record;
  record.window = container;
  record.fillColour = fillColour;
  record.fillAlpha = fillAlpha;
  record.drawFrame = drawFrame;
  record.painting = painting;
  if (IsClass(container, "Button") && HasStyle(StyleOf(container), 0x4)) {
    record.isGroupBox = 1;
    const CapturedFont font = CaptureFont(container);
    record.fontFace = font.face;
    record.fontSize = font.size;
    record.fontStyle = font.style;
  }
  const int position = window->containers.Add(std::move(record));
  InstallControlSkins(windowIndex, container);
  // The installers may have run other windows' messages: look again.
  window = Windows().At(windowIndex);
  ContainerRecord* added = window ? window->containers.At(position) : nullptr;
  if (!added || added->window != container) return 0;
  added->needsRender = 1;
  added->oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ContainerProc)));
  KeepOldProc(container, added->oldProc);
  SetNumberProp(container, kPropIndex, position);
  SetNumberProp(container, kPropOwnerIndex, windowIndex);
  added->frameHost = FrameHostOf(container);
  SetPropA(container, kPropFrameHost, added->frameHost);
  return position;
}

bool ServeParent(int windowIndex, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
  const Settings& s = settings();
  switch (message) {
    case WM_DRAWITEM: {
      // Copied by the platform's own size; a failed read draws nothing.
      DRAWITEMSTRUCT item{};
      SIZE_T read = 0;
      if (lParam && ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(lParam),
                                      &item, sizeof item, &read) &&
          read == sizeof item)
        DrawButtonItem(windowIndex, item);
      return false;
    }
    case WM_COMMAND: {
      if (s.ControlSkinning != 1 || s.TranslucentControls != 1 || !lParam) return false;
      const auto sender = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      const Text cls = ClassName(sender);
      const bool repaint =
          (cls == "Edit" && (code == EN_VSCROLL || code == EN_HSCROLL || code == EN_CHANGE ||
                             code == EN_UPDATE)) ||
          (cls == "ListBox" && (code == LBN_SELCHANGE || code == LBN_SELCANCEL)) ||
          (cls == "ComboBox" && (code == CBN_KILLFOCUS || code == CBN_SELCHANGE));
      if (repaint) InvalidateRect(sender, nullptr, TRUE);
      return false;
    }
    case WM_NOTIFY: {
      NMHDR header{};
      SIZE_T read = 0;
      if (!lParam || !ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(lParam),
                                        &header, sizeof header, &read) ||
          read != sizeof header)
        return false;
      if (header.code == TVN_ITEMEXPANDINGA || header.code == TVN_ITEMEXPANDEDA)
        InvalidateRect(header.hwndFrom, nullptr, TRUE);
      return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      if (s.ControlSkinning != 1 || s.TranslucentControls != 1) return false;
      const auto dc = reinterpret_cast<HDC>(wParam);
      const auto control = reinterpret_cast<HWND>(lParam);
      HBRUSH brush = nullptr;
      if (message == WM_CTLCOLORSTATIC ||
          (message == WM_CTLCOLOREDIT && !IsClass(GetParent(control), "ComboBox"))) {
        brush = VeilBrush(control, dc);
      } else if (message == WM_CTLCOLORBTN) {
        brush = HollowBrush(control, dc);
      } else if (message == WM_CTLCOLORLISTBOX && IsClass(control, "ListBox") &&
                 !HasStyle(StyleOf(control), 0x10) && !HasStyle(StyleOf(control), 0x20)) {
        brush = HollowBrush(control, dc);
      }
      if (!brush) return false;
      answer = reinterpret_cast<LRESULT>(brush);
      return true;
    }
  }
  return false;
}

}  // namespace skin
