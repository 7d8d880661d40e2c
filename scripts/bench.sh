#!/usr/bin/env bash
# shellcheck disable=SC2153 # the TAVADMIN_TEST_* variables come from serveurs.env
# Performance measures of TavAdmin on a generated large practice: 100,000 patients, 36,000
# towns, 500 users over 20 groups, 4,000 history items.
#
# Builds tavadmin-setup and tavadmin-bench in build/ (or $TAVADMIN_BUILD), starts the private
# Firebird and MariaDB test servers (stopped at the end, whatever the outcome), creates the
# practices that are missing under build/bench/ (and the demo practice, whose start-up is
# measured), runs the measures and prints their table.
# Arguments go to tavadmin-bench (for instance --benchmark_filter=mariadb).
#
#   TAVADMIN_BENCH_PATIENTS  size of the practice (100000)
#   TAVADMIN_JOBS            parallel compilations (number of processors)
#
# The practices are kept for the next runs: the Firebird files as they are, the MariaDB database
# as a dump (the test server's data folder does not outlive the server). Delete the cabinet-*
# files and the firebird-serveur folder of build/bench/ to make them again.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
patients="${TAVADMIN_BENCH_PATIENTS:-100000}"
mesures="$build/bench"
serveurs="$mesures/serveurs"

if [[ ! "$patients" =~ ^[1-9][0-9]*$ ]]; then
    echo "TAVADMIN_BENCH_PATIENTS doit être un nombre de patients (reçu : $patients)." >&2
    exit 2
fi

construire() {
    if [ ! -f "$build/build.ninja" ] || ! grep -q "tavadmin-bench" "$build/build.ninja"; then
        cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DTAVADMIN_BENCH=ON >/dev/null
    fi
    cmake --build "$build" --target tavadmin-setup tavadmin-bench -j "${TAVADMIN_JOBS:-$(nproc)}"
}

arreter_serveurs() {
    "$racine/scripts/serveurs-test.sh" stop "$serveurs" >/dev/null 2>&1 || true
}

# Without servers only the embedded file is measured: forget server settings from elsewhere.
oublier_serveurs() {
    local v
    for v in HOST PORT USER PASSWORD DIR SOCKET; do
        unset "TAVADMIN_TEST_FB_$v" "TAVADMIN_TEST_MYSQL_$v"
    done
}

demarrer_serveurs() {
    trap arreter_serveurs EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    if "$racine/scripts/serveurs-test.sh" start "$serveurs"; then
        set -a
        # shellcheck disable=SC1091
        . "$serveurs/serveurs.env"
        set +a
    else
        echo "Les serveurs de test n'ont pas démarré : seul Firebird embarqué sera mesuré." >&2
        oublier_serveurs
    fi
}

# tavadmin-setup takes the password from its environment, never from the command line.
setup() {
    local mot_de_passe="$1"
    shift
    TAVADMIN_SETUP_MOT_DE_PASSE="$mot_de_passe" "$build/tavadmin-setup" "$@" --patients "$patients" \
        --villes 36000 --utilisateurs 500 --antecedents 4000
}

cabinet_embarque() {
    export TAVADMIN_BENCH_FB_FICHIER="$mesures/cabinet-$patients-grand.fdb"
    [ -f "$TAVADMIN_BENCH_FB_FICHIER" ] && return 0
    echo "Création du cabinet de $patients patients (Firebird embarqué)…"
    # The embedded engine checks no password; the station written by the tool needs one.
    setup masterkey --firebird-fichier "$TAVADMIN_BENCH_FB_FICHIER"
}

# The file belongs to the server's user; it is kept beside the others, outside the server's
# folder, which the next start empties.
cabinet_serveur_firebird() {
    local dossier="$mesures/firebird-serveur"
    [ -n "${TAVADMIN_TEST_FB_PORT:-}" ] || return 0
    export TAVADMIN_BENCH_FB_SERVEUR_BASE="$dossier/cabinet-$patients-grand.fdb"
    [ -f "$TAVADMIN_BENCH_FB_SERVEUR_BASE" ] && return 0
    mkdir -p "$dossier"
    if [ "$(id -u)" -eq 0 ]; then
        chown firebird:firebird "$dossier"
        chmod 0770 "$dossier"
    fi
    echo "Création du cabinet de $patients patients (serveur Firebird)…"
    setup "$TAVADMIN_TEST_FB_PASSWORD" --utilisateur "$TAVADMIN_TEST_FB_USER" \
        --firebird "$TAVADMIN_TEST_FB_HOST:$TAVADMIN_TEST_FB_PORT:$TAVADMIN_BENCH_FB_SERVEUR_BASE"
}

# The mariadb client with the password in its environment, never on the command line.
client_mariadb() {
    MYSQL_PWD="$TAVADMIN_TEST_MYSQL_PASSWORD" "$1" --no-defaults --protocol=TCP \
        --host="$TAVADMIN_TEST_MYSQL_HOST" --port="$TAVADMIN_TEST_MYSQL_PORT" \
        --user="$TAVADMIN_TEST_MYSQL_USER" "${@:2}"
}

base_mariadb_presente() {
    [ -n "$(client_mariadb mariadb -N -e "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA
        WHERE SCHEMA_NAME = '$TAVADMIN_BENCH_MYSQL_BASE'")" ]
}

sauver_mariadb() {
    local copie="$1"
    echo "Copie du cabinet MariaDB dans $copie…"
    client_mariadb mariadb-dump --single-transaction --quick "$TAVADMIN_BENCH_MYSQL_BASE" |
        gzip -1 >"$copie.tmp"
    mv -f "$copie.tmp" "$copie"
}

recharger_mariadb() {
    local copie="$1"
    echo "Rechargement du cabinet MariaDB depuis $copie…"
    client_mariadb mariadb -e "CREATE DATABASE \`$TAVADMIN_BENCH_MYSQL_BASE\`
        CHARACTER SET latin1"
    gunzip -c "$copie" | client_mariadb mariadb "$TAVADMIN_BENCH_MYSQL_BASE"
}

cabinet_mariadb() {
    local copie="$mesures/cabinet-$patients-grand-mariadb.sql.gz"
    [ -n "${TAVADMIN_TEST_MYSQL_PORT:-}" ] || return 0
    export TAVADMIN_BENCH_MYSQL_BASE="tavadmin_bench_${patients}_grand"
    if base_mariadb_presente; then
        [ -f "$copie" ] || sauver_mariadb "$copie"
    elif [ -f "$copie" ]; then
        recharger_mariadb "$copie"
    else
        echo "Création du cabinet de $patients patients (MariaDB)…"
        setup "$TAVADMIN_TEST_MYSQL_PASSWORD" --utilisateur "$TAVADMIN_TEST_MYSQL_USER" \
            --mysql "$TAVADMIN_TEST_MYSQL_HOST:$TAVADMIN_TEST_MYSQL_PORT:$TAVADMIN_BENCH_MYSQL_BASE"
        sauver_mariadb "$copie"
    fi
}

# The demo practice whose start-up is measured, written by the demo script in its own folder.
cabinet_demo() {
    export TAVADMIN_BENCH_DEMO="$mesures/demo"
    [ -f "$TAVADMIN_BENCH_DEMO/base/cabinet.fdb" ] && return 0
    echo "Création du cabinet de démonstration…"
    TAVADMIN_DEMO="$TAVADMIN_BENCH_DEMO" TAVADMIN_BUILD="$build" \
        "$racine/scripts/preparer-demo.sh" >/dev/null
}

"$racine/scripts/installer.sh"
construire
mkdir -p "$mesures/verrous"
# Every process opening the embedded file (tavadmin-setup, tavadmin-bench) shares it.
export FIREBIRD_LOCK="$mesures/verrous"
demarrer_serveurs
cabinet_embarque
cabinet_serveur_firebird
cabinet_mariadb
cabinet_demo
echo
"$build/tavadmin-bench" "$@"
