#!/usr/bin/env bash
# Builds TavAdmin in the folder build/ of the checkout (or $TAVADMIN_BUILD).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
if [ ! -f "$build/build.ninja" ]; then
    # A machine that has ccache rebuilds a fresh clone from its cache.
    lanceur=()
    if command -v ccache >/dev/null; then
        lanceur=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lanceur[@]}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
