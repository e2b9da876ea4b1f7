#!/usr/bin/env bash
# Trains the hand-print engine's four character sets from the data that
# tools/icrtrain-data.sh built, writes them to data/charSets and prints the
# accuracy of each on its held-out samples.
#
#   tools/icrtrain-sets.sh [CACHE [OUT [SET...]]]   OUT defaults to data/charSets,
#                                                  SET: digit, upper, lower, mixed (default all)
# Environment: ICRTRAIN_THREADS (default 3), ICRTRAIN_LETTER_AUGMENT (the
# letters' copy options for every letter set, in place of the defaults below).
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE=${1:-${ORDAVO_TRAIN_CACHE:-$HOME/.cache/ordavo-train}}
OUT=${2:-data/charSets}
shift 2 || shift $# || true
SETS=("$@")
[ ${#SETS[@]} -eq 0 ] && SETS=(digit upper lower mixed)
THREADS=${ICRTRAIN_THREADS:-3}
# The letter sets also train on hollow (outline), narrowed or warped copies
# of their samples: styles with outline capitals, narrow, tall forms or other
# proportions are read better by sets that saw such copies of the others.
# shellcheck source=tools/icrtrain-copies.sh
. tools/icrtrain-copies.sh
DATA="$CACHE/data"
BIN=build/icrtrain/bin/icrtrain

cmake -S . -B build/icrtrain -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDAVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/icrtrain --target icrtrain -j "$THREADS"
mkdir -p "$OUT"

OPTS=(--features 120 --hidden 500 --decay 0.001 --threads "$THREADS")
digits=("$DATA/digit/train")
[ -d "$DATA/digit/train-formid" ] && digits+=("$DATA/digit/train-formid")
# The letters from every style folder.
upper=("$DATA"/upper/styles/*)
lower=("$DATA"/lower/styles/*)
report() {
  echo "== $1 (mode $2) on $3"
  "$BIN" evaluate "$OUT" "$2" "$3"
}
for set in "${SETS[@]}"; do
  case "$set" in
    digit) "$BIN" train digit "$OUT" "${digits[@]}" "${OPTS[@]}" --epochs 50 ;;
    upper) letter_copies upper && "$BIN" train upper "$OUT" "${upper[@]}" "${OPTS[@]}" "${AUGMENT[@]}" --epochs 20 ;;
    lower) letter_copies lower && "$BIN" train lower "$OUT" "${lower[@]}" "${OPTS[@]}" "${AUGMENT[@]}" --epochs 20 ;;
    # Twice the samples of either case: fewer passes give as many steps.
    mixed) letter_copies mixed && "$BIN" train mixed "$OUT" "${upper[@]}" "${lower[@]}" "${OPTS[@]}" "${AUGMENT[@]}" --epochs 12 ;;
    *) echo "icrtrain-sets: unknown set $set" >&2; exit 2 ;;
  esac
done
for set in "${SETS[@]}"; do
  case "$set" in
    digit)
      report digit 2 "$DATA/digit/test"
      report digit 2 "$DATA/digit/test-synthetic"
      [ -d "$DATA/digit/test-formid" ] && report digit 2 "$DATA/digit/test-formid"
      ;;
    upper) report upper 32 "$DATA/upper/test" ;;
    lower) report lower 8 "$DATA/lower/test" ;;
    mixed)
      report mixed 64 "$DATA/upper/test"
      report mixed 64 "$DATA/lower/test"
      ;;
  esac
done
