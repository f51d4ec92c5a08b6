// What the document view draws of a browser object's page (the top-level page or a frame's)
// beyond its markup: addresses resolved against the current document's base, bodies loaded
// through the window's loader (at once or off its thread) under the page's rules (a page from the network never loads a
// file: resource; only file:, http: and https: addresses are loaded, data: addresses give
// what they carry), the page sources of its frames in document order, and its links followed
// to the frames or windows their targets name (a frame's link loads the frame).
//
// Thread: the window's thread.
#pragma once

#include "host/browser/browser_host.h"
#include "host/render/page_source.h"
#include "platform/com/com_ptr.h"
#include "platform/interfaces/exdisp.h"

namespace ombrix::host {

class BrowserPageSource final : public render::PageSource {
 public:
  BrowserPageSource(BrowserHost& host, com::ComPtr<IWebBrowser2> browser);

  const dom::HtmlDocument* document() const override;
  std::optional<std::string> Resolve(std::string_view href, std::string_view base) const override;
  std::optional<std::string> Load(const std::string& url) override;
  void LoadLater(const std::string& url, std::weak_ptr<const void> wanted, Loaded done) override;
  std::unique_ptr<render::PageSource> Frame(std::size_t index) override;
  void Follow(const std::string& href, const std::string& target) override;

 private:
  // What a network load of url needs, or the answer without one (data:, refused addresses).
  struct Plan {
    std::optional<std::u16string> transfer;
    std::optional<std::string> answer;
  };
  Plan PlanLoad(const std::string& url) const;

  BrowserHost& m_host;
  com::ComPtr<IWebBrowser2> m_browser;
};

}  // namespace ombrix::host
