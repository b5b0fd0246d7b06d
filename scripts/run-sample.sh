#!/usr/bin/env bash
# Builds the project and runs the translator's cycle on the bundled sample
# workspace: decompile src/ into txt/, lint the scripts as a translator would
# before compiling, compile txt/ into dst/, then check that every file comes
# back byte for byte. The sample is copied first, so the
# checkout stays clean. The sample's Russian text is written for the ANSI shift,
# so every step runs with --ansi.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh linux

# Every program the README names: the command line, the window and Crateling.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target scrivolt-cli scrivolt crateling

workspace=build/sample-workspace
rm -rf "$workspace"
mkdir -p "$workspace/txt" "$workspace/dst"
cp -r sample/src "$workspace/src"
cli=build/release/app/cli/scrivolt-cli

echo "== Decompile (sample workspace: $workspace)"
"$cli" decompile --ansi -C "$workspace"
echo
echo "== Lint: what a compile would lose or change, against the originals"
"$cli" lint --ansi -C "$workspace"
echo
echo "== Compile"
"$cli" compile --ansi -C "$workspace"
echo
echo "== Check: decompile and compile every message file in memory"
"$cli" check --ansi -C "$workspace"
echo
echo "== The start of one script (Windows-1251, shown here as UTF-8)"
iconv -f CP1251 -t UTF-8 "$workspace/txt/dialog.mes.txt" | head -n 12
echo
echo
echo "Scripts:        $workspace/txt/"
ls "$workspace/txt"
echo "Message files:  $workspace/dst/"
ls "$workspace/dst"
echo
echo "Programs:       build/release/app/cli/scrivolt-cli, build/release/app/window_qt/scrivolt,"
echo "                build/release/unpacker/crateling"
