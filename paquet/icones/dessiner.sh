#!/usr/bin/env bash
# Draws the program's icon with ImageMagick at every size of the hicolor theme: the practice's
# medical cross and the settings gear, in the Tango colours of the navigation bar's icons
# (resources/navigation). Drawn at 1024 pixels, then reduced, so that the edges are smooth.
# The PNG files are committed; run this script again only to change the icon.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert=/usr/bin/convert
id=fr.corvenna.TavAdmin
grand=$(mktemp --suffix=.png)
trap 'rm -f "$grand"' EXIT

dents() { # radius-less teeth of the gear, as rotated rectangles around its centre
    local demi=$1 haut=$2 bas=$3 d=""
    for angle in 0 45 90 135 180 225 270 315; do
        d+="push graphic-context translate 712,712 rotate $angle "
        d+="roundrectangle -$demi,-$haut $demi,-$bas 12,12 pop graphic-context "
    done
    printf '%s' "$d"
}

"$convert" -size 1024x1024 xc:none \
    \( -size 928x928 gradient:'#729fcf-#204a87' \
       \( -size 928x928 xc:none -fill white -draw 'roundrectangle 0,0 927,927 176,176' \) \
       -compose DstIn -composite \) -geometry +48+48 -compose Over -composite \
    -fill none -stroke '#204a87' -strokewidth 24 -draw 'roundrectangle 48,48 975,975 176,176' \
    -stroke '#c4d4e8' -strokewidth 16 -fill white \
    -draw 'polygon 320,112 544,112 544,320 752,320 752,544 544,544 544,752 320,752 320,544 112,544 112,320 320,320' \
    -stroke none -fill '#555753' -draw "$(dents 60 248 128)" -draw 'circle 712,712 712,532' \
    -fill '#d3d7cf' -draw "$(dents 44 232 128)" -draw 'circle 712,712 712,548' \
    -fill '#eeeeec' -draw 'circle 712,712 712,580' \
    -fill '#204a87' -draw 'circle 712,712 712,648' \
    "$grand"

for taille in 16 32 48 64 128 256; do
    mkdir -p "${taille}x${taille}"
    "$convert" "$grand" -filter Lanczos -resize "${taille}x${taille}" -strip \
        -define png:exclude-chunks=date,time "PNG32:${taille}x${taille}/$id.png"
done
