#!/usr/bin/env bash
# Draws the pictures that Telvista loads at run time by relative path:
#
#   resources/Icons/AppIcon.ico          application icon (16, 32 and 48 pixels)
#   resources/Icons/Icon0.png..Icon5.png tray icons, signal level 0 (none) to 5
#   resources/data/Pfeilup_N.png         data-rate arrows, sending
#   resources/data/Pfeildown_N.png       data-rate arrows, receiving
#                                        N = 1 idle (0 bytes), 2 no data, 3 traffic
#   resources/data/arlage1..4.png        mounting position sketches (top view)
#   resources/data/corvanet_logo.png     maker logo for the about box
#
# and, from the drawn desktop icon packaging/icons/de.corvanet.telvista.svg,
# the installed icon sizes packaging/icons/NxN/de.corvanet.telvista.png
# (N = 48, 64, 128, 256).
#
# Needs ImageMagick 6 (convert) and rsvg-convert (librsvg2-bin). Every run redraws all files from scratch,
# so the script can be run any number of times.
#
# Usage: scripts/make_pictures.sh [output-directory]   (default: resources/)

set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../resources}"
mkdir -p "$out/Icons" "$out/data"
out="$(cd "$out" && pwd)"

command -v convert >/dev/null 2>&1 || { echo "convert (ImageMagick) not found" >&2; exit 1; }
command -v rsvg-convert >/dev/null 2>&1 || { echo "rsvg-convert (librsvg2-bin) not found" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Fonts: prefer DejaVu (always present on Debian), fall back to ImageMagick's default.
font_regular=""
font_bold=""
if [ -r /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ]; then font_regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; fi
if [ -r /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ]; then font_bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; fi
font_args() {   # $1 = regular|bold
    local f="$font_regular"
    [ "$1" = bold ] && f="$font_bold"
    [ -n "$f" ] && printf -- '-font\n%s\n' "$f"
    return 0
}
mapfile -t FONT_R < <(font_args regular)
mapfile -t FONT_B < <(font_args bold)

# Plain PNG output: 8 bit per channel RGBA, no time stamps, so repeated runs
# give identical files.
png_opts=(-define png:color-type=6 -define png:bit-depth=8 +set date:create +set date:modify -strip)

# ---------------------------------------------------------------------------
# Colours of the signal display (same values as the bars in the main window)
RED='rgb(255,0,0)'
AMBER='rgb(255,204,0)'
GREEN='rgb(85,255,0)'
OUTLINE='rgb(60,60,60)'
EMPTY_FILL='rgba(200,200,200,0.55)'
EMPTY_LINE='rgb(128,128,128)'

# ---------------------------------------------------------------------------
# Tray icons, 32 x 32: five rising bars, 4 px wide with 2 px gaps,
# bottom at y = 29. Drawn without anti-aliasing so the edges stay sharp.
tray_icon() {   # $1 = level 0..5, $2 = output file
    local level="$1" file="$2" colour draw="" i x0 x1 y0
    # same colours as the bars in the main window: 1-2 red, 3 amber, 4-5 green
    case "$level" in
        1|2) colour="$RED" ;;
        3) colour="$AMBER" ;;
        *) colour="$GREEN" ;;
    esac
    for i in 1 2 3 4 5; do
        x0=$(( 2 + (i - 1) * 6 ))
        x1=$(( x0 + 4 ))
        y0=$(( 29 - (i * 5 + 1) ))
        if [ "$i" -le "$level" ]; then
            draw+=" fill $colour stroke $OUTLINE rectangle $x0,$y0 $x1,29"
        else
            draw+=" fill $EMPTY_FILL stroke $EMPTY_LINE rectangle $x0,$y0 $x1,29"
        fi
    done
    local args=(-size 32x32 xc:none +antialias -strokewidth 1 -draw "$draw")
    if [ "$level" -eq 0 ]; then
        # small red cross in the free upper left corner: no signal
        args+=(-antialias -stroke "$RED" -strokewidth 3 -fill none
               -draw "line 3,3 12,12" -draw "line 12,3 3,12")
    fi
    convert "${args[@]}" "${png_opts[@]}" "PNG32:$file"
}

for level in 0 1 2 3 4 5; do
    tray_icon "$level" "$out/Icons/Icon$level.png"
done

# ---------------------------------------------------------------------------
# Application icon: router box with two antennas and status LEDs.
# Drawn once at 192 x 192 and scaled down to the three icon sizes.
convert -size 192x192 xc:none \
    -stroke 'rgb(40,40,40)' -strokewidth 12 -fill none \
    -draw "line 50,110 50,30" -draw "line 142,110 142,30" \
    -stroke none -fill 'rgb(40,40,40)' \
    -draw "circle 50,28 50,18" -draw "circle 142,28 142,18" \
    -fill 'rgb(31,78,121)' -stroke 'rgb(15,40,64)' -strokewidth 6 \
    -draw "roundrectangle 10,96 182,176 18,18" \
    -stroke none -fill 'rgb(70,130,180)' \
    -draw "roundrectangle 22,106 170,124 8,8" \
    -fill 'rgb(85,255,0)'  -draw "circle 46,150 46,139" \
    -fill 'rgb(85,255,0)'  -draw "circle 80,150 80,139" \
    -fill 'rgb(255,204,0)' -draw "circle 114,150 114,139" \
    -fill 'rgb(200,210,220)' -draw "roundrectangle 136,142 168,158 4,4" \
    "$tmp/app_big.png"

convert "$tmp/app_big.png" -filter Lanczos -resize 48x48 "${png_opts[@]}" "PNG32:$tmp/app48.png"
convert "$tmp/app_big.png" -filter Lanczos -resize 32x32 "${png_opts[@]}" "PNG32:$tmp/app32.png"
# At 16 pixels the details vanish; draw that size directly for a crisp result.
convert -size 16x16 xc:none +antialias \
    -stroke 'rgb(40,40,40)' -strokewidth 1 -fill none \
    -draw "line 4,9 4,2" -draw "line 11,9 11,2" \
    -stroke 'rgb(15,40,64)' -fill 'rgb(31,78,121)' \
    -draw "rectangle 0,8 15,14" \
    -stroke none -fill 'rgb(85,255,0)' -draw "rectangle 3,11 4,12" -draw "rectangle 6,11 7,12" \
    -fill 'rgb(255,204,0)' -draw "rectangle 9,11 10,12" \
    "${png_opts[@]}" "PNG32:$tmp/app16.png"

rm -f "$out/Icons/AppIcon.ico"
convert "$tmp/app16.png" "$tmp/app32.png" "$tmp/app48.png" "ICO:$out/Icons/AppIcon.ico"

# ---------------------------------------------------------------------------
# Data-rate arrows, 16 x 24, drawn at four times the size and scaled down.
#   _1  idle (0 bytes since the last report): grey outline
#   _2  no data (value -1, nothing known):    pale arrow, struck through
#   _3  traffic (more than 0 bytes):          solid, green up / blue down
ARROW_UP="32,4 60,42 44,42 44,90 20,90 20,42 4,42"
ARROW_DOWN="32,92 60,54 44,54 44,6 20,6 20,54 4,54"

arrow() {   # $1 = up|down, $2 = state 1|2|3, $3 = output file
    local dir="$1" state="$2" file="$3" poly fill line extra=()
    if [ "$dir" = up ]; then poly="$ARROW_UP"; else poly="$ARROW_DOWN"; fi
    case "$state" in
        1) fill='rgba(255,255,255,0.35)'; line='rgb(105,105,105)' ;;
        2) fill='rgba(215,215,215,0.8)'; line='rgb(170,170,170)'
           extra=(-stroke 'rgb(90,90,90)' -strokewidth 7 -fill none -draw "line 6,80 58,16") ;;
        3) if [ "$dir" = up ]; then fill='rgb(40,180,40)'; line='rgb(20,110,20)'
           else fill='rgb(30,110,230)'; line='rgb(15,60,150)'; fi ;;
    esac
    convert -size 64x96 xc:none \
        -fill "$fill" -stroke "$line" -strokewidth 5 -draw "polygon $poly" \
        "${extra[@]}" \
        -filter Box -resize 16x24 "${png_opts[@]}" "PNG32:$file"
}

for state in 1 2 3; do
    arrow up   "$state" "$out/data/Pfeilup_$state.png"
    arrow down "$state" "$out/data/Pfeildown_$state.png"
done

# ---------------------------------------------------------------------------
# Mounting position sketches, 120 x 90, top view of the device in the
# vehicle: driving direction always points up (arrow on the left), the
# connector side of the box is marked in orange with three plugs.
#   arlage1  connectors to the rear     arlage2  connectors to the front
#   arlage3  connectors to the left     arlage4  connectors to the right
# Drawn at double size and scaled down for smooth edges.
arlage() {   # $1 = rear|front|left|right, $2 = caption, $3 = output file
    local side="$1" caption="$2" file="$3" edge plugs
    # box: x 96..200, y 30..126 (in the 240 x 180 drawing)
    case "$side" in
        rear)  edge="line 98,126 198,126"
               plugs="rectangle 114,126 130,138 rectangle 140,126 156,138 rectangle 166,126 182,138" ;;
        front) edge="line 98,30 198,30"
               plugs="rectangle 114,18 130,30 rectangle 140,18 156,30 rectangle 166,18 182,30" ;;
        left)  edge="line 96,32 96,124"
               plugs="rectangle 84,48 96,62 rectangle 84,71 96,85 rectangle 84,94 96,108" ;;
        right) edge="line 200,32 200,124"
               plugs="rectangle 200,48 212,62 rectangle 200,71 212,85 rectangle 200,94 212,108" ;;
    esac
    convert -size 240x180 xc:none \
        -fill 'rgb(245,245,245)' -stroke 'rgb(160,160,160)' -strokewidth 2 \
        -draw "roundrectangle 2,2 237,177 12,12" \
        -fill 'rgb(31,78,121)' -stroke 'rgb(15,40,64)' -strokewidth 4 \
        -draw "roundrectangle 96,30 200,126 8,8" \
        -stroke none -fill 'rgb(20,20,20)' -draw "$plugs" \
        -stroke 'rgb(255,140,0)' -strokewidth 8 -draw "$edge" \
        -stroke none -fill 'rgb(85,255,0)' -draw "circle 148,78 148,70" \
        -fill 'rgb(40,160,40)' -stroke none \
        -draw "polygon 27,14 46,44 34,44 34,122 20,122 20,44 8,44" \
        "${FONT_R[@]}" -pointsize 15 -fill 'rgb(40,120,40)' -stroke none \
        -annotate 270x270+64+122 "Fahrtrichtung" \
        "${FONT_B[@]}" -pointsize 22 -fill 'rgb(40,40,40)' -stroke none \
        -gravity south -annotate +0+10 "$caption" \
        -filter Lanczos -resize 120x90 "${png_opts[@]}" "PNG32:$file"
}

arlage rear  "Stecker hinten" "$out/data/arlage1.png"
arlage front "Stecker vorne"  "$out/data/arlage2.png"
arlage left  "Stecker links"  "$out/data/arlage3.png"
arlage right "Stecker rechts" "$out/data/arlage4.png"

# ---------------------------------------------------------------------------
# Maker logo, 64 x 64: a round "C" made of a ring segment with a
# network node at each end, name below. Drawn at 256 x 256 and scaled down.
convert -size 256x256 xc:none \
    -fill 'rgb(0,110,130)' -stroke none -draw "roundrectangle 4,4 251,251 40,40" \
    -fill none -stroke white -strokewidth 24 \
    -draw "arc 58,26 198,166 50,310" \
    -stroke none -fill 'rgb(255,204,0)' -draw "circle 173,42 173,22" \
    -fill white -draw "circle 173,150 173,130" \
    "${FONT_B[@]}" -pointsize 44 -fill white -stroke none \
    -gravity south -annotate +0+14 "Corvanet" \
    -filter Lanczos -resize 64x64 "${png_opts[@]}" "PNG32:$out/data/corvanet_logo.png"

# ---------------------------------------------------------------------------
# Desktop icon sizes for the installation (hicolor theme), drawn from the SVG.
icons="$here/../packaging/icons"
for size in 48 64 128 256; do
    mkdir -p "$icons/${size}x$size"
    rsvg-convert -w "$size" -h "$size" "$icons/de.corvanet.telvista.svg" -o "$tmp/icon$size.png"
    convert "$tmp/icon$size.png" "${png_opts[@]}" "PNG32:$icons/${size}x$size/de.corvanet.telvista.png"
done

echo "pictures written to $out and $(cd "$icons" && pwd)"
