#!/usr/bin/env bash
# Writes data/.earlier-versions: the SHA-256 of every version of every file
# under data/ in the history of HEAD, the present one included ("sha256  path
# below data" lines).
# Seeding reads it to know, in a program folder that holds no record of what
# was copied into it, which files still hold a version the program shipped
# and may take the newer one. A folder seeded before folders kept that record may
# hold the present version when a later one ships, so it is listed too. Run it again
# whenever a file under data/ changes (a test checks that every shipped file is
# listed); it only adds versions.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"

declare -A current
while IFS= read -r -d '' entry; do
  current["${entry#*$'\t'}"]=$(awk '{print $3}' <<<"${entry%%$'\t'*}")
done < <(git ls-tree -r -z HEAD -- data)

declare -A seen
for rev in $(git log --format=%H --full-history -- data); do
  while IFS= read -r -d '' entry; do
    path=${entry#*$'\t'}
    blob=$(awk '{print $3}' <<<"${entry%%$'\t'*}")
    [[ $(basename "$path") == .keep || $path == data/.earlier-versions ]] && continue
    [[ -z ${current[$path]+x} ]] && continue
    [[ -n ${seen[$path $blob]+x} ]] && continue
    seen[$path $blob]=1
    printf '%s  %s\n' "$(git cat-file blob "$blob" | sha256sum | cut -d' ' -f1)" "${path#data/}"
  done < <(git ls-tree -r -z "$rev" -- data)
done | LC_ALL=C sort -k2 -k1 > data/.earlier-versions
