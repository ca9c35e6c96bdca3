// skin_gallery: one skinned window with everything the client's own windows
// do not show (maximize box, help and menu buttons, a custom caption button,
// a panel bar with a picture and glowing text) and every control class the
// skin draws. Tests and screenshots use it; it is never shipped.
#include <windows.h>

#include "skin_gallery.h"
#include "skin_object_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  skin::StartSkinEngine();
  if (!gallery::OpenGallery(true)) {
    skin::StopSkinEngine();
    return 1;
  }
  MSG msg{};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  gallery::CloseGallery();
  skin::StopSkinEngine();
  return static_cast<int>(msg.wParam);
}
