// Browser box: the WebBrowser control in a small OLE container of our own
// (client site, in-place site and frame), with a DWebBrowserEvents2 sink
// that reports document complete. Where the system has no HTML engine the
// control would stay white: the box then shows pictures itself (a
// PicturePane) and reports document complete when one has been shown.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <memory>

#include "picture_pane_win.h"
#include "text.h"

class BrowserSite;

class BrowserBox {
 public:
  // Creates the host child window at (x, y, w, h) of parent and activates
  // the control in it. Returns nullptr when the host cannot be made; a box
  // whose control could not be created stays an empty pane.
  static std::unique_ptr<BrowserBox> Create(HWND parent, int id, int x, int y, int width,
                                            int height, bool shown,
                                            std::function<void()> onDocumentComplete);
  ~BrowserBox();
  BrowserBox(const BrowserBox&) = delete;
  BrowserBox& operator=(const BrowserBox&) = delete;

  // Whether an HTML document can be made here; asked once per process.
  static bool HtmlEngineAvailable();

  HWND hwnd() const { return host_; }
  bool HasControl() const;
  // The box's own display where there is no engine; nullptr otherwise.
  const PicturePane* Pane() const { return pane_.get(); }
  // Starts navigating and returns at once.
  void SetAddress(const Text& address);
  // The address of the page now shown (empty before any navigation).
  Text Address() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  // The event sink as the control sees it, so that events can be delivered
  // to it directly (nullptr without the control).
  IDispatch* EventSink() const;

 private:
  BrowserBox() = default;
  void Close();
  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

  HWND host_ = nullptr;
  BrowserSite* site_ = nullptr;  // holds the control; one reference ours
  std::unique_ptr<PicturePane> pane_;
};
