#!/bin/sh
# Takes the screenshot of the Win32 window after a decompile of the sample
# workspace, with "Конверт ASCII/ANSI" checked, under wine and Xvfb:
#   tests/app/window_win32/window_shot.sh BUILD_DIR docs/window-windows.png
# Without a window manager wine draws the window's frame itself, which it does
# only when told not to leave decorations to one; that setting goes into a
# copy of the wine prefix, so the user's own prefix is left as it is.
set -eu
build=$(cd "$1" && pwd)
output=$2
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
shot=$build/tests/app/window_win32/scrivolt-window-shot.exe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sample"
cp -r "$source_dir/sample/." "$work/sample/"
cp -a "${WINEPREFIX:-$HOME/.wine}" "$work/prefix"
# Host file names through UTF-8, whatever locale the machine has.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LC_ALL=C.UTF-8

display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 2
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null

(cd "$work/sample" && wine "$shot" --ansi . 20 >"$work/frame.txt") &
shot_run=$!
tries=0
while [ ! -s "$work/frame.txt" ] && [ $tries -lt 60 ]; do sleep 1; tries=$((tries + 1)); done
sleep 3
read -r left top width height <"$work/frame.txt"
import -display "$display" -window root -crop "${width}x${height}+${left}+${top}" +repage "$output"
wait "$shot_run" || true
wineserver -w
kill "$xvfb"
echo "$output: ${width}x${height}"
