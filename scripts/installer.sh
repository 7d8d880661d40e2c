#!/usr/bin/env bash
# Installs the Debian 12 packages that TavAdmin needs to build, run and be tested.
# Idempotent: only the packages that are missing are installed.
set -euo pipefail

PAQUETS=(
    build-essential cmake ninja-build git ca-certificates
    qt6-base-dev qt6-qpa-plugins libqt6sql6-ibase libqt6sql6-mysql libgl-dev
    firebird3.0-server-core firebird3.0-utils firebird3.0-server
    mariadb-server mariadb-client
    libssl-dev xdg-utils fonts-dejavu-core iproute2
    qt6-translations-l10n
    cron
    libbenchmark-dev
    # What the package built by scripts/paquet.sh depends on, so that installing it downloads
    # nothing, and the tools that check its menu entry, metadata and manual pages.
    libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6sql6 libfbclient2 libssl3
    desktop-file-utils appstream man-db
)

manquants=()
for p in "${PAQUETS[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        manquants+=("$p")
    fi
done

if [ ${#manquants[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO=sudo
    else
        echo "Paquets manquants : ${manquants[*]}" >&2
        echo "Relancez cette commande en tant qu'administrateur (root) pour les installer." >&2
        exit 1
    fi
else
    SUDO=
fi

echo "Installation des paquets manquants : ${manquants[*]}"
export DEBIAN_FRONTEND=noninteractive
# The packaged Firebird and MariaDB services are not wanted: the project runs its own servers.
if [ ! -e /usr/sbin/policy-rc.d ] && [ "$(id -u)" -eq 0 ]; then
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
    chmod +x /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
