#!/usr/bin/env bash
# Builds the trainable classifiers' character sets that ship with the program
# (every set the program loads at start-up, for both classifiers) into
# data/charSets/Secondary and data/charSets/Tertiary, then prints their
# accuracy on held-out samples.
#
#   tools/classtrain-sets.sh [TRAIN_CACHE [CLASS_CACHE [OUT]]]
#
# TRAIN_CACHE holds the engine's training data as tools/icrtrain-data.sh built
# it (default $ORDAVO_TRAIN_CACHE, else ~/.cache/ordavo-train); CLASS_CACHE
# receives the samples the engine's data lacks (punctuation, accented letters,
# machine print; default ~/.cache/ordavo-classtrain); OUT defaults to
# data/charSets. Seeded throughout: the same data gives the same files.
# Environment: CLASSTRAIN_THREADS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

TRAIN=${1:-${ORDAVO_TRAIN_CACHE:-$HOME/.cache/ordavo-train}}
CLASS=${2:-$HOME/.cache/ordavo-classtrain}
OUT=${3:-data/charSets}
THREADS=${CLASSTRAIN_THREADS:-3}
DATA="$TRAIN/data"
EXTRA="$CLASS/extra"
BIN=build/icrtrain/bin

cmake -S . -B build/icrtrain -G Ninja -DCMAKE_BUILD_TYPE=Release -DORDAVO_BUILD_TESTS=OFF >/dev/null
cmake --build build/icrtrain --target classtrain icrtrain -j "$THREADS"
[ -d "$EXTRA/hand-punctuation" ] || "$BIN/classtrain" extra --out "$EXTRA" --threads "$THREADS"

UPPER_ACCENTED=$'\xC4\xCB\xCF\xD6\xDC\xC1\xC9\xCD\xD3\xDA\xC0\xC8\xCC\xD2\xD9\xC2\xCA\xCE\xD4\xDB\xC3\xD5'
LOWER_ACCENTED=$'\xE4\xEB\xEF\xF6\xFC\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9\xE2\xEA\xEE\xF4\xFB\xE3\xF5'
HAND=(--threads "$THREADS")
# Records per character and samples per record as measured with
# "classtrain sweep" (docs/CLASSIFIER-SETS.md); --samples 3 where not given.
build() {
  "$BIN/classtrain" build "$1" "$OUT" "${@:2}" "${HAND[@]}"
}
# Hand print: the engine's own data, the letters from every style folder.
UPPER=("$DATA"/upper/styles/*)
LOWER=("$DATA"/lower/styles/*)
build "Digits" "$DATA/digit/train" --mask 2 --pool 1500 --records ${DIGIT_RECORDS:-8} --samples 3
# Letters also as an e-mail field normalises them (small ones like punctuation).
build "Uppercase Letters" "${UPPER[@]}" --mask 32 --also-type 18 --pool 600 --records ${LETTER_RECORDS:-8} --samples 1
build "Lowercase Letters" "${LOWER[@]}" --mask 8 --also-type 18 --pool 600 --records ${LETTER_RECORDS:-8} --samples 1
build "Extended Uppercase Letters" "$EXTRA/hand-accented/train" --labels "$UPPER_ACCENTED" --mask 32 --pool 480 \
  --records ${EXTENDED_RECORDS:-4}
build "Extended Lowercase Letters" "$EXTRA/hand-accented/train" --labels "$LOWER_ACCENTED" --mask 8 --pool 480 \
  --records ${EXTENDED_RECORDS:-4}
build "Punctuation" "$EXTRA/hand-punctuation/train" --mask 0x10000 --pool 480 --records ${PUNCT_RECORDS:-4}
build "Email Punctuation" "$EXTRA/hand-punctuation/train" --labels "@.-_" --mask 0x10000 --pool 480 \
  --records ${SMALL_RECORDS:-1}
build "Number Punctuation" "$EXTRA/hand-punctuation/train" --labels "+-" --mask 2 --pool 480 \
  --records ${SMALL_RECORDS:-1}
build "Float Punctuation" "$EXTRA/hand-punctuation/train" "${LOWER[@]}" "${UPPER[@]}" \
  --labels "+-.dDeE" --mask 2 --pool 480 --records ${SMALL_RECORDS:-1}
# Machine print: the Liberation faces.
build "Standard Font Digits" "$EXTRA/print-digit/train" --mask 2 --pool 480 --records ${PRINT_RECORDS:-2}
build "Standard Font Uppercase Letters" "$EXTRA/print-upper/train" --mask 32 --pool 480 --records ${PRINT_RECORDS:-2}
build "Standard Font Lowercase Letters" "$EXTRA/print-lower/train" --mask 8 --pool 480 --records ${PRINT_RECORDS:-2}
build "Standard Font Extended Uppercase Letters" "$EXTRA/print-accented/train" --labels "$UPPER_ACCENTED" \
  --mask 32 --pool 480 --records ${PRINT_EXTENDED_RECORDS:-2}
build "Standard Font Extended Lowercase Letters" "$EXTRA/print-accented/train" --labels "$LOWER_ACCENTED" \
  --mask 8 --pool 480 --records ${PRINT_EXTENDED_RECORDS:-2}

[ -n "${CLASSTRAIN_NO_REPORT:-}" ] && exit 0
# Held-out samples, through the program's normalisation, dispatch and vote.
# OUT must also hold the engine's sets (data/charSets does).
report() { # title, tool, mode, folder, options...
  for engine in 1 2 4 7; do
    echo "== $1, engine $engine"
    "$BIN/$2" evaluate "$OUT" "$3" "$4" --engine $engine "${@:5}" | grep -E '^(images|level|accuracy)'
  done
}
report "npm digits, held-out fifth" icrtrain 2 "$DATA/digit/test"
report "upper case" icrtrain 32 "$DATA/upper/test"
report "lower case" icrtrain 8 "$DATA/lower/test"
report "digits in a floating-point field" classtrain 2 "$DATA/digit/test" --type 21
report "lower case in an e-mail field" classtrain 8 "$DATA/lower/test" --type 18
report "punctuation cells" classtrain 0x10000 "$EXTRA/hand-punctuation/test"
report "accented upper case" classtrain 32 "$EXTRA/hand-accented/test" --flags 1 --labels "$UPPER_ACCENTED"
report "accented lower case" classtrain 8 "$EXTRA/hand-accented/test" --flags 1 --labels "$LOWER_ACCENTED"
report "machine-print digits" classtrain 2 "$EXTRA/print-digit/test" --flags 2
report "machine-print upper case" classtrain 32 "$EXTRA/print-upper/test" --flags 2
report "machine-print lower case" classtrain 8 "$EXTRA/print-lower/test" --flags 2
