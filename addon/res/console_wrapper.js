// Builds window.console on the native console object of this window.
function consoleOmbrixObject() {
}
consoleOmbrixObject.prototype = {
  About: function () { consoleNative.About(); },
  log: function () { consoleNative.log(arguments); },
  debug: function () { consoleNative.debug(arguments); },
  info: function () { consoleNative.info(arguments); },
  warn: function () { consoleNative.warn(arguments); },
  error: function () { consoleNative.error(arguments); },
  assert: function (isValid) {
    var v = [];
    for (var i = 1; i < arguments.length; i++) v.push(arguments[i]);
    consoleNative.assert(isValid, v);
  },
  dir: function (o) { consoleNative.dir(o); },
  dirxml: function (node) { consoleNative.dirxml(node); },
  trace: function () { consoleNative.trace(); },
  group: function () { consoleNative.group(arguments); },
  groupEnd: function () { consoleNative.groupEnd(); },
  time: function (name) { consoleNative.time(name); },
  timeEnd: function (name) { consoleNative.timeEnd(name); },
  profile: function (title) { consoleNative.profile(title); },
  profileEnd: function () { consoleNative.profileEnd(); },
  count: function (title) { consoleNative.count(title); },
  provider: consoleNative.provider,
  currentVersion: consoleNative.currentVersion
};
if (!window.console && window.consoleNative) {
  window.console = new consoleOmbrixObject();
}
