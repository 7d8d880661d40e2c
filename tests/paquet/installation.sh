#!/usr/bin/env bash
# Installs the Debian package built from the build folder on this machine, as a practice's IT
# provider would, runs the installed programs on a practice built by the installed set-up
# tool, then purges the package and checks that nothing of it is left but the practice.
# Needs root: skips (code 77) otherwise, and on a machine that already has something of a
# tavadmin package, which it must not touch. The package never stays installed, whatever step
# fails.
# Usage: installation.sh BUILD_FOLDER VERSION
set -euo pipefail
build="$1"
version="$2"
readonly SAUTE=77
debut=$SECONDS

echec() {
    echo "ÉCHEC : $*" >&2
    exit 1
}
saute() {
    echo "Test sauté : $*"
    exit $SAUTE
}
etat_paquet() { # dpkg's state of the package, "not-installed" when it knows nothing of it
    local etat
    etat="$(dpkg-query -W -f='${db:Status-Status}' tavadmin 2>/dev/null || true)"
    echo "${etat:-not-installed}"
}

[ "$(id -u)" -eq 0 ] || saute "il faut être administrateur (root) pour installer le paquet."
# Two runs at once would purge each other's package.
verrou=/run/lock
[ -d "$verrou" ] && [ -w "$verrou" ] || verrou=/tmp
exec 9>"$verrou/tavadmin-installation-paquet.lock"
flock -n 9 || saute "une autre installation de test du paquet est en cours."
[ "$(etat_paquet)" = not-installed ] ||
    saute "un paquet tavadmin est déjà présent sur cette machine ($(etat_paquet)) : il n'est pas touché."
for dossier in /usr/share/tavadmin /usr/lib/tavadmin; do
    [ ! -e "$dossier" ] || saute "$dossier existe déjà sur cette machine : il n'est pas touché."
done

travail="$(mktemp -d /tmp/tavadmin-paquet-XXXXXX)"
# apt reads the package as its own unprivileged user.
chmod 755 "$travail"
installe=0
nettoyer() {
    local code=$?
    trap - EXIT INT TERM HUP
    if [ "$installe" -eq 1 ] && [ "$(etat_paquet)" != not-installed ]; then
        echo "Retrait du paquet laissé par l'échec…" >&2
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 \
            tavadmin >/dev/null 2>&1 || dpkg --purge tavadmin >/dev/null 2>&1 || true
        [ "$(etat_paquet)" = not-installed ] ||
            echo "ATTENTION : le paquet tavadmin n'a pas pu être retiré." >&2
    fi
    rm -rf "$travail"
    exit "$code"
}
trap nettoyer EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

echo "== Construction du paquet"
cpack --config "$build/CPackConfig.cmake" -B "$travail/deb" >"$travail/cpack.log" 2>&1 ||
    { cat "$travail/cpack.log" >&2; echec "cpack a échoué."; }
paquet="$travail/deb/tavadmin_${version}_$(dpkg --print-architecture).deb"
[ -f "$paquet" ] || echec "le paquet attendu est introuvable : $paquet"
chmod 644 "$paquet"
echo "Paquet : $(basename "$paquet"), $(stat -c %s "$paquet") octets"
dependances="$(dpkg-deb -f "$paquet" Depends)"
if grep -Eq -- '-dev([ ,(]|$)' <<<"$dependances"; then
    echec "le paquet dépend d'un paquet de construction : $dependances"
fi

echo "== Installation"
installe=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "$paquet" >"$travail/apt.log" 2>&1 ||
    { cat "$travail/apt.log" >&2; echec "apt-get install a échoué."; }
# The package itself is "got" from its file; nothing may come from a network archive.
grep -Eq '^(Get|Réception) ?:[0-9]+ [a-z+]+:' "$travail/apt.log" &&
    { cat "$travail/apt.log" >&2; echec "l'installation a téléchargé des paquets."; }
[ "$(etat_paquet)" = installed ] || echec "le paquet n'est pas installé ($(etat_paquet))."
dpkg -L tavadmin >"$travail/fichiers"

echo "== Fichiers installés"
for fichier in /usr/bin/tavadmin /usr/bin/tavadmin-setup /usr/lib/tavadmin/tavdmp-hote; do
    [ -x "$fichier" ] || echec "$fichier manque ou n'est pas exécutable."
    [ "$(stat -c %U:%a "$fichier")" = root:755 ] || echec "$fichier : $(stat -c %U:%a "$fichier")"
    ! ldd "$fichier" | grep -q 'not found' || echec "$fichier : bibliothèque introuvable."
    ! readelf -S "$fichier" | grep -q '\.symtab' || echec "$fichier n'est pas dépouillé (strip)."
done
[ "$(stat -c %U:%a /usr/lib/tavadmin)" = root:755 ] ||
    echec "/usr/lib/tavadmin : $(stat -c %U:%a /usr/lib/tavadmin)"
for fichier in /usr/share/tavadmin/aide/index.html /usr/share/tavadmin/ASIP-SANTE_X01.tab \
    /usr/share/applications/fr.corvenna.TavAdmin.desktop \
    /usr/share/metainfo/fr.corvenna.TavAdmin.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/fr.corvenna.TavAdmin.png; do
    [ -f "$fichier" ] || echec "$fichier manque."
done
[ -d /usr/share/tavadmin/data ] || echec "/usr/share/tavadmin/data manque."
desktop-file-validate /usr/share/applications/fr.corvenna.TavAdmin.desktop
for langue in C fr; do
    page="$(LC_ALL=C.UTF-8 man -L "$langue" -w tavadmin)"
    attendu=/usr/share/man/man1/tavadmin.1.gz
    [ "$langue" = fr ] && attendu=/usr/share/man/fr/man1/tavadmin.1.gz
    [ "$page" = "$attendu" ] || echec "man -L $langue -w tavadmin : $page au lieu de $attendu"
    MANWIDTH=80 LC_ALL=C.UTF-8 man -L "$langue" tavadmin-setup | grep -q '^NOM$' ||
        echec "man -L $langue tavadmin-setup n'affiche pas la page."
done

echo "== Programmes installés"
# Neither the home folder nor the configuration of the machine's user: all in the work folder.
cabinet="$travail/cabinet"
mkdir -p "$cabinet/maison" "$cabinet/verrou"
environnement=(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 HOME="$cabinet/maison"
    XDG_CONFIG_HOME="$cabinet/maison/.config" TMPDIR="$cabinet/maison"
    FIREBIRD_LOCK="$cabinet/verrou"
    TAVADMIN_REGISTRY_USER="$cabinet/station/utilisateur.reg"
    TAVADMIN_REGISTRY_LOCAL="$cabinet/station/machine.reg"
    TAVADMIN_WINDOWS_DIR="$cabinet/station/windows")
version_installee="$("${environnement[@]}" /usr/bin/tavadmin --version)"
[ "$version_installee" = "tavadmin $version" ] ||
    echec "tavadmin --version : « $version_installee » au lieu de « tavadmin $version »"
[ "$version_installee" = "$("${environnement[@]}" "$build/tavadmin" --version)" ] ||
    echec "la version installée diffère de celle du dossier de construction."
"${environnement[@]}" /usr/bin/tavadmin --help | head -n 1 | grep -q '^tavadmin : ' ||
    echec "tavadmin --help n'affiche pas l'usage."
"${environnement[@]}" TAVADMIN_SETUP_MOT_DE_PASSE=masterkey /usr/bin/tavadmin-setup \
    --firebird-fichier "$cabinet/base/cabinet.fdb" --station "$cabinet/station" \
    --partage "$cabinet/partage" --demo || echec "tavadmin-setup --demo a échoué."
"${environnement[@]}" /usr/bin/tavadmin --diagnose >"$travail/diagnostic.txt" 2>&1 ||
    { cat "$travail/diagnostic.txt" >&2; echec "tavadmin --diagnose a échoué."; }
grep -q 'cabinet.fdb' "$travail/diagnostic.txt" ||
    { cat "$travail/diagnostic.txt" >&2; echec "le diagnostic ne nomme pas la base du cabinet."; }

echo "== Retrait du paquet"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=120 tavadmin \
    >"$travail/purge.log" 2>&1 || { cat "$travail/purge.log" >&2; echec "apt-get purge a échoué."; }
[ "$(etat_paquet)" = not-installed ] || echec "le paquet reste connu de dpkg ($(etat_paquet))."
installe=0
while IFS= read -r chemin; do
    # The folders the package shares with others (/usr/bin…) stay; its own files must not.
    if [ -e "$chemin" ] && [ ! -d "$chemin" ] || [ -L "$chemin" ]; then
        echec "$chemin reste après le retrait du paquet."
    fi
done <"$travail/fichiers"
for dossier in /usr/share/tavadmin /usr/lib/tavadmin; do
    [ ! -e "$dossier" ] || echec "$dossier reste après le retrait du paquet."
done
for fichier in base/cabinet.fdb station/utilisateur.reg station/machine.reg partage/taravel.ini; do
    [ -f "$cabinet/$fichier" ] || echec "le fichier du cabinet $fichier a disparu avec le paquet."
done
echo "Installation, programmes et retrait vérifiés en $((SECONDS - debut)) s."
