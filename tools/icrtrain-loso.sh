#!/usr/bin/env bash
# Leave-one-style-out for the letter sets: for every style of the data that
# tools/icrtrain-data.sh built, train without it and read it, and print each
# style's accuracy with the worst and the mean. The measurement network is
# smaller than the shipped one (300 hidden units, 10 passes, 120 samples per
# class of every style, 80 read per class) so that the 3 x 23 trainings take
# about half an hour; the folds run side by side on the threads. The letters
# train with the hollow, narrowed and warped copies the shipped sets train
# with (ICRTRAIN_LETTER_AUGMENT in their place for every set; "--hollow 0"
# alone measures without any); a copy leaves the training with its source's
# style.
#
#   tools/icrtrain-loso.sh [CACHE [SET...]]   SET: upper, lower, mixed (default all)
# Environment: ICRTRAIN_THREADS (default 3), ICRTRAIN_LETTER_AUGMENT.
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE=${1:-${ORDAVO_TRAIN_CACHE:-$HOME/.cache/ordavo-train}}
shift || true
SETS=("$@")
[ ${#SETS[@]} -eq 0 ] && SETS=(upper lower mixed)
THREADS=${ICRTRAIN_THREADS:-3}
# shellcheck source=tools/icrtrain-copies.sh
. tools/icrtrain-copies.sh
DATA="$CACHE/data"
BIN=build/icrtrain/bin/icrtrain

cmake -S . -B build/icrtrain -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDAVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/icrtrain --target icrtrain -j "$THREADS"

OPTS=(--features 120 --hidden 300 --epochs 10 --decay 0.001 --basis-samples 20000 --threads "$THREADS")
for set in "${SETS[@]}"; do
  letter_copies "$set"
  case "$set" in
    upper | lower) "$BIN" loso "$set" "$DATA/$set/styles" "${OPTS[@]}" "${AUGMENT[@]}" --train-per-class 120 --read 80 ;;
    # Both cases of a style are one style; caps count both cases together.
    mixed) "$BIN" loso mixed "$DATA/upper/styles" "$DATA/lower/styles" "${OPTS[@]}" "${AUGMENT[@]}" --train-per-class 240 --read 160 ;;
    *) echo "icrtrain-loso: unknown set $set" >&2; exit 2 ;;
  esac
done
