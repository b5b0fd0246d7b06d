#!/usr/bin/env bash
# Builds the Windows release and writes build/windows/Scrivolt-<version>-win64.zip:
# scrivolt.exe, scrivolt-cli.exe and crateling.exe (stripped), the sample
# workspace, README.txt and the license notices of what the programs link in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh windows

build=build/windows-release
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DSCRIVOLT_TESTS=OFF -DSCRIVOLT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target scrivolt scrivolt-cli crateling

version=$(sed -n 's/^project(Scrivolt VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="Scrivolt-$version-win64"
stage="$build/$name"
rm -rf "$stage"
mkdir -p "$stage/LICENSES"

for program in app/window_win32/scrivolt.exe app/cli/scrivolt-cli.exe unpacker/crateling.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$(basename "$program")" "$build/$program"
done
# Each program must run on a bare Windows: only the system's own DLLs.
for program in "$stage"/*.exe; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|msvcrt|ws2_32|uxtheme|imm32|version|winmm|shlwapi|api-ms-win-.*)\.dll$' || true)
  if [ -n "$foreign" ]; then
    echo "$(basename "$program") imports DLLs that Windows does not ship: $foreign" >&2
    exit 1
  fi
done

mkdir -p "$stage/sample/src" "$stage/sample/txt" "$stage/sample/dst"
cp sample/src/* "$stage/sample/src/"
# The sample's text is written for the ANSI shift: its settings file sets the box.
cp sample/scrivolt.ini "$stage/sample/"
# README.txt: UTF-8 with a byte order mark and CR LF, as Notepad reads it.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' packaging/windows/README.txt; } > "$stage/README.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/LICENSES/zlib.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/LICENSES/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/LICENSES/gcc-runtime.txt"
for notice in "$stage"/LICENSES/*.txt; do sed -i 's/$/\r/' "$notice"; done

mkdir -p build/windows
zip="$PWD/build/windows/$name.zip"
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip -- *)
echo "Wrote $zip"
