#!/usr/bin/env bash
# One entry point for setting up, building, running and testing.
#   ./dev.sh run    install what is missing, build, start the program
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh build  install what is missing, build
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqscintilla2-qt6-dev qtkeychain-qt6-dev libgl-dev
          libsqlite3-dev libssl-dev
          fonts-dejavu-core
          xvfb xauth)
BUILD_DIR=${BUILD_DIR:-build}

setup() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

build() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

cmd=${1:-run}
shift || true
case "$cmd" in
    run)
        setup; build
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
            echo "No display found: starting under xvfb-run (set QT_QPA_PLATFORM=offscreen or a DISPLAY to change)."
            exec xvfb-run -a "$BUILD_DIR/app/orvistor" "$@"
        fi
        exec "$BUILD_DIR/app/orvistor" "$@" ;;
    test)
        setup; build
        cd "$BUILD_DIR"
        export QT_QPA_PLATFORM=offscreen
        exec ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@" ;;
    build)
        setup; build ;;
    setup)
        setup ;;
    *)
        echo "usage: $0 run|test|build|setup" >&2; exit 2 ;;
esac
