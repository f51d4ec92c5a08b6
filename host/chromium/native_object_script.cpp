/*
 * Builds the page scripts through which calls on host objects reach the host. The first script
 * sets up __ombrixNative and must have run in the document before a define script does. A defined
 * object is a proxy: known properties answer from the stored values, and any other text name
 * yields a function that sends the call and returns undefined. Objects passed as arguments stay in
 * a map under an id until the host releases that id.
 */
#include "host/chromium/native_object_script.h"

#include <nlohmann/json.hpp>

#include "host/chromium/frame_path_script.h"

namespace ombrix::host::chromium {

// For an argument [1, "a"] the first description sent is {t:'o', id:1, text:'1,a', kind:'object',
// items:[{t:'n', v:1}, {t:'s', v:'a'}]}. Arrays are opened at depths 0 and 1 only, which also ends
// an array that contains itself. Every description of an object takes a new id, so one passed
// twice has two to release. The target has no prototype, so even toString becomes a sent call
// unless it is a stored property.
std::string NativeObjectsScript() {
  return std::string(R"js((function () {
  var send = globalThis[')js") + kNativeCallBinding + R"js('];
  if (typeof send !== 'function' || globalThis.__ombrixNative) return;
  delete globalThis[')js" + kNativeCallBinding + R"js('];
  delete globalThis.console;
  var held = new Map();
  var nextId = 1;
)js" + kFramePathFunction + R"js(  function text(v) {
    try { return String(v); } catch (e) { return Object.prototype.toString.call(v); }
  }
  function isArrayLike(v) {
    return Array.isArray(v) || Object.prototype.toString.call(v) === '[object Arguments]';
  }
  function markup(v) {
    try {
      if (v instanceof Element) return v.outerHTML;
      if (v instanceof Document) return v.documentElement ? v.documentElement.outerHTML : '';
      if (v === window) return document.documentElement ? document.documentElement.outerHTML : '';
    } catch (e) {}
    return undefined;
  }
  function describe(v, depth) {
    switch (typeof v) {
      case 'undefined': return {t: 'u'};
      case 'boolean': return {t: 'b', v: v};
      // JSON has no NaN, no infinities and no negative zero.
      case 'number': return isFinite(v) && !Object.is(v, -0) ? {t: 'n', v: v} : {t: 'f', v: Object.is(v, -0) ? '-0' : String(v)};
      case 'string': return {t: 's', v: v};
      case 'bigint': case 'symbol': return {t: 's', v: text(v)};
    }
    if (v === null) return {t: 'z'};
    var id = nextId++;
    held.set(id, v);
    var d = {t: 'o', id: id, text: text(v), kind: typeof v === 'function' ? 'function' : 'object'};
    if (depth < 2 && isArrayLike(v)) {
      d.items = [];
      for (var i = 0; i < v.length; i++) d.items.push(describe(v[i], depth + 1));
    }
    var m = markup(v);
    if (m !== undefined) d.markup = m;
    return d;
  }
  var native = {
    define: function (name, properties) {
      var target = Object.assign(Object.create(null), properties);
      var object = new Proxy(target, {
        get: function (t, member) {
          if (typeof member !== 'string') return undefined;
          if (member in t) return t[member];
          return function () {
            var args = [];
            for (var i = 0; i < arguments.length; i++) args.push(describe(arguments[i], 0));
            send(JSON.stringify({frame: framePath(), object: name, method: member, args: args}));
          };
        }
      });
      Object.defineProperty(window, name, {value: object, writable: true, configurable: true});
    },
    property: function (id, name) {
      return held.has(id) ? describe(held.get(id)[name], 1) : {t: 'u'};
    },
    release: function (id) { held.delete(id); }
  };
  Object.defineProperty(globalThis, '__ombrixNative', {value: native});
})();
)js";
}

// The name is quoted as a JSON string, so quotes in it cannot end the literal, and dump throws if
// it is not valid UTF-8. propertiesJson goes in unquoted as script text and so must be a complete
// JSON object.
std::string DefineNativeObjectScript(std::string_view name, std::string_view propertiesJson) {
  return "__ombrixNative.define(" + nlohmann::json(name).dump() + ", " + std::string(propertiesJson) + ");";
}

}  // namespace ombrix::host::chromium
