function inner(options) {
  var rate = 2;
  return options.count * rate; // FAULT
}
function outer() {
  return inner(undefined);
}
outer();
