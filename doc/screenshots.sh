#!/usr/bin/env bash
# Makes the manual's pictures from the real program on the demo database, under a virtual X
# server: the main window, the connect dialog, an SQL editor with results and the settings
# dialog, at 1440x900 and at 200% scale, in a light and a dark palette.
#   doc/screenshots.sh [BUILD_DIR]        (default build/; the tool is build/tools/orvistor-shots)
# The light 100% set goes to doc/manual/images (the manual shows it); every set also goes to
# BUILD_DIR/screenshots/<scale>-<theme>/ for checking.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
SHOTS="$BUILD_DIR/tools/orvistor-shots"
[ -x "$SHOTS" ] || cmake --build "$BUILD_DIR" --target orvistor-shots
OUT="$BUILD_DIR/screenshots"
rm -rf "$OUT"
for scale in 1 2; do
    width=$((1440 * scale))
    height=$((900 * scale))
    for theme in light dark; do
        dir="$OUT/${scale}00-$theme"
        mkdir -p "$dir"
        # A home of its own: no settings, fonts or documents of the user's are involved.
        home=$(mktemp -d)
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
            QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb \
            xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$SHOTS" "$dir" "$theme"
        rm -rf "$home"
    done
done
cp "$OUT"/100-light/*.png doc/manual/images/
echo "Pictures in $OUT; the manual's in doc/manual/images"
