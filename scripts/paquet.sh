#!/usr/bin/env bash
# Builds the Debian package of TavAdmin: build/deb/tavadmin_<version>_amd64.deb (or in
# $TAVADMIN_BUILD/deb), with CPack, from the build folder. Installs first what the build
# needs, and builds only what the package holds.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
"$racine/scripts/installer.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$racine" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target paquet-contenu
sortie="$build/deb"
mkdir -p "$sortie"
cpack --config "$build/CPackConfig.cmake" -B "$sortie" >&2
rm -rf "$sortie/_CPack_Packages"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
paquet="$sortie/tavadmin_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$paquet" ]; then
    echo "Le paquet attendu est introuvable : $paquet" >&2
    exit 1
fi
echo "Paquet construit : $paquet" >&2
echo "$paquet"
