#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

BUILD_DIR=${ORDAVO_TEST_BUILD_DIR:-build/test}
JOBS=${ORDAVO_JOBS:-$(nproc)} # fewer on a machine shared with other builds
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DORDAVO_SANITIZE=ON \
  -DORDAVO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp}
# Tests never touch the user's own settings or program folder.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME_FOR_TESTS:-$PWD/$BUILD_DIR/xdg/config}
export XDG_DATA_HOME=${XDG_DATA_HOME_FOR_TESTS:-$PWD/$BUILD_DIR/xdg/data}
export ORDAVO_UNATTENDED=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$JOBS" "$@"
