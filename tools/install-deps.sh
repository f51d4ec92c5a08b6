#!/bin/sh
# Installs the Debian packages the project needs, only those missing; quick when all are there.
set -e
packages="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config ccache make
 googletest libgtest-dev libgmock-dev libbenchmark-dev
 duktape-dev libgumbo-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev
 libcairo2-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
 libsdl2-dev xvfb xauth python3 libcpp-httplib-dev nodejs
 xdotool xclip libx11-dev libxtst-dev libxfixes-dev liblitehtml-dev libpng-dev libjpeg-dev libgif-dev
 nlohmann-json3-dev chromium libedit-dev tmux $OMBRIX_EXTRA_PACKAGES"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
