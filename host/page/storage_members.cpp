// localStorage and sessionStorage: proxies over the page origin's items, so that both the
// methods (getItem, setItem, ...) and plain properties (localStorage.name = ...) reach them;
// each change is announced to the origin's other pages (storage_events.h).
#include <optional>

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/dom/url_parts.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "host/page/storage_database.h"
#include "host/page/storage_events.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::page {
namespace {

// Both are hidden symbols, which script cannot name: the session flag sits on each proxy's target,
// the trap handler on the global object, where PushStorage fetches it.
constexpr const char* kSessionKey = DUK_HIDDEN_SYMBOL("session");
constexpr const char* kHandlerKey = DUK_HIDDEN_SYMBOL("storageHandler");

struct Area {
  StorageDatabase& database;
  std::string origin;
  PageObjects& page;
  bool session;

  // Changes an item (none: removes it); the other pages of the origin hear of a real change.
  void Change(const std::string& key, std::optional<std::string> value) {
    // The old value is read before the write, both for the event and to spot a change that changes
    // nothing: setting "a" to "1" twice announces once, and removing a missing key finds none
    // equal to none and returns.
    std::optional<std::string> old = database.Get(origin, key);
    if (old == value) return;
    if (value) {
      database.Set(origin, key, *value);
    } else {
      database.Remove(origin, key);
    }
    Announce({session, key, std::move(old), std::move(value), {}});
  }
  void Clear() {
    // Clearing an area without items stops here, so the other pages get no event for it.
    if (database.Keys(origin).empty()) return;
    database.Clear(origin);
    Announce({session, std::nullopt, std::nullopt, std::nullopt, {}});
  }
  void Announce(StorageChange change) {
    change.url = WideToUtf8(page.document().document().url());
    AnnounceStorageChange(page, origin, std::move(change));
  }
};

// The area of the storage object (a proxy's target, or the proxy) at index.
std::optional<Area> AreaAt(duk_context* context, duk_idx_t index) {
  if (!duk_is_object(context, index)) return std::nullopt;
  duk_get_prop_string(context, index, OMBRIX_PAGE_KEY);
  auto* page = static_cast<PageObjects*>(duk_get_pointer(context, -1));
  // The page pointer now on the stack shifts a negative index by one: an object at -1 is at -2
  // here. A non-negative index counts from the bottom and stays.
  duk_get_prop_string(context, index < 0 ? index - 1 : index, kSessionKey);
  const bool session = duk_to_boolean(context, -1);
  duk_pop_2(context);
  // The pointer came from a property and may outlive its page, so nothing is read through it until
  // IsLive has answered.
  if (!PageObjects::IsLive(page)) return std::nullopt;
  return Area{session ? StorageDatabase::Session() : StorageDatabase::Local(),
              dom::SplitUrl(WideToUtf8(page->document().document().url())).origin, *page, session};
}

Area ThisArea(duk_context* context) {
  duk_push_this(context);
  auto area = AreaAt(context, -1);
  duk_pop(context);
  if (!area) ThrowError(DUK_ERR_TYPE_ERROR, "Illegal invocation");
  return *area;
}

// Duktape counts symbols as strings, so the second test is what keeps them, the hidden ones
// included, from being taken for item names.
bool IsPlainKey(duk_context* context, duk_idx_t key) { return duk_is_string(context, key) && !duk_is_symbol(context, key); }

// Whether the key names a method (the methods come before the items, as in browsers).
bool IsMethodKey(duk_context* context) {
  // The trap's target is at 0 and its key at 1. The lookup starts at the target's prototype, which
  // holds the methods, and follows the chain, so names inherited from Object.prototype such as
  // "toString" count too.
  duk_get_prototype(context, 0);
  duk_dup(context, 1);
  const bool has = duk_has_prop(context, -2);
  duk_pop(context);
  return has;
}

duk_ret_t GetItem(duk_context* context) {
  Area area = ThisArea(context);
  const auto value = area.database.Get(area.origin, TextAt(context, 0));
  if (!value) return duk_push_null(context), 1;
  return ReturnText(context, *value);
}

duk_ret_t SetItem(duk_context* context) {
  Area area = ThisArea(context);
  area.Change(TextAt(context, 0), TextAt(context, 1));
  return 0;
}

duk_ret_t RemoveItem(duk_context* context) {
  Area area = ThisArea(context);
  area.Change(TextAt(context, 0), std::nullopt);
  return 0;
}

duk_ret_t Clear(duk_context* context) {
  Area area = ThisArea(context);
  area.Clear();
  return 0;
}

duk_ret_t Key(duk_context* context) {
  Area area = ThisArea(context);
  const auto keys = area.database.Keys(area.origin);
  const double index = duk_to_number(context, 0);
  // Written as a negated range so that NaN, which fails both comparisons, gives null as well. A
  // fraction is cut: with two keys, 1.9 reads the second, and 2 gives null.
  if (!(index >= 0 && index < static_cast<double>(keys.size()))) return duk_push_null(context), 1;
  return ReturnText(context, keys[static_cast<std::size_t>(index)]);
}

duk_ret_t GetTrap(duk_context* context) {
  auto area = AreaAt(context, 0);
  // Symbols and methods are read from the plain target, which has no traps, so this read does not
  // come back here.
  if (!area || !IsPlainKey(context, 1) || IsMethodKey(context)) {
    duk_dup(context, 1);
    duk_get_prop(context, 0);
    return 1;
  }
  const std::string key = TextAt(context, 1);
  // Comes before the items, so an item stored under the name "length" is reached through getItem,
  // not as a property.
  if (key == "length") {
    duk_push_uint(context, static_cast<duk_uint_t>(area->database.Keys(area->origin).size()));
    return 1;
  }
  const auto value = area->database.Get(area->origin, key);
  if (!value) return duk_push_undefined(context), 1;
  return ReturnText(context, *value);
}

duk_ret_t SetTrap(duk_context* context) {
  auto area = AreaAt(context, 0);
  if (area && IsPlainKey(context, 1)) {
    area->Change(TextAt(context, 1), TextAt(context, 2));
  }
  // True even when nothing was stored: a false answer from a set trap makes strict-mode code throw
  // a TypeError.
  duk_push_true(context);
  return 1;
}

duk_ret_t HasTrap(duk_context* context) {
  auto area = AreaAt(context, 0);
  const bool stored = area && IsPlainKey(context, 1) && area->database.Get(area->origin, TextAt(context, 1));
  duk_push_boolean(context, stored || IsMethodKey(context));
  return 1;
}

duk_ret_t DeleteTrap(duk_context* context) {
  auto area = AreaAt(context, 0);
  if (area && IsPlainKey(context, 1)) area->Change(TextAt(context, 1), std::nullopt);
  duk_push_true(context);
  return 1;
}

duk_ret_t OwnKeysTrap(duk_context* context) {
  auto area = AreaAt(context, 0);
  duk_push_array(context);
  if (!area) return 1;
  duk_uarridx_t index = 0;
  for (const std::string& key : area->database.Keys(area->origin)) {
    PushText(context, key);
    duk_put_prop_index(context, -2, index++);
    // The engine lists only keys that the target has as enumerable properties.
    PushText(context, key);
    duk_push_true(context);
    duk_put_prop(context, 0);
  }
  return 1;
}

constexpr Method kMethods[] = {
    {"getItem", Safe<GetItem>, 1},
    {"setItem", Safe<SetItem>, 2},
    {"removeItem", Safe<RemoveItem>, 1},
    {"clear", Safe<Clear>, 0},
    {"key", Safe<Key>, 1},
};

constexpr Method kTraps[] = {
    {"get", Safe<GetTrap>, 3},
    {"set", Safe<SetTrap>, 4},
    {"has", Safe<HasTrap>, 2},
    {"deleteProperty", Safe<DeleteTrap>, 2},
    {"ownKeys", Safe<OwnKeysTrap>, 1},
};

// Leaves one value on the stack, the proxy. InstallStorage must have put the handler on the global
// object first.
void PushStorage(duk_context* context, PageObjects& page, bool session) {
  duk_push_object(context);  // the target, with the methods on its prototype
  duk_push_object(context);
  DefineMethods(context, -1, kMethods);
  duk_set_prototype(context, -2);
  duk_push_pointer(context, &page);
  duk_put_prop_string(context, -2, OMBRIX_PAGE_KEY);
  duk_push_boolean(context, session);
  duk_put_prop_string(context, -2, kSessionKey);
  page.PushGlobal(context);
  duk_get_prop_string(context, -1, kHandlerKey);
  duk_remove(context, -2);
  // Takes the target and the handler just above it and leaves the proxy in their place; the global
  // was removed from between them for this.
  duk_push_proxy(context, 0);
}

}  // namespace

void InstallStorage(duk_context* context, PageObjects& page) {
  duk_push_global_object(context);
  duk_push_object(context);
  DefineMethods(context, -1, kTraps);
  duk_put_prop_string(context, -2, kHandlerKey);
  PushStorage(context, page, false);
  duk_put_prop_literal(context, -2, "localStorage");
  PushStorage(context, page, true);
  duk_put_prop_literal(context, -2, "sessionStorage");
  duk_pop(context);
}

}  // namespace ombrix::host::page
