#!/usr/bin/env bash
# Installs what is missing, builds TavAdmin and runs the whole test suite through ctest.
# The private Firebird and MariaDB test servers are started first and stopped at the end,
# whatever the outcome. Arguments are passed to ctest (for instance -R cnxparam).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
"$racine/scripts/installer.sh"
"$racine/scripts/construire.sh"

serveurs="$build/serveurs"
arreter() { "$racine/scripts/serveurs-test.sh" stop "$serveurs" >/dev/null 2>&1 || true; }
if [ -x "$racine/scripts/serveurs-test.sh" ]; then
    trap arreter EXIT
    if "$racine/scripts/serveurs-test.sh" start "$serveurs"; then
        set -a
        # shellcheck disable=SC1091
        . "$serveurs/serveurs.env"
        set +a
    elif [ "${CI:-}" = "true" ]; then
        echo "Les serveurs de test n'ont pas démarré : la suite ne peut pas passer en intégration continue." >&2
        exit 1
    else
        echo "Les serveurs de test n'ont pas démarré : seuls les tests sur Firebird embarqué tourneront." >&2
    fi
fi

cd "$build"
ctest --output-on-failure -j 2 "$@"
