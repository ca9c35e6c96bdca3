// The header control skin, for headers on their own and inside list views:
// each item on its own picture over the skin background, the last item of
// a list view's header drawn across to the list view's right edge.
#pragma once

#include <windows.h>

namespace skin {

// Paints every item of the header at that position of the window's header
// list into target at the item rectangles, or into the header's own DC
// without one.
void PaintHeader(int windowIndex, int position, HDC target = nullptr);

// The 1-based number of the first item whose rectangle holds the mouse's
// x at least 5 pixels inside either side; 0 for none, so the mouse on a
// divider hits no item.
int HeaderHitTest(int windowIndex, int position, LPARAM mouse);

}  // namespace skin
