# The letter sets' hollow and narrowed copies, shared by tools/icrtrain-sets.sh
# (the shipped sets) and tools/icrtrain-loso.sh (their measurement), sourced
# by both: letter_copies SET sets the array AUGMENT to the icrtrain options.
# ICRTRAIN_LETTER_AUGMENT, when set, takes their place for every set.
#
# Outline and narrowed copies for the capitals; the lower case of the styles
# is solid, only narrowed copies help it. The mixed set trains without copies:
# with those of the upper set it read unseen styles no better on the mean and
# the training styles worse.
letter_copies() {
  local options=${ICRTRAIN_LETTER_AUGMENT:-}
  if [ -z "$options" ]; then
    case "$1" in
      upper) options="--hollow 0.5 --squeeze 0.4" ;;
      lower) options="--squeeze 0.4" ;;
      *) options="--hollow 0" ;;
    esac
  fi
  read -r -a AUGMENT <<<"$options"
}
