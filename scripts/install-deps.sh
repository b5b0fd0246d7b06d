#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing.
# As root it runs apt-get itself; otherwise it prints the command to run as
# root and stops.
#   scripts/install-deps.sh            everything: Linux, sanitizers, fuzzing, Windows
#   scripts/install-deps.sh linux      only what the Linux programs need
#   scripts/install-deps.sh windows    only what the Windows cross-build needs
set -euo pipefail

linux_packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev googletest
  qt6-base-dev zlib1g-dev
)
# gettext and translate-toolkit read the exported PO files in the tests; no program needs them.
test_packages=(clang libclang-rt-14-dev gettext translate-toolkit)
windows_packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
  wine wine64 xvfb
)

case "${1:-all}" in
  linux) packages=("${linux_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  all) packages=("${linux_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
  *) echo "usage: $0 [all|linux|windows]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Each name once, in the order given.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

if [ "$(id -u)" -ne 0 ]; then
  # A minimal Debian has no sudo: the plain line, to be run as root.
  echo "Missing packages. Install them as root (for example after su -) with:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
