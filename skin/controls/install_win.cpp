#include "install_win.h"

#include "window_table_win.h"

namespace skin {

// No control class has a skin of its own yet: every child keeps the look
// its class gives it, and nothing is registered.
void InstallControlSkins(int, HWND) {}

int InstallContainer(HWND container, int, Colour, int, int) {
  // A container outside every skinned window is left alone.
  if (!FindSkinnedAncestor(container)) return 0;
  return 0;
}

}  // namespace skin
