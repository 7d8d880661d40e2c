#!/usr/bin/env bash
# Refreshes the help's pictures (help/images/<context>.png) from the screens as the tests draw
# them on the embedded engine: the settings pages, the main window and the login dialog.
# Run it after a screen changed, then look at the pictures and commit them.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVADMIN_BUILD:-$racine/build}"
"$racine/scripts/construire.sh"

captures="$build/captures/aide"
rm -rf "$captures"
# Only the embedded engine draws the pictures: no server is needed, none is asked for.
for variable in $(compgen -e | grep "^TAVADMIN_TEST_" || true); do unset "$variable"; done
unset CI
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
(cd "$build" && TAVADMIN_CAPTURES_DEMO=1 ./tests/app/tst_pages contrat >/dev/null)
(cd "$build" && ./tests/users/tst_login >/dev/null)
(cd "$build" && ./tests/users/tst_demarragelogin >/dev/null)

mkdir -p "$racine/help/images"
for image in "$captures"/*.png; do
    cp "$image" "$racine/help/images/"
done
echo "Images de l'aide mises à jour dans $racine/help/images ($(ls "$captures" | wc -l) images)."
