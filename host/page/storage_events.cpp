/*
 * Tells pages about storage changes made by another page of the same origin, across threads. Pages
 * enter and leave one process-wide list under a mutex. AnnounceStorageChange goes through that
 * list and posts a task to each page concerned; the task finds the page again by serial on its own
 * thread and fires a "storage" event at its window.
 */
#include "host/page/storage_events.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/dom/url_parts.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"

namespace ombrix::host::page {
namespace {

struct Listener {
  // Used only to compare addresses, never to reach the page, which may belong to another thread.
  const PageObjects* page;
  std::uint64_t serial;  // the page's own, so that a later page at the same address is not taken for it
  DWORD thread;
  std::string origin;
  std::function<void(std::function<void()>)> post;
};

struct Listeners {
  std::mutex mutex;
  std::vector<Listener> pages;
};

Listeners& AllListeners() {
  static Listeners listeners;
  return listeners;
}

// An absent text becomes null in script, which handlers can tell from an empty string.
void PushOptionalText(duk_context* context, const std::optional<std::string>& text) {
  if (text) {
    PushText(context, *text);
  } else {
    duk_push_null(context);
  }
}

void FireStorageEvent(PageObjects& page, const StorageChange& change) {
  duk_context* context = page.context();
  const duk_idx_t top = duk_get_top(context);
  page.PushGlobal(context);
  PushEvent(context, page, "storage", false, false);
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"key", &change.key}, {"oldValue", &change.oldValue}, {"newValue", &change.newValue}};
  for (const auto& [name, text] : texts) {
    PushOptionalText(context, *text);
    duk_put_prop_string(context, -2, name);
  }
  PushText(context, change.url);
  duk_put_prop_literal(context, -2, "url");
  // The global object lies at top, so the event gets the storage object of the receiving window,
  // not that of the page that made the change.
  duk_get_prop_string(context, top, change.session ? "sessionStorage" : "localStorage");
  duk_put_prop_literal(context, -2, "storageArea");
  DispatchEvent(context, page, top);
  duk_set_top(context, top);
}

}  // namespace

void ListenForStorageChanges(PageObjects& page) {
  // Worked out once, here; AnnounceStorageChange compares it as plain text, so its callers must
  // pass an origin written in the same form.
  const std::string origin = dom::SplitUrl(WideToUtf8(page.document().document().url())).origin;
  Listeners& listeners = AllListeners();
  std::lock_guard lock(listeners.mutex);
  listeners.pages.push_back({&page, page.serial(), GetCurrentThreadId(), origin, page.hooks().postFromAnyThread});
}

// Announcing holds the same mutex while it posts, so this waits for a post under way, and after it
// returns no more are made for the page.
void StopListeningForStorageChanges(PageObjects& page) {
  Listeners& listeners = AllListeners();
  std::lock_guard lock(listeners.mutex);
  std::erase_if(listeners.pages, [&](const Listener& listener) { return listener.page == &page; });
}

void AnnounceStorageChange(PageObjects& changer, const std::string& origin, StorageChange change) {
  const DWORD thread = GetCurrentThreadId();
  Listeners& listeners = AllListeners();
  std::lock_guard lock(listeners.mutex);
  for (const Listener& listener : listeners.pages) {
    if (listener.page == &changer || listener.origin != origin || !listener.post) continue;
    // Session items live in a database per thread, so pages on other threads have not seen any
    // change.
    if (change.session && listener.thread != thread) continue;
    // The task owns copies of the serial and the change, because the list entry may be gone when
    // it runs. post must only queue it: run on the spot, a handler that led back here would lock
    // the mutex a second time.
    listener.post([serial = listener.serial, change] {
      // Searches the pages of the running thread, so the task must run on the page's own; if the
      // page has gone meanwhile, nothing happens.
      if (PageObjects* page = PageObjects::LiveWithSerial(serial)) FireStorageEvent(*page, change);
    });
  }
}

}  // namespace ombrix::host::page
