#!/usr/bin/env bash
# Private Firebird 3 and MariaDB servers for the tests, listening on 127.0.0.1 only, with all their
# state (configuration, security database, locks, data, logs, pid files) under one folder.
#
#   serveurs-test.sh start  <dossier>   start both servers (reuses those already answering)
#   serveurs-test.sh stop   <dossier>   stop both servers (never fails when nothing runs)
#   serveurs-test.sh status <dossier>   show their state; exit code 0 only when both answer
#
# start writes <dossier>/serveurs.env (mode 600, KEY=VALUE lines), to load with
#   set -a; . <dossier>/serveurs.env; set +a
# TAVADMIN_TEST_FB_HOST, TAVADMIN_TEST_FB_PORT, TAVADMIN_TEST_FB_USER (SYSDBA),
# TAVADMIN_TEST_FB_PASSWORD, TAVADMIN_TEST_FB_DIR (where the server, running as the user firebird,
# may create test databases), TAVADMIN_TEST_MYSQL_HOST, TAVADMIN_TEST_MYSQL_PORT,
# TAVADMIN_TEST_MYSQL_USER (tavadmin, every privilege including CREATE/DROP DATABASE and GRANT),
# TAVADMIN_TEST_MYSQL_PASSWORD, TAVADMIN_TEST_MYSQL_SOCKET.
#
# Connection forms checked against these servers:
# - Creating a Firebird database (Qt cannot), the password given on stdin, never on the command line:
#     isql-fb -q <<EOF
#     CREATE DATABASE '127.0.0.1/<PORT>:<TAVADMIN_TEST_FB_DIR>/x.fdb'
#       USER 'SYSDBA' PASSWORD '<mot de passe>' DEFAULT CHARACTER SET WIN1252;
#     EOF
#   The file belongs to the user firebird. Add `-ch UTF8` to isql-fb when the script holds accented
#   text, otherwise it is stored byte by byte in WIN1252.
# - isql-fb: CONNECT '127.0.0.1/<PORT>:<chemin absolu>.fdb' USER 'SYSDBA' PASSWORD '<mot de passe>';
# - Qt QIBASE: setHostName("127.0.0.1"), setPort(<PORT>), setDatabaseName("<chemin absolu>.fdb"),
#   setUserName("SYSDBA"), setPassword(...).
# - mariadb client: mariadb -h 127.0.0.1 -P <PORT> --protocol=TCP -u tavadmin (password in a
#   --defaults-file of mode 600, see <dossier>/mariadb/tavadmin.cnf), or --socket=<SOCKET>.
# - Qt QMYSQL: setHostName("127.0.0.1"), setPort(<PORT>), user and password, or instead of host and
#   port setConnectOptions("UNIX_SOCKET=<SOCKET>"); never "localhost", the system's default socket.
#
# Run as root, Firebird runs as the user firebird (files owned by it) and MariaDB as root; run as
# another user, both run as that user. The system's Firebird (its SYSDBA, /tmp/firebird) is never
# touched: the security database and the lock folders are private.
set -euo pipefail

FB_INSTALL=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_INTL_CONF=/etc/firebird/3.0/fbintl.conf
FB_SECURITE_SQL=/usr/share/firebird/3.0/security.sql
FB_SERVEUR=/usr/sbin/firebird
FB_JOURNAL_SYSTEME=/var/log/firebird/firebird3.0.log
PREMIER_PORT_FB=13050
PREMIER_PORT_MYSQL=13306

erreur() {
    echo "serveurs-test : $*" >&2
}

usage() {
    echo "Usage : $0 start|stop|status <dossier>" >&2
    exit 2
}

# --- Processes and ports ----------------------------------------------------------------------

# A pid counts as running if it exists, is not a zombie and runs the expected program.
processus_vivant() {
    local pid="$1" programme="$2" etat
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    etat="$(sed -n 's/^[0-9]* (.*) \([A-Za-z]\) .*/\1/p' "/proc/$pid/stat" 2>/dev/null)" || return 1
    [ -n "$etat" ] && [ "$etat" != Z ] && [ "$etat" != X ] || return 1
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$programme" ]
}

# True if the command line of the process holds the given text (its private folder).
lance_depuis() {
    local ligne
    ligne="$(tr "\0" " " <"/proc/$1/cmdline" 2>/dev/null)" || return 1
    [[ "$ligne" == *"$2"* ]]
}

lire_pid() {
    if [ -r "$1" ]; then
        tr -dc "0-9" <"$1"
    fi
}

# Pid of the running program started from the given private folder: from its pid file, else by
# looking through /proc (the pid file is written late by mariadbd, or may have been removed).
trouver_processus() {
    local programme="$1" motif="$2" fichier_pid="$3" pid nom dossier
    pid="$(lire_pid "$fichier_pid")"
    if processus_vivant "$pid" "$programme" && lance_depuis "$pid" "$motif"; then
        echo "$pid"
        return 0
    fi
    for dossier in /proc/[0-9]*; do
        read -r nom 2>/dev/null <"$dossier/comm" || continue
        [ "$nom" = "$programme" ] || continue
        pid="${dossier#/proc/}"
        if processus_vivant "$pid" "$programme" && lance_depuis "$pid" "$motif"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# Waits up to $2 tenths of a second for the process to end.
attendre_fin() {
    local pid="$1" dixiemes="$2" programme="$3" i
    for ((i = 0; i < dixiemes; i++)); do
        processus_vivant "$pid" "$programme" || return 0
        sleep 0.1
    done
    ! processus_vivant "$pid" "$programme"
}

port_ecoute() {
    local port="$1"
    if command -v ss >/dev/null 2>&1; then
        [ -n "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]
    else
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
    fi
}

port_libre() {
    local port="$1" exclu="${2:-}"
    while [ "$port" = "$exclu" ] || port_ecoute "$port"; do
        port=$((port + 1))
        if [ "$port" -gt 65535 ]; then
            erreur "aucun port libre."
            return 1
        fi
    done
    echo "$port"
}

mot_de_passe_aleatoire() {
    head -c 18 /dev/urandom | base64 | tr '+/' 'Kq'
}

en_tant_que_root() {
    [ "$(id -u)" -eq 0 ]
}

# Runs a command as the user owning the Firebird files.
comme_firebird() {
    if en_tant_que_root; then
        runuser -u firebird -- "$@"
    else
        "$@"
    fi
}

montrer_journal() {
    local fichier="$1"
    [ -s "$fichier" ] || return 0
    echo "--- fin de $fichier ---" >&2
    tail -n 20 "$fichier" >&2
}

# Reads KEY=VALUE lines of a state file written by this script into the given variables.
lire_etat() {
    local fichier="$1" cle valeur
    [ -r "$fichier" ] || return 1
    while IFS='=' read -r cle valeur; do
        case "$cle" in
        PORT) ETAT_PORT="$valeur" ;;
        MOT_DE_PASSE) ETAT_MOT_DE_PASSE="$valeur" ;;
        esac
    done <"$fichier"
    [ -n "${ETAT_PORT:-}" ] && [ -n "${ETAT_MOT_DE_PASSE:-}" ]
}

ecrire_etat() {
    local fichier="$1" port="$2" mot_de_passe="$3"
    (
        umask 077
        printf 'PORT=%s\nMOT_DE_PASSE=%s\n' "$port" "$mot_de_passe" >"$fichier.tmp"
    ) && mv -f "$fichier.tmp" "$fichier"
}

# --- Firebird ---------------------------------------------------------------------------------

fb_chemins() {
    FB_RACINE="$DOSSIER/firebird"
    FB_CONF="$FB_RACINE/conf"
    FB_VERROUS="$FB_RACINE/verrous"
    FB_BASES="$FB_RACINE/bases"
    FB_TEMP="$FB_RACINE/temp"
    FB_JOURNAUX="$FB_RACINE/journaux"
    FB_PID="$FB_JOURNAUX/firebird.pid"
    FB_SORTIE="$FB_JOURNAUX/serveur.log"
    FB_ETAT="$FB_RACINE/etat"
}

fb_pid() {
    trouver_processus firebird " -e $FB_CONF " "$FB_PID"
}

# Connects over TCP with SYSDBA; the password goes through stdin.
fb_repond() {
    local port="$1" mot_de_passe="$2"
    port_ecoute "$port" || return 1
    isql-fb -q -b >/dev/null 2>&1 <<EOF
CONNECT '127.0.0.1/$port:$FB_CONF/security3.fdb' USER 'SYSDBA' PASSWORD '$mot_de_passe';
SELECT CURRENT_USER FROM RDB\$DATABASE;
EOF
}

fb_reutilisable() {
    ETAT_PORT="" ETAT_MOT_DE_PASSE=""
    fb_pid >/dev/null && lire_etat "$FB_ETAT" && fb_repond "$ETAT_PORT" "$ETAT_MOT_DE_PASSE"
}

fb_ecrire_conf() {
    local port="$1" nom
    mkdir -p "$FB_CONF/intl" "$FB_VERROUS" "$FB_BASES" "$FB_TEMP" "$FB_JOURNAUX" || return 1
    for nom in plugins lib firebird.msg plugins.conf; do
        ln -sfn "$FB_INSTALL/$nom" "$FB_CONF/$nom" || return 1
    done
    # A linked intl folder leaves WIN1252 "not installed": it must be a real copy.
    cp "$FB_INSTALL/intl/libfbintl.so" "$FB_INTL_CONF" "$FB_CONF/intl/" || return 1
    cat >"$FB_CONF/firebird.conf" <<FIN || return 1
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $FB_CONF/security3.fdb
TempDirectories = $FB_TEMP
FIN
    if en_tant_que_root; then
        chown -R firebird:firebird "$FB_RACINE" || return 1
    fi
    chmod 0770 "$FB_RACINE" "$FB_VERROUS" "$FB_BASES" "$FB_TEMP" "$FB_JOURNAUX"
}

fb_verifier_acces() {
    if ! comme_firebird test -r "$FB_CONF/firebird.conf" -a -w "$FB_BASES"; then
        erreur "l'utilisateur firebird n'a pas accès à $FB_RACINE ; donnez le droit de traverser" \
            "les dossiers parents (chmod o+x)."
        return 1
    fi
}

# Embedded build of the security database, with the private configuration (FIREBIRD) so that the
# user change lands in it and not in the system's one, and the private lock folder.
fb_creer_securite() {
    local mot_de_passe="$1"
    if ! comme_firebird env FIREBIRD="$FB_CONF" FIREBIRD_LOCK="$FB_VERROUS" FIREBIRD_TMP="$FB_TEMP" \
        isql-fb -q -b >"$FB_JOURNAUX/securite.log" 2>&1 <<EOF; then
CREATE DATABASE '$FB_CONF/security3.fdb' USER 'SYSDBA';
INPUT '$FB_SECURITE_SQL';
COMMIT;
CREATE OR ALTER USER SYSDBA PASSWORD '$mot_de_passe';
COMMIT;
EOF
        erreur "la base de sécurité de Firebird n'a pas pu être créée."
        montrer_journal "$FB_JOURNAUX/securite.log"
        return 1
    fi
}

# The server reads firebird.conf from $FIREBIRD: -e alone leaves it on the system's configuration.
fb_lancer() {
    if ! comme_firebird true; then
        erreur "impossible de lancer une commande en tant qu'utilisateur firebird."
        return 1
    fi
    # shellcheck disable=SC2016 # expanded by the child shells
    setsid -f bash -c '
        if [ "$(id -u)" -eq 0 ]; then exec runuser -u firebird -- "$@"; else exec "$@"; fi' \
        lancer env FIREBIRD="$FB_CONF" FIREBIRD_LOCK="$FB_VERROUS" FIREBIRD_TMP="$FB_TEMP" \
        sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$FB_PID" \
        "$FB_SERVEUR" -e "$FB_CONF" -el "$FB_VERROUS" </dev/null >>"$FB_SORTIE" 2>&1
}

fb_attendre() {
    local port="$1" mot_de_passe="$2" i pid
    for ((i = 0; i < 150; i++)); do
        pid="$(fb_pid)" || pid=""
        if [ -n "$pid" ] && fb_repond "$port" "$mot_de_passe"; then
            return 0
        fi
        if [ -z "$pid" ] && [ "$i" -ge 20 ]; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

fb_echec() {
    erreur "le serveur Firebird n'a pas démarré sur 127.0.0.1:$1."
    montrer_journal "$FB_SORTIE"
    montrer_journal "$FB_JOURNAL_SYSTEME"
}

fb_demarrer() {
    local port mot_de_passe
    fb_arreter
    rm -rf "$FB_RACINE"
    port="$(port_libre "$PREMIER_PORT_FB")" || return 1
    mot_de_passe="$(mot_de_passe_aleatoire)" || return 1
    if ! fb_ecrire_conf "$port"; then
        erreur "la configuration de Firebird n'a pas pu être écrite dans $FB_RACINE."
        return 1
    fi
    fb_verifier_acces || return 1
    fb_creer_securite "$mot_de_passe" || return 1
    if ! fb_lancer || ! fb_attendre "$port" "$mot_de_passe"; then
        fb_echec "$port"
        fb_arreter
        return 1
    fi
    ecrire_etat "$FB_ETAT" "$port" "$mot_de_passe" || return 1
    if en_tant_que_root; then
        chown -R firebird:firebird "$FB_RACINE"
    fi
    ETAT_PORT="$port" ETAT_MOT_DE_PASSE="$mot_de_passe"
}

# SIGTERM sometimes leaves this server hanging: SIGKILL after 5 seconds. The runuser above it stops
# with it when it is stopped (SIGSTOP): SIGCONT lets it notice the end and leave.
fb_arreter() {
    local pid parent
    pid="$(fb_pid)" || return 0
    parent="$(sed -n 's/^[0-9]* (.*) [A-Za-z] \([0-9]*\) .*/\1/p' "/proc/$pid/stat" 2>/dev/null)" || parent=""
    kill -TERM "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
    if ! attendre_fin "$pid" 50 firebird; then
        kill -KILL "$pid" 2>/dev/null || true
        attendre_fin "$pid" 50 firebird || erreur "le serveur Firebird (pid $pid) ne s'arrête pas."
    fi
    if processus_vivant "$parent" runuser && lance_depuis "$parent" " -e $FB_CONF "; then
        kill -CONT "$parent" 2>/dev/null || true
    fi
}

# --- MariaDB ----------------------------------------------------------------------------------

my_chemins() {
    MY_RACINE="$DOSSIER/mariadb"
    MY_DONNEES="$MY_RACINE/donnees"
    MY_SOCKET="$MY_RACINE/mysql.sock"
    MY_PID="$MY_RACINE/mariadbd.pid"
    MY_JOURNAL="$MY_RACINE/mariadbd.log"
    MY_SORTIE="$MY_RACINE/sortie.log"
    MY_ETAT="$MY_RACINE/etat"
    MY_ROOT_CNF="$MY_RACINE/root.cnf"
    MY_TAVADMIN_CNF="$MY_RACINE/tavadmin.cnf"
}

my_pid() {
    trouver_processus mariadbd " --datadir=$MY_DONNEES " "$MY_PID"
}

# Administration through the socket, authenticated by the system user (unix_socket).
my_admin() {
    mariadb-admin --no-defaults --socket="$MY_SOCKET" -u"$(id -un)" "$@"
}

my_repond_tcp() {
    local port="$1"
    [ -r "$MY_TAVADMIN_CNF" ] || return 1
    mariadb --defaults-file="$MY_TAVADMIN_CNF" --protocol=TCP -h 127.0.0.1 -P "$port" \
        -N -e 'SELECT 1' >/dev/null 2>&1
}

my_reutilisable() {
    ETAT_PORT="" ETAT_MOT_DE_PASSE=""
    my_pid >/dev/null && lire_etat "$MY_ETAT" && my_admin ping >/dev/null 2>&1 &&
        my_repond_tcp "$ETAT_PORT"
}

my_installer() {
    local option_utilisateur=()
    if en_tant_que_root; then
        option_utilisateur=(--user=root)
    fi
    mkdir -p "$MY_DONNEES" || return 1
    if ! mariadb-install-db --no-defaults "${option_utilisateur[@]}" --datadir="$MY_DONNEES" \
        --auth-root-authentication-method=socket --skip-test-db --skip-name-resolve --force \
        >"$MY_RACINE/installation.log" 2>&1; then
        erreur "mariadb-install-db a échoué."
        montrer_journal "$MY_RACINE/installation.log"
        return 1
    fi
}

my_lancer() {
    local port="$1" option_utilisateur=()
    if en_tant_que_root; then
        option_utilisateur=(--user=root)
    fi
    setsid -f mariadbd --no-defaults "${option_utilisateur[@]}" --datadir="$MY_DONNEES" \
        --socket="$MY_SOCKET" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
        --pid-file="$MY_PID" --log-error="$MY_JOURNAL" </dev/null >>"$MY_SORTIE" 2>&1
}

my_attendre() {
    local i pid
    for ((i = 0; i < 300; i++)); do
        pid="$(my_pid)" || pid=""
        if [ -n "$pid" ] && my_admin ping >/dev/null 2>&1; then
            return 0
        fi
        if [ -z "$pid" ] && [ "$i" -ge 20 ]; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

ecrire_cnf() {
    local fichier="$1" utilisateur="$2" mot_de_passe="$3"
    (
        umask 077
        printf '[client]\nuser=%s\npassword=%s\n' "$utilisateur" "$mot_de_passe" >"$fichier"
    )
}

# root keeps its socket login and gets a password for TCP; tavadmin, the account of the tests,
# logs in by TCP (127.0.0.1) or by the socket (localhost).
my_creer_comptes() {
    local mdp_root="$1" mdp_tavadmin="$2"
    mariadb --no-defaults --socket="$MY_SOCKET" -u"$(id -un)" >>"$MY_SORTIE" 2>&1 <<FIN || return 1
CREATE USER 'root'@'127.0.0.1' IDENTIFIED BY '$mdp_root';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER 'tavadmin'@'127.0.0.1' IDENTIFIED BY '$mdp_tavadmin';
GRANT ALL PRIVILEGES ON *.* TO 'tavadmin'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER 'tavadmin'@'localhost' IDENTIFIED BY '$mdp_tavadmin';
GRANT ALL PRIVILEGES ON *.* TO 'tavadmin'@'localhost' WITH GRANT OPTION;
FIN
    ecrire_cnf "$MY_ROOT_CNF" root "$mdp_root" && ecrire_cnf "$MY_TAVADMIN_CNF" tavadmin "$mdp_tavadmin"
}

my_echec() {
    erreur "le serveur MariaDB n'a pas démarré sur 127.0.0.1:$1."
    montrer_journal "$MY_JOURNAL"
    montrer_journal "$MY_SORTIE"
}

my_demarrer() {
    local port mot_de_passe
    my_arreter
    rm -rf "$MY_RACINE"
    if ! mkdir -p "$MY_RACINE" || ! chmod 0700 "$MY_RACINE"; then
        erreur "impossible de créer $MY_RACINE."
        return 1
    fi
    if [ "${#MY_SOCKET}" -gt 100 ]; then
        erreur "le chemin du socket MariaDB est trop long (limite d'environ 100 caractères) : $MY_SOCKET"
        return 1
    fi
    port="$(port_libre "$PREMIER_PORT_MYSQL" "${FB_PORT_RETENU:-}")" || return 1
    mot_de_passe="$(mot_de_passe_aleatoire)" || return 1
    my_installer || return 1
    if ! my_lancer "$port" || ! my_attendre ||
        ! my_creer_comptes "$(mot_de_passe_aleatoire)" "$mot_de_passe" || ! my_repond_tcp "$port"; then
        my_echec "$port"
        my_arreter
        return 1
    fi
    ecrire_etat "$MY_ETAT" "$port" "$mot_de_passe" || return 1
    ETAT_PORT="$port" ETAT_MOT_DE_PASSE="$mot_de_passe"
}

my_arreter() {
    local pid
    pid="$(my_pid)" || return 0
    my_admin shutdown >/dev/null 2>&1 || kill -TERM "$pid" 2>/dev/null || true
    attendre_fin "$pid" 300 mariadbd && return 0
    kill -KILL "$pid" 2>/dev/null || true
    attendre_fin "$pid" 50 mariadbd || erreur "le serveur MariaDB (pid $pid) ne s'arrête pas."
}

# --- Subcommands ------------------------------------------------------------------------------

ecrire_env() {
    local fichier="$DOSSIER/serveurs.env"
    (
        umask 077
        cat >"$fichier.tmp" <<EOF
TAVADMIN_TEST_FB_HOST=127.0.0.1
TAVADMIN_TEST_FB_PORT=$FB_PORT_RETENU
TAVADMIN_TEST_FB_USER=SYSDBA
TAVADMIN_TEST_FB_PASSWORD=$FB_MDP_RETENU
TAVADMIN_TEST_FB_DIR=$FB_BASES
TAVADMIN_TEST_MYSQL_HOST=127.0.0.1
TAVADMIN_TEST_MYSQL_PORT=$MY_PORT_RETENU
TAVADMIN_TEST_MYSQL_USER=tavadmin
TAVADMIN_TEST_MYSQL_PASSWORD=$MY_MDP_RETENU
TAVADMIN_TEST_MYSQL_SOCKET=$MY_SOCKET
EOF
    )
    chmod 600 "$fichier.tmp"
    mv -f "$fichier.tmp" "$fichier"
}

cmd_start() {
    local fb_lance=0 my_lance=0
    if fb_reutilisable; then
        echo "Firebird répond déjà sur 127.0.0.1:$ETAT_PORT."
    else
        rm -f "$DOSSIER/serveurs.env"
        fb_demarrer || exit 1
        fb_lance=1
        echo "Firebird démarré sur 127.0.0.1:$ETAT_PORT."
    fi
    FB_PORT_RETENU="$ETAT_PORT" FB_MDP_RETENU="$ETAT_MOT_DE_PASSE"
    if my_reutilisable; then
        echo "MariaDB répond déjà sur 127.0.0.1:$ETAT_PORT."
    else
        rm -f "$DOSSIER/serveurs.env"
        if ! my_demarrer; then
            [ "$fb_lance" -eq 0 ] || fb_arreter
            exit 1
        fi
        my_lance=1
        echo "MariaDB démarré sur 127.0.0.1:$ETAT_PORT."
    fi
    MY_PORT_RETENU="$ETAT_PORT" MY_MDP_RETENU="$ETAT_MOT_DE_PASSE"
    if [ "$fb_lance" -eq 1 ] || [ "$my_lance" -eq 1 ] || [ ! -s "$DOSSIER/serveurs.env" ]; then
        ecrire_env
    fi
    echo "Paramètres de connexion : $DOSSIER/serveurs.env"
}

cmd_stop() {
    [ -d "$DOSSIER" ] || return 0
    my_arreter || true
    fb_arreter || true
    rm -f "$DOSSIER/serveurs.env"
}

cmd_status() {
    local code=0 pid
    if fb_reutilisable; then
        echo "Firebird : en marche sur 127.0.0.1:$ETAT_PORT (pid $(fb_pid))."
    elif pid="$(fb_pid)"; then
        echo "Firebird : processus $pid présent mais ne répond pas."
        code=3
    else
        echo "Firebird : arrêté."
        code=3
    fi
    if my_reutilisable; then
        echo "MariaDB : en marche sur 127.0.0.1:$ETAT_PORT (pid $(my_pid))."
    elif pid="$(my_pid)"; then
        echo "MariaDB : processus $pid présent mais ne répond pas."
        code=3
    else
        echo "MariaDB : arrêté."
        code=3
    fi
    return "$code"
}

# The folder ends up in connection strings and KEY=VALUE lines: keep it to plain characters.
choisir_dossier() {
    local dossier="$1" creer="$2"
    if [ "$creer" -eq 1 ]; then
        mkdir -p "$dossier"
    fi
    if [ -d "$dossier" ]; then
        DOSSIER="$(cd "$dossier" && pwd -P)"
    else
        DOSSIER="$(cd "$(dirname "$dossier")" 2>/dev/null && pwd -P)/$(basename "$dossier")" ||
            DOSSIER="$dossier"
    fi
    if [[ ! "$DOSSIER" =~ ^/[A-Za-z0-9_./+-]*$ ]]; then
        erreur "le chemin du dossier ne doit contenir ni espace ni caractère spécial : $DOSSIER"
        exit 2
    fi
    fb_chemins
    my_chemins
}

main() {
    if [ $# -ne 2 ] || [ -z "$2" ]; then
        usage
    fi
    case "$1" in
    start)
        choisir_dossier "$2" 1
        cmd_start
        ;;
    stop)
        choisir_dossier "$2" 0
        cmd_stop
        ;;
    status)
        choisir_dossier "$2" 0
        cmd_status
        ;;
    *) usage ;;
    esac
}

main "$@"
