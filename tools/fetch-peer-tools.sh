#!/bin/sh
# Fetches puppeteer-core from the npm registry into a cache folder outside the tree, for the
# benchmarks against the peers (it drives Debian's chromium; it downloads no browser of its own).
set -e
cache="${OMBRIX_PEERS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrix/peers}"
version="25.16.0"
[ -f "$cache/node_modules/puppeteer-core/package.json" ] &&
  grep -q "\"version\": \"$version\"" "$cache/node_modules/puppeteer-core/package.json" && exit 0
command -v npm >/dev/null || { echo "npm is missing: make bench-deps installs Debian's npm" >&2; exit 1; }
mkdir -p "$cache"
echo "Fetching puppeteer-core $version into $cache"
npm install --prefix "$cache" --no-save --no-audit --no-fund --loglevel=error "puppeteer-core@$version"
