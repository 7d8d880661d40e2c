#!/usr/bin/env bash
# Prepares the demo station in demo/ of the checkout: the two registry hives, the station's
# Windows folder and the practice's shared folder with its taravel.ini. An existing station is
# kept as it is. Prints the environment lines that point TavAdmin at it.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${TAVADMIN_DEMO:-$racine/demo}"
station="$demo/station"
partage="$demo/partage"

# .reg strings double their backslashes.
reg() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }

ecrire_station() {
    mkdir -p "$station/windows" "$partage/modeles" "$partage/courriers" "$partage/pieces" \
        "$partage/ged" "$partage/hprim" "$demo/base" "$demo/verrou-firebird"
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel]\r\n'
        printf '"cnxregmode"=dword:00000000\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Cnx]\r\n'
        printf '"ParamFilePath"="%s"\r\n' "$(reg "$partage")"
        printf '"AutoLoadParam"=dword:ffffffff\r\n\r\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Chemins]\r\n'
        printf '"Modele"="%s"\r\n' "$(reg "$partage/modeles")"
        printf '"Courrier"="%s"\r\n' "$(reg "$partage/courriers")"
        printf '"Piece"="%s"\r\n' "$(reg "$partage/pieces")"
        printf '"Ged"="%s"\r\n' "$(reg "$partage/ged")"
        printf '"hPrim"="%s"\r\n\r\n' "$(reg "$partage/hprim")"
    } >"$station/machine.reg"
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel]\r\n\r\n'
    } >"$station/utilisateur.reg"
    {
        printf '[CNX]\r\n'
        printf 'DataBaseType=FireBird 2.1\r\n'
        printf 'DataBaseName=%s\r\n' "$demo/base/cabinet.fdb"
        printf 'Host=\r\n'
        printf 'Login=SYSDBA\r\n'
        printf 'PassWord=masterkey\r\n'
        printf 'Charset=WIN1252\r\n'
        printf '\r\n[CHEMINS]\r\n'
        printf 'Modele=%s\r\n' "$partage/modeles"
        printf 'ServerDir=%s\r\n' "$partage"
    } >"$partage/taravel.ini"
}

if [ ! -f "$station/machine.reg" ] || [ ! -f "$partage/taravel.ini" ]; then
    ecrire_station
    echo "Poste de démonstration préparé dans $demo" >&2
fi

cat <<ENV
export TAVADMIN_REGISTRY_USER="$station/utilisateur.reg"
export TAVADMIN_REGISTRY_LOCAL="$station/machine.reg"
export TAVADMIN_WINDOWS_DIR="$station/windows"
export FIREBIRD_LOCK="$demo/verrou-firebird"
ENV
