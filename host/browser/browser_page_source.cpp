/*
 * Answers the view's questions about one browser's page by looking up the browser's current
 * document at each call, so the answers follow a navigation. Load and LoadLater share PlanLoad,
 * which either settles the answer at once or names the address to transfer through the host. Frame
 * makes another source of the same kind for a child browser, and Follow resolves a link before
 * handing it to the host.
 */
#include "host/browser/browser_page_source.h"

#include "host/browser/data_url.h"
#include "host/browser/local_resource_policy.h"
#include "host/browser/web_browser_object.h"
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host {

BrowserPageSource::BrowserPageSource(BrowserHost& host, com::ComPtr<IWebBrowser2> browser)
    : m_host(host), m_browser(std::move(browser)) {}

const dom::HtmlDocument* BrowserPageSource::document() const {
  // Null while the browser has no document; the callers check for that.
  IHTMLDocument2* document = WebBrowserObject::From(m_browser.Get())->document();
  return document ? &dom::DocumentObject::From(document)->document() : nullptr;
}

std::optional<std::string> BrowserPageSource::Resolve(std::string_view href, std::string_view base) const {
  const dom::HtmlDocument* shown = document();
  if (shown == nullptr) return std::nullopt;
  // An empty base stands for the document's own base address.
  const std::u16string from = base.empty() ? shown->BaseUrl() : Utf8ToWide(base);
  const auto url = inet::CombineUrl(from, Utf8ToWide(href), ICU_NO_ENCODE);
  if (!url) return std::nullopt;
  return WideToUtf8(*url);
}

BrowserPageSource::Plan BrowserPageSource::PlanLoad(const std::string& url) const {
  const dom::HtmlDocument* shown = document();
  std::u16string address = Utf8ToWide(url);
  const std::u16string scheme = SchemeOf(address);
  // A data: address carries its body with it, so it is answered even when no document is shown.
  if (scheme == u"data") return {std::nullopt, DataUrlBody(url)};
  if (shown == nullptr || (scheme != u"file" && scheme != u"http" && scheme != u"https")) return {};
  // An empty plan, with neither transfer nor answer, is how a refusal reaches the callers: they
  // pass on nullopt.
  if (!MayLoadResource(shown->url(), address)) return {};
  return {std::move(address), std::nullopt};
}

std::optional<std::string> BrowserPageSource::Load(const std::string& url) {
  Plan plan = PlanLoad(url);
  if (!plan.transfer) return std::move(plan.answer);
  LoadedResource loaded = m_host.Load(*plan.transfer, nullptr);
  if (!loaded.ok()) return std::nullopt;
  return std::move(loaded.body);
}

void BrowserPageSource::LoadLater(const std::string& url, std::weak_ptr<const void> wanted, Loaded done) {
  Plan plan = PlanLoad(url);
  // Without a transfer, done runs right here, before LoadLater returns; callers must be ready for
  // that.
  if (!plan.transfer) return done(std::move(plan.answer));
  m_host.LoadInBackground(*plan.transfer, wanted, [wanted, done = std::move(done)](const LoadedResource& loaded) {
    // Checked again on delivery, since whoever wanted the result may have gone while it was on its
    // way.
    if (wanted.expired()) return;
    done(loaded.ok() ? std::optional<std::string>(loaded.body) : std::nullopt);
  });
}

std::unique_ptr<render::PageSource> BrowserPageSource::Frame(std::size_t index) {
  const auto& frames = WebBrowserObject::From(m_browser.Get())->frames();
  if (index >= frames.size()) return nullptr;
  return std::make_unique<BrowserPageSource>(m_host, frames[index]);
}

void BrowserPageSource::Follow(const std::string& href, const std::string& target) {
  const dom::HtmlDocument* shown = document();
  const std::optional<std::string> url = Resolve(href, "");
  if (!url || shown == nullptr) return;
  // A link without a target of its own goes where the document's base target says.
  m_host.FollowLink(*WebBrowserObject::From(m_browser.Get()), Utf8ToWide(*url),
                    target.empty() ? shown->BaseTarget() : Utf8ToWide(target));
}

}  // namespace ombrix::host
