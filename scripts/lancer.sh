#!/usr/bin/env bash
# Installs what is missing, builds TavAdmin, prepares the demo practice and starts TavAdmin on it.
# Arguments are passed to TavAdmin (for instance -v, -vv or --diagnose).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/scripts/installer.sh"
"$racine/scripts/construire.sh"
eval "$("$racine/scripts/preparer-demo.sh")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # Nobody could see the window nor answer its questions: the station check is shown instead.
    code=0
    "${TAVADMIN_BUILD:-$racine/build}/tavadmin" --diagnose "$@" || code=$?
    cat <<'TEXTE'

Aucun écran graphique n'est disponible : la fenêtre de TavAdmin ne peut pas s'afficher ici.
Ci-dessus, la vérification du poste du cabinet de démonstration.
Pour voir la fenêtre, relancez scripts/lancer.sh depuis une session graphique, ou connectez-vous
à cette machine par « ssh -X » depuis un poste qui a un écran, puis relancez la commande.
TEXTE
    exit "$code"
fi
exec "${TAVADMIN_BUILD:-$racine/build}/tavadmin" "$@"
