#!/usr/bin/env bash
# Writes data/.earlier-versions: the SHA-256 of every earlier version of every
# file under data/ in the history of HEAD ("sha256  path below data" lines).
# Seeding reads it to know, in a program folder that holds no record of what
# was copied into it, which files still hold a version the program shipped
# and may take the newer one. The list was made once and is kept as it is; the
# program folder's own record carries what is shipped from then on. Running
# this again only adds the versions shipped since, which does no harm.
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
    [[ -z ${current[$path]+x} || ${current[$path]} == "$blob" ]] && continue
    [[ -n ${seen[$path $blob]+x} ]] && continue
    seen[$path $blob]=1
    printf '%s  %s\n' "$(git cat-file blob "$blob" | sha256sum | cut -d' ' -f1)" "${path#data/}"
  done < <(git ls-tree -r -z "$rev" -- data)
done | LC_ALL=C sort -k2 -k1 > data/.earlier-versions
