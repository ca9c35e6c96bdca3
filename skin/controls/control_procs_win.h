// The control procedures the installers subclass with, one per control
// class, and the owner-draw entry of the buttons.
#pragma once

#include <windows.h>

namespace skin {

LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ScrollListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK FlatControlProc(HWND, UINT, WPARAM, LPARAM);

// WM_DRAWITEM of a skinned button, from the parent service.
void DrawButtonItem(int windowIndex, const DRAWITEMSTRUCT& item);

}  // namespace skin
