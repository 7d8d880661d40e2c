#!/usr/bin/env bash
# Builds TavAdmin in the folder build/ of the checkout (or $TAVADMIN_BUILD).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
