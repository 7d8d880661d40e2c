#!/usr/bin/env bash
# Installs what is missing, builds TavAdmin, prepares the demo practice and starts TavAdmin on it.
# Arguments are passed to TavAdmin (for instance -v, -vv or --diagnose).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/scripts/installer.sh"
"$racine/scripts/construire.sh"
eval "$("$racine/scripts/preparer-demo.sh")"

options=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Aucun écran graphique n'est disponible : TavAdmin tourne sans fenêtre et écrit ses messages ici." >&2
    export QT_QPA_PLATFORM=offscreen
    options+=(--unattended)
fi
exec "${TAVADMIN_BUILD:-$racine/build}/tavadmin" "${options[@]}" "$@"
