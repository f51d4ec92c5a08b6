// storage events: a change to an origin's local items reaches every other page of that
// origin in the process (on other window threads too), as a `storage` event at its window in a
// task of its own; a page never hears of its own changes. Session items belong to one window
// thread, so their changes reach the other pages of that thread only.
//
// Thread: any; pages are listed under a lock, and each event runs on its page's own thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ombrix::host::page {

class PageObjects;

struct StorageChange {
  bool session = false;
  std::optional<std::string> key;  // none: the area was cleared
  std::optional<std::string> oldValue;
  std::optional<std::string> newValue;
  std::string url;  // the address of the page that changed it
};

// From a page's making to its end, it hears of the changes that other pages make.
void ListenForStorageChanges(PageObjects& page);
void StopListeningForStorageChanges(PageObjects& page);
// Tells the other pages of the changer's origin.
void AnnounceStorageChange(PageObjects& changer, const std::string& origin, StorageChange change);

}  // namespace ombrix::host::page
