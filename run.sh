#!/usr/bin/env bash
# Installs what is missing, builds a Release build when needed and starts Ordavo.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh >&2

BUILD_DIR=${ORDAVO_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDAVO_BUILD_TESTS=OFF >&2
cmake --build "$BUILD_DIR" -j "$(nproc)" --target ordavo >&2
exec "$BUILD_DIR/bin/ordavo" "$@"
