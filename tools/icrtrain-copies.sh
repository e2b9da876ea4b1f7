# The letter sets' hollow and narrowed copies, shared by tools/icrtrain-sets.sh
# (the shipped sets) and tools/icrtrain-loso.sh (their measurement), sourced
# by both: letter_copies SET sets the array AUGMENT to the icrtrain options.
# ICRTRAIN_LETTER_AUGMENT, when set, takes their place for every set.
#
# Outline copies for the capitals (upper and mixed); the lower case of the
# styles is solid, only narrowed copies help it.
letter_copies() {
  local options=${ICRTRAIN_LETTER_AUGMENT:-}
  if [ -z "$options" ]; then
    case "$1" in
      lower) options="--squeeze 0.4" ;;
      *) options="--hollow 0.5 --squeeze 0.4" ;;
    esac
  fi
  read -r -a AUGMENT <<<"$options"
}
