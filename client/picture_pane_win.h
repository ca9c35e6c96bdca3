// What a browser box shows where the system has no HTML engine: a picture
// address as the picture itself (an animated GIF frame by frame), any
// other address as a one-line notice. The address is downloaded on a
// worker thread, whose end comes back to the host window as a message.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "animation_win.h"
#include "owners_win.h"
#include "text.h"

class PicturePane {
 public:
  PicturePane(HWND host, std::function<void()> onDocumentComplete);
  ~PicturePane();
  PicturePane(const PicturePane&) = delete;
  PicturePane& operator=(const PicturePane&) = delete;

  // Starts showing address and returns at once; what was shown goes.
  void Navigate(const Text& address);
  const Text& Address() const { return address_; }

  enum class Shows { Nothing, Loading, Picture, Notice };
  Shows What() const { return shows_; }
  const Text& Notice() const { return notice_; }
  int Frame() const { return picture_.Frame(); }

  // The host window's messages that are the pane's (painting, the frame
  // timer, the download's end); false for the others.
  bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // The host is going: a download still running is no longer awaited.
  void Detach();

 private:
  struct Download;
  void Show(Bytes body);
  void Paint(HDC dc);

  HWND host_;
  std::function<void()> onDocumentComplete_;
  UniqueFont font_;
  Text address_;
  Shows shows_ = Shows::Nothing;
  Text notice_;
  Animation picture_;
  std::shared_ptr<Download> download_;  // the one whose answer is awaited
};
