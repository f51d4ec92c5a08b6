export function twice(x) {
  return x === null ? null : x * 2;
}
