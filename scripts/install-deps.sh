#!/usr/bin/env bash
# Usage: scripts/install-deps.sh run|package|web|test
# Installs the Debian packages that are missing from one set (through sudo when not root).
# `run` is what building and running the programs need; `package` adds what `cpack -G DEB` needs
# (dpkg-shlibdeps, and `file` that CPack finds the binaries with); `web` alone is what building
# and serving the page needs; `test` is all of these and the tools of the tests, benchmarks,
# fuzzing, pictures and the package's checks.
set -euo pipefail
[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,/^set /s/^# \{0,1\}//p' "$0"; exit 0; }

run_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libxcb-present-dev libxcb-shm0-dev
  libxcb-xfixes0-dev libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev
  libpng-dev libgif-dev libwebp-dev nlohmann-json3-dev libchafa-dev libncurses-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev nettle-dev
)
package_packages=(dpkg-dev file)
# emscripten's optimizer needs Debian's acorn; ImageMagick scales the app's icons; Python serves.
web_packages=(cmake ninja-build emscripten node-acorn imagemagick python3)
test_packages=(
  git clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libglib2.0-dev
  xvfb xauth xdotool x11-apps tmux libx11-dev libxdamage-dev time openbox xscreensaver
  lintian desktop-file-utils appstream bash-completion man-db debootstrap
  chromium firefox-esr ffmpeg strace
  sway xwayland grim wtype foot kitty xterm libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)
# The page's tests run under Node with npm; a Node installed otherwise brings its own npm.
command -v npm >/dev/null || test_packages+=(nodejs npm)

case "${1:-}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  test)
    packages=("${run_packages[@]}" "${package_packages[@]}" "${web_packages[@]}"
      "${test_packages[@]}")
    ;;
  *)
    echo "install-deps.sh: the set must be run, package, web or test, not \"${1:-}\"" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
