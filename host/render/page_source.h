// What a painter draws from besides markup: the document of a page (or of one of its frames),
// the addresses its images and style sheets resolve to, their bodies as the page may load
// them (at once or off the window's thread), the pages of its frames, and where its links lead. The browser gives one for its top-level page; each asks
// its own page's rules (a page from the network never reaches file: resources).
//
// Thread: the window's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::dom {
class HtmlDocument;
}

namespace ombrix::host::render {

class PageSource {
 public:
  virtual ~PageSource() = default;
  // The document shown now; nullptr while there is none.
  virtual const dom::HtmlDocument* document() const = 0;
  // The absolute address of href as written in a style sheet at `base`, or in the document
  // when base is empty (the document's base element counts); nothing when it does not resolve.
  virtual std::optional<std::string> Resolve(std::string_view href, std::string_view base) const = 0;
  // The body at an absolute address; nothing when it cannot be loaded or the page may not load it.
  virtual std::optional<std::string> Load(const std::string& url) = 0;
  // The same, loaded off the window's thread: `done` gets it on the window's thread, within
  // this call when no transfer is needed (data: addresses, refusals), else later, unless
  // `wanted` has expired by then.
  using Loaded = std::function<void(std::optional<std::string>)>;
  virtual void LoadLater(const std::string& url, std::weak_ptr<const void> wanted, Loaded done) = 0;
  // The page shown in the document's index-th frame (frame and iframe elements in document
  // order); nullptr when there is none.
  virtual std::unique_ptr<PageSource> Frame(std::size_t index) = 0;
  // The user clicked a link of the page: href (as the page wrote it) is followed to the frame
  // or window its target names ("": the page's base target, else the page's own frame).
  virtual void Follow(const std::string& href, const std::string& target) = 0;
};

// The markup a painter lays out for the document ("" without one).
std::string MarkupOf(const dom::HtmlDocument* document);

}  // namespace ombrix::host::render
