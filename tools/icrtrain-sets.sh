#!/usr/bin/env bash
# Trains the hand-print engine's four character sets from the data that
# tools/icrtrain-data.sh built, writes them to data/charSets and prints the
# accuracy of each on its held-out samples.
#
#   tools/icrtrain-sets.sh [CACHE [OUT]]   OUT defaults to data/charSets
# Environment: ICRTRAIN_THREADS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE=${1:-${ORDAVO_TRAIN_CACHE:-$HOME/.cache/ordavo-train}}
OUT=${2:-data/charSets}
THREADS=${ICRTRAIN_THREADS:-3}
DATA="$CACHE/data"
BIN=build/icrtrain/bin/icrtrain

cmake -S . -B build/icrtrain -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDAVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/icrtrain --target icrtrain -j "$THREADS"
mkdir -p "$OUT"

OPTS=(--features 120 --hidden 500 --decay 0.001 --threads "$THREADS")
digits=("$DATA/digit/train")
[ -d "$DATA/digit/train-formid" ] && digits+=("$DATA/digit/train-formid")
"$BIN" train digit "$OUT" "${digits[@]}" "${OPTS[@]}" --epochs 50
# The letters from every style folder.
upper=("$DATA"/upper/styles/*)
lower=("$DATA"/lower/styles/*)
"$BIN" train upper "$OUT" "${upper[@]}" "${OPTS[@]}" --epochs 20
"$BIN" train lower "$OUT" "${lower[@]}" "${OPTS[@]}" --epochs 20
# Twice the samples of either case: fewer passes give as many steps.
"$BIN" train mixed "$OUT" "${upper[@]}" "${lower[@]}" "${OPTS[@]}" --epochs 12

report() {
  echo "== $1 (mode $2) on $3"
  "$BIN" evaluate "$OUT" "$2" "$3"
}
report digit 2 "$DATA/digit/test"
report digit 2 "$DATA/digit/test-synthetic"
[ -d "$DATA/digit/test-formid" ] && report digit 2 "$DATA/digit/test-formid"
report upper 32 "$DATA/upper/test"
report lower 8 "$DATA/lower/test"
report mixed 64 "$DATA/upper/test"
report mixed 64 "$DATA/lower/test"
