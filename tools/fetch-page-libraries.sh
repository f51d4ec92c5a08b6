#!/bin/sh
# Fetches the fixed versions of the web libraries that the host's page tests load, with npm
# from the npm registry, into a cache folder outside the tree; quick when they are there.
# Two versions of one library are installed under aliases (jquery1, jquery3).
set -e
cache="${OMBRIX_PAGE_LIBRARIES:-${XDG_CACHE_HOME:-$HOME/.cache}/ombrix/npm}"
libraries="jquery1@npm:jquery@1.12.4 jquery3@npm:jquery@3.7.1 underscore@1.13.6 backbone@1.5.0
 knockout@3.5.1 angular@1.8.3 moment@2.29.4 lodash@4.17.21 handlebars@4.7.8 mustache@4.2.0"
stamp="$cache/.installed"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$libraries" ] && exit 0
command -v npm >/dev/null || { echo "npm is missing: install Debian's npm (or a nodejs that brings it)" >&2; exit 1; }
mkdir -p "$cache"
echo "Fetching page libraries into $cache"
# shellcheck disable=SC2086
npm install --prefix "$cache" --no-save --no-audit --no-fund --ignore-scripts --loglevel=error $libraries
printf '%s' "$libraries" > "$stamp"
