#!/bin/sh
# `ombrix run --engine chromium --json --eval EXPR` against puppeteer-core on the same chromium
# doing the same job on the same page: start the browser, open the page (a local file with
# four errors and console calls), wait for it to load, collect the console calls and the
# errors with their frames, evaluate one expression, print the result as JSON, end the browser.
# Each is timed as a whole process (hyperfine when present, else repeated runs); the medians
# and their ratio are printed. puppeteer-core comes from the npm registry into a cache folder
# outside the tree (OMBRIX_BENCH_CACHE, default ~/.cache/ombrix/bench) on the first run.
#
#   bench/host/chromium_compare.sh [runs, default 15]     (after `make build bench-deps`)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
ombrix=${OMBRIX:-$root/build/bin/ombrix}
runs=${1:-15}
page=$root/bench/host/pages/four_errors.html
expression="document.getElementById('status').textContent + ' ' + orders.length"
cache=${OMBRIX_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrix/bench}
[ -x "$ombrix" ] || { echo "missing $ombrix: build first (make build)" >&2; exit 1; }
for tool in node npm python3 chromium; do
  command -v $tool >/dev/null || { echo "missing $tool: make deps bench-deps" >&2; exit 1; }
done

# Set-up: puppeteer-core in the cache, never in the tree.
if [ ! -d "$cache/node_modules/puppeteer-core" ]; then
  mkdir -p "$cache"
  npm install --prefix "$cache" --silent --no-audit --no-fund puppeteer-core >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export OMBRIX_REGISTRY="$work/registry.db" OMBRIX_DRIVE_C="$work/drive_c"

# The browser's program behind Debian's launcher script, with the flags ombrix gives it.
chromium_binary=$(sed -n 's/^LIBDIR=//p' "$(command -v chromium)" | sed 's/\$APPNAME/chromium/')/chromium
[ -x "$chromium_binary" ] || chromium_binary=$(command -v chromium)
cat > "$work/peer.js" <<JS
const puppeteer = require('$cache/node_modules/puppeteer-core');
(async () => {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-breakpad'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '$chromium_binary', headless: true, pipe: true, args,
                                          userDataDir: '$work/peer-profile'});
  const page = await browser.newPage();
  const console = [], errors = [];
  page.on('console', m => console.push({type: m.type(), text: m.text()}));
  page.on('pageerror', e => errors.push({description: String(e.message), frames: String(e.stack).split('\n').slice(1)}));
  await page.goto('file://$page', {waitUntil: 'load'});
  await new Promise(r => setTimeout(r, 0));
  const value = await page.evaluate("$expression");
  process.stdout.write(JSON.stringify({url: page.url(), console, errors, evaluations: [{result: String(value)}]}) + '\n');
  await browser.close();
})();
JS

# Both do the job: four errors and the evaluation's value.
ombrix_report=$("$ombrix" run --engine chromium --json --eval "$expression" "$page")
peer_report=$(node "$work/peer.js")
for report in "$ombrix_report" "$peer_report"; do
  printf "%s\n" "$report" | python3 -c '
import json, sys
r = json.load(sys.stdin)
assert len(r["errors"]) == 4, r["errors"]
assert r["evaluations"][0]["result"] == "loaded 3", r["evaluations"]'
done

median_of() {
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/h.json" "$1" >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$work/h.json"
  else
    i=0
    while [ $i -lt "$runs" ]; do
      start=$(date +%s%N); sh -c "$1" >/dev/null 2>&1; stop=$(date +%s%N)
      echo $(( stop - start ))
      i=$((i + 1))
    done | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f\n", a[int((NR + 1) / 2)] / 1e9 }'
  fi
}

ombrix_median=$(median_of "'$ombrix' run --engine chromium --json --eval \"$expression\" '$page'")
peer_median=$(median_of "node '$work/peer.js'")
printf 'four-error page, JSON with one evaluation, %s runs each (median seconds)\n' "$runs"
printf '  ombrix --engine chromium  %s\n  puppeteer-core            %s\n' "$ombrix_median" "$peer_median"
python3 -c 'import sys; o, p = map(float, sys.argv[1:]); print("  ratio ombrix/puppeteer   %.2f (%s)" % (o / p, "not slower" if o <= p else "slower"))' \
  "$ombrix_median" "$peer_median"
