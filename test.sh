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
  -DORDAVO_WERROR=ON \
  -DORDAVO_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp}
# Tests never touch the user's own settings or program folder.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME_FOR_TESTS:-$PWD/$BUILD_DIR/xdg/config}
export XDG_DATA_HOME=${XDG_DATA_HOME_FOR_TESTS:-$PWD/$BUILD_DIR/xdg/data}
export XDG_CACHE_HOME=${XDG_CACHE_HOME_FOR_TESTS:-$PWD/$BUILD_DIR/xdg/cache}
export ORDAVO_UNATTENDED=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# GUI tests draw on a private X server. Xvfb picks a free display itself and
# tells us which, so runs side by side never share or steal one.
XVFB_DISPLAY_FILE=$(mktemp)
Xvfb -displayfd 4 -screen 0 1600x1200x24 -nolisten tcp 4>"$XVFB_DISPLAY_FILE" >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null; rm -f "$XVFB_DISPLAY_FILE"' EXIT
for _ in $(seq 100); do
  [ -s "$XVFB_DISPLAY_FILE" ] && break
  sleep 0.1
done
if [ ! -s "$XVFB_DISPLAY_FILE" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$XVFB_DISPLAY_FILE")"

cd "$BUILD_DIR"
# A test that hangs (a web page that never answers) fails after ten minutes
# instead of stopping the run. One that timed out runs once more: SANE's test
# scanner cancels its reader thread at any point, now and then while that
# thread holds the C library's loader lock, and the next page then waits for
# ever; a test that hangs every time still fails.
ctest --output-on-failure --timeout 600 --repeat after-timeout:2 -j "$JOBS" "$@"
