// The skin gallery window: one skinned window with every frame feature and
// every control class the skin draws. skin_gallery.exe shows it; in-process
// tests open and close it. Tests from another process find its controls by
// the identifiers below.
#pragma once

#include <windows.h>

namespace gallery {

constexpr char kClass[] = "KelvaneSkinGallery";
constexpr char kCaption[] = "皮肤样例";

// Window properties of the gallery window that count the BN_CLICKED and
// BN_DOUBLECLICKED notifications of its push buttons (kPush, kDefaultPush,
// kContainerPush), so that another process can read them.
constexpr char kClicksProp[] = "Gallery_Clicks";
constexpr char kDoubleClicksProp[] = "Gallery_DoubleClicks";

enum Id : int {
  // Buttons.
  kButtonsBox = 100,
  kPush,
  kDefaultPush,
  kDisabledPush,
  kCheckBox,       // type 2
  kAutoCheckBox,   // type 3
  kType10Box,      // type 10 (0xA)
  kPushLikeBox,    // pushlike automatic check box
  kRadio1,
  kRadio2,
  kRadioType4,     // plain radio button: not skinned
  kThreeState5,    // not skinned
  kThreeState6,    // not skinned
  kGroupType7,     // group box left alone: not skinned
  kOwnerDraw,      // drawn by the gallery: not skinned
  // Edits and combo boxes.
  kEditsBox = 200,
  kEdit,
  kEditMulti,
  kEditScrolled,
  kComboSimple,
  kComboDropDown,
  kComboDropList,
  // Lists.
  kListsBox = 300,
  kListBox,
  kTree,
  kListView = 310,
  kTab,
  // Bars and spinners.
  kBarsBox = 400,
  kProgress,
  kProgressVertical,
  kTrackTicks,
  kTrackPlain,
  kBuddy,
  kUpDownBuddied,
  kUpDownHorizontal,
  kUpDownVertical,
  // The plain container and its buttons.
  kContainer = 500,
  kImageAbove,     // layout 0
  kImageBeside,    // layout 1, picture and caption
  kImageOnly,      // layout 1, no caption
  kImageNoPicture, // layout 1, no picture
  kPictureStates,  // with its own hot, pressed and disabled pictures
  kPicturePlain,   // only the normal picture
  kContainerPush,
  kContainerCheck,
};

// Creates and shows the gallery (the skin engine must be running). With
// quitOnClose, closing the window ends the thread's message loop.
HWND OpenGallery(bool quitOnClose = false, bool skinControls = true);
// Destroys the gallery window and what it holds.
void CloseGallery();

}  // namespace gallery
