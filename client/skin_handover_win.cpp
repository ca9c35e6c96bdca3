#include "skin_handover.h"

#include "control_ids.h"
#include "drawing_win.h"
#include "pictures.h"
#include "shell.h"
#include "skin_object_win.h"

namespace {

Bytes SkinPicture() {
  static const Bytes picture = [] {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(IDR_SKIN), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
    const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    return data ? Bytes(data, data + SizeofResource(self, found)) : Bytes{};
  }();
  return picture;
}

}  // namespace

void StartSkinEngine() {
  skin::StartSkinEngine();
  // The main window's first paint needs it; the window is made meanwhile.
  skin::DecodeAhead(SkinPicture());
}

void StopSkinEngine() { skin::StopSkinEngine(); }

void ApplySkin(HWND window) {
  skin::SkinObject* skins = skin::skinObject();
  if (!skins || !window) return;
  skins->SetSkinPicture(std::nullopt, SkinPicture(), skin::Colour{0}, 0, 3);
  skins->SetControlOptions(1, 50);
  skin::SkinWindowArgs args;
  args.captionHeight = 0;
  args.drawCaption = 1;
  args.sizable = 1;
  args.showHelpButton = 0;
  args.showMenuButton = 0;
  args.drawTitle = 1;
  args.captionGloss = 0;
  skins->SkinWindow(window, args);
}

void SkinGroupBoxes(HWND mainWindow) {
  skin::SkinObject* skins = skin::skinObject();
  if (!skins || !mainWindow) return;
  const skin::Colour groupBoxColour = GetSysColor(COLOR_BTNFACE);
  for (int id : {ids::kGroupBasic, ids::kGroupGenerate, ids::kGroupUpdate})
    skins->SkinContainer(ControlHandle(WindowId::Main, id), 1, groupBoxColour, 0);
}
