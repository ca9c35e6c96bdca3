// Control installation: which children of a skinned window or container
// get a control skin, and the container operation.
#pragma once

#include <windows.h>

#include "geometry.h"

namespace skin {

// Runs the installers, in their fixed order, over the direct children of
// parent, registering them with the window of the given index.
void InstallControlSkins(int windowIndex, HWND parent);
// Skins a container child (such as a group box) and its children; gives
// its position in the container list, 0 when nothing was done.
int InstallContainer(HWND container, int painting, Colour fillColour, int fillAlpha,
                     int drawFrame);

}  // namespace skin
