/*
 * Builds the JavaScript that wraps the page's four timer functions. Starting a timer queues two
 * engine timers, the page's callback and then its follower, and `followers` maps the page's id to
 * the follower's so that stopping the one stops the other. An interval's follower reports the
 * delay again at each repeat, while a one-shot's follower drops its entry and reports -1.
 */
#include "host/chromium/page_timer_script.h"

namespace ombrix::host::chromium {

std::string PageTimerScript() {
  // The binding and MessageChannel are kept in closure variables, so the script still has them
  // after the first is deleted and if the page replaces the second. A missing, negative or
  // non-numeric delay counts as 0: setTimeout(f) gives undefined, then NaN, then 0.
  return std::string(R"js((function () {
  var report = globalThis[')js") + kTimerBinding + R"js('];
  if (typeof report !== 'function' || globalThis.__ombrixAfterTasks) return;
  delete globalThis[')js" + kTimerBinding + R"js('];
  var followers = new Map();
  function tell(id, delay) { report(JSON.stringify({timer: id, delay: delay})); }
  function delayOf(value) {
    var ms = Number(value);
    return ms > 0 ? ms : 0;
  }
  function starter(start, repeat) {
    return function (callback, delay) {
      var id = start.apply(globalThis, arguments);
      var ms = delayOf(delay);
      followers.set(id, start.call(globalThis, function () {
        if (!repeat) followers.delete(id);
        tell(id, repeat ? ms : -1);
      }, delay));
      tell(id, ms);
      return id;
    };
  }
  function stopper(stop) {
    return function (id) {
      stop.call(globalThis, id);
      if (!followers.has(id)) return;
      stop.call(globalThis, followers.get(id));
      followers.delete(id);
      tell(id, -1);
    };
  }
  function replace(name, value) {
    Object.defineProperty(globalThis, name, {value: value, writable: true, enumerable: true, configurable: true});
  }
  var channel = MessageChannel;
  replace('setTimeout', starter(setTimeout, false));
  replace('setInterval', starter(setInterval, true));
  replace('clearTimeout', stopper(clearTimeout));
  replace('clearInterval', stopper(clearInterval));
  Object.defineProperty(globalThis, '__ombrixAfterTasks', {value: function () {
    return new Promise(function (resolve) {
      var next = new channel();
      next.port1.onmessage = function () { resolve(0); };
      next.port2.postMessage(0);
    });
  }});
})();)js" + kHostScriptUrlLine;
}

}  // namespace ombrix::host::chromium
