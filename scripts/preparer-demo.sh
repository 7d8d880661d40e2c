#!/usr/bin/env bash
# Prepares the demo practice in demo/ of the checkout: the database demo/base/cabinet.fdb filled
# with the demo practice, the two registry hives, the station's Windows folder and the
# practice's shared folder with its taravel.ini and letter templates, all written by
# tavadmin-setup. An existing demo database is kept as it is. Prints the environment lines that
# point TavAdmin at it.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${TAVADMIN_DEMO:-$racine/demo}"
build="${TAVADMIN_BUILD:-$racine/build}"
station="$demo/station"
partage="$demo/partage"
base="$demo/base/cabinet.fdb"
verrou="$demo/verrou-firebird"

mkdir -p "$verrou"
if [ ! -f "$base" ]; then
    outil="$build/tavadmin-setup"
    if [ ! -x "$outil" ]; then
        echo "tavadmin-setup est introuvable dans $build : lancez d'abord scripts/construire.sh." >&2
        exit 1
    fi
    # The embedded engine does not check the password; the station carries SYSDBA/masterkey.
    # A station left from an older demo points at the database being created: it is replaced.
    FIREBIRD_LOCK="$verrou" TAVADMIN_SETUP_MOT_DE_PASSE=masterkey \
        "$outil" --firebird-fichier "$base" --station "$station" --partage "$partage" \
        --demo --remplacer >&2
    echo "Cabinet de démonstration préparé dans $demo" >&2
fi

# The shared-record dialog reads the terminology files from the program's folder (the build
# copies them there too; a build made before they existed lacks them).
for terminologie in "$racine"/resources/terminologies/ASIP-SANTE_*; do
    if [ -d "$build" ] && [ ! -f "$build/$(basename "$terminologie")" ]; then
        cp "$terminologie" "$build/"
    fi
done

cat <<ENV
export TAVADMIN_REGISTRY_USER="$station/utilisateur.reg"
export TAVADMIN_REGISTRY_LOCAL="$station/machine.reg"
export TAVADMIN_WINDOWS_DIR="$station/windows"
export FIREBIRD_LOCK="$verrou"
ENV
