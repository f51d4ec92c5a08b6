#!/bin/sh
# `ombrix highlight` against the highlight program (-O rtf) and Pygments (pygmentize -f rtf) on
# the same files, each timed as a whole process: hyperfine when present, else repeated runs and
# their medians. Inputs are made at run time from the unminified build of a widely used
# JavaScript library taken from the npm registry: the library, an HTML page holding it in a
# script block beside a style block and markup, and four copies of the library. Then the
# formatter inside the process (bench_highlight_formatter) on 1x, 2x and 4x the inputs.
#
#   bench/addon/highlight_compare.sh [npm package, default jquery]     (after `make build bench-deps`)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
ombrix=${OMBRIX:-$root/build/bin/ombrix}
formatter=${OMBRIX_HIGHLIGHT_BENCH:-$root/build/bin/bench_highlight_formatter}
package=${1:-jquery}
for tool in "$ombrix" "$formatter"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 1; }
done
for tool in highlight pygmentize npm python3; do
  command -v $tool >/dev/null || { echo "missing $tool: make bench-deps" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# The inputs.
(cd "$work" && npm pack "$package" --silent >/dev/null && tar xzf ./*.tgz)
library=$(ls "$work"/package/dist/"$package".js 2>/dev/null || true)
[ -n "$library" ] || { echo "no dist/$package.js in the $package package" >&2; exit 1; }
cp "$library" "$work/lib.js"
cat "$work/lib.js" "$work/lib.js" > "$work/lib2.js"
cat "$work/lib2.js" "$work/lib2.js" > "$work/lib4.js"
{
  printf '<!DOCTYPE html>\n<html>\n<head>\n<title>%s</title>\n<style>\n' "$package"
  printf 'body { margin: 0; font: 14px/1.4 "Segoe UI", sans-serif; color: #222; }\n'
  printf '#main > .item:hover { background: url(\x27bg.png\x27) no-repeat; /* hover */ }\n'
  printf '</style>\n</head>\n<body>\n<!-- page built around the library -->\n'
  printf '<div id="main" class="list"><p class=\x27item\x27>One &amp; two</p><a href=x.html>link</a></div>\n'
  printf '<script type="text/javascript">\n'
  cat "$work/lib.js"
  printf '\n</script>\n</body>\n</html>\n'
} > "$work/page.html"

# name extension: the highlight and Pygments names of the language
syntax_of() { case "$1" in *.html) echo html ;; *) echo js ;; esac; }
format_of() { case "$1" in *.html) echo html ;; *) echo js ;; esac; }
bytes_of() { wc -c < "$1" | tr -d ' '; }

# Median wall time in seconds of a command run N times (after one warm-up run).
median_of() {
  runs=$1; shift
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/h.json" "$*" >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/h.json"
  else
    sh -c "$*" >/dev/null 2>&1
    i=0
    while [ $i -lt "$runs" ]; do
      start=$(date +%s%N); sh -c "$*" >/dev/null 2>&1; stop=$(date +%s%N)
      echo $(( stop - start ))
      i=$((i + 1))
    done | sort -n | awk '{ t[NR] = $1 } END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; print m / 1e9 }'
  fi
}

echo "Whole processes, median wall time ($(command -v hyperfine >/dev/null && echo hyperfine || echo repeated runs))"
printf '%-10s %9s %11s %11s %11s %9s %9s %9s\n' file bytes ombrix highlight pygmentize hl/ombrix py/ombrix "MB/s"
for name in lib.js page.html lib4.js; do
  file=$work/$name
  syntax=$(syntax_of "$name")
  ours=$(median_of 20 "$ombrix highlight --format $(format_of "$name") $file >/dev/null")
  theirs=$(median_of 3 "highlight -O rtf --syntax $syntax -i $file >/dev/null")
  pygments=$(median_of 3 "pygmentize -f rtf -l $syntax $file >/dev/null")
  python3 - "$name" "$(bytes_of "$file")" "$ours" "$theirs" "$pygments" <<'PY'
import sys
name, size, ours, theirs, pygments = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:])
print(f"{name:<10} {size:>9} {ours*1e3:>9.1f}ms {theirs*1e3:>9.1f}ms {pygments*1e3:>9.1f}ms "
      f"{theirs/ours:>8.1f}x {pygments/ours:>8.1f}x {size/ours/1e6:>9.1f}")
PY
done

echo
echo "Whole ombrix process on 1x, 2x, 4x the library"
for name in lib.js lib2.js lib4.js; do
  t=$(median_of 20 "$ombrix highlight --format js $work/$name >/dev/null")
  printf '%-8s %9s bytes %8.1f ms\n' "$name" "$(bytes_of "$work/$name")" "$(python3 -c "print($t*1e3)")"
done

echo
echo "Inside the process (MB of source per second; x1, x2, x4 copies)"
"$formatter" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 \
  "$work/lib.js" "$work/page.html" 2>/dev/null | grep -E 'median|Benchmark|---'
