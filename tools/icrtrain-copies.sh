# The letter sets' hollow, narrowed and warped copies, shared by tools/icrtrain-sets.sh
# (the shipped sets) and tools/icrtrain-loso.sh (their measurement), sourced
# by both: letter_copies SET sets the array AUGMENT to the icrtrain options.
# ICRTRAIN_LETTER_AUGMENT, when set, takes their place for every set.
#
# Outline and narrowed copies for the capitals; the lower case of the styles
# is solid, only narrowed copies help it. Warped copies (the letter's
# proportions moved) help every set; a second one adds a little for the
# upper and lower sets, and the mixed set, twice their size, takes one.
letter_copies() {
  local options=${ICRTRAIN_LETTER_AUGMENT:-}
  if [ -z "$options" ]; then
    case "$1" in
      upper) options="--hollow 0.5 --squeeze 0.4 --warp 2" ;;
      lower) options="--squeeze 0.4 --warp 2" ;;
      mixed) options="--hollow 0.5 --squeeze 0.4 --warp 1" ;;
      *) options="--hollow 0" ;;
    esac
  fi
  read -r -a AUGMENT <<<"$options"
}
