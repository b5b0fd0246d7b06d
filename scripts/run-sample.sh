#!/usr/bin/env bash
# Builds the project and runs the translator's cycle on the bundled sample
# workspace: decompile src/ into txt/, compile txt/ into dst/, then check that
# every file comes back byte for byte. The sample is copied first, so the
# checkout stays clean.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target scrivolt-cli

workspace=build/sample-workspace
rm -rf "$workspace"
mkdir -p "$workspace/txt" "$workspace/dst"
cp -r sample/src "$workspace/src"
cli=build/release/app/cli/scrivolt-cli

echo "== Decompile (sample workspace: $workspace)"
"$cli" decompile -C "$workspace"
echo
echo "== Compile"
"$cli" compile -C "$workspace"
echo
echo "== Check: decompile and compile every message file in memory"
"$cli" check -C "$workspace"
echo
echo "Scripts:        $workspace/txt/"
ls "$workspace/txt"
echo "Message files:  $workspace/dst/"
ls "$workspace/dst"
