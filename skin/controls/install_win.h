// Control installation: which children of a skinned window or container
// get a control skin; and the parent service, the skin's handling of what
// a parent receives on behalf of its controls.
#pragma once

#include <windows.h>

#include "geometry.h"

namespace skin {

// Runs the eight installers, in their fixed order, over the direct
// children of parent, registering them with the window of that index.
void InstallControlSkins(int windowIndex, HWND parent);
// Skins a container child (such as a group box) and its children; gives
// its position in the container list, 0 when nothing was done.
int InstallContainer(HWND container, int painting, Colour fillColour, int fillAlpha,
                     int drawFrame);

// The parent service for WM_DRAWITEM, WM_COMMAND, WM_NOTIFY and the four
// colour messages a parent (a skinned window or container) receives. True
// when the message is answered here (answer holds the result); false when
// the parent passes it on as usual.
bool ServeParent(int windowIndex, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);

}  // namespace skin
