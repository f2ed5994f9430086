#!/usr/bin/env bash
# One entry point for setting up, building, running and testing.
#   ./dev.sh run    install what is missing, build, start the program
#   ./dev.sh test   install what is missing, build, run every test, then build the fuzz
#                   targets with clang in build-fuzz/ and run each for a while over its corpus
#                   (ORV_FUZZ_SECONDS, default 30; 0 skips fuzzing)
#   ./dev.sh build  install what is missing, build
#   ./dev.sh fuzz   install what is missing, build and run only the fuzz targets
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libqscintilla2-qt6-dev qtkeychain-qt6-dev libgl-dev
          libsqlite3-dev libssl-dev libicu-dev
          fonts-dejavu-core
          xvfb xauth
          dpkg-dev
          clang libclang-rt-14-dev)
BUILD_DIR=${BUILD_DIR:-build}
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
FUZZ_SECONDS=${ORV_FUZZ_SECONDS:-30}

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
    # ccache only when the machine has it: rebuilding a fresh clone then costs little
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
    fi
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# The fuzz targets, instrumented with ASan and UBSan, each run over a copy of its committed
# corpus (new inputs stay in the build folder); any crash, leak or sanitizer report fails.
# A fixed seed makes a run repeat the same inputs, so a failure can be reproduced.
fuzz() {
    [ "$FUZZ_SECONDS" -gt 0 ] || return 0
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
        cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
            -DORV_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" || return 1
    fi
    cmake --build "$FUZZ_DIR" -j "$(nproc)" --target fuzz_parser fuzz_prepare fuzz_plsql || return 1
    local target corpus work
    for target in fuzz_parser fuzz_prepare fuzz_plsql; do
        corpus=tests/fuzz/corpus
        [ "$target" = fuzz_plsql ] && corpus=tests/fuzz/corpus-plsql
        work="$FUZZ_DIR/fuzz-work/$target"
        rm -rf "$work" && mkdir -p "$work"
        echo "Fuzzing $target for ${FUZZ_SECONDS}s"
        "$FUZZ_DIR/tests/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -seed=1 \
            -max_len=200000 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$FUZZ_DIR/fuzz-work/$target-" "$work" "$corpus" \
            >"$work.log" 2>&1 || { tail -n 60 "$work.log"; echo "$target failed: $work.log"; return 1; }
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work.log" || true
    done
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
        # fuzzing first, so CTest's summary is the last thing printed
        rc=0
        fuzz || rc=1
        (cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" \
            --timeout 600 "$@") || rc=$?
        exit $rc ;;
    build)
        setup; build ;;
    fuzz)
        setup; fuzz ;;
    setup)
        setup ;;
    *)
        echo "usage: $0 run|test|build|fuzz|setup" >&2; exit 2 ;;
esac
