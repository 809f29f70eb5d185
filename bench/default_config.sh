# The default configuration, read from examples/default/config.txt, for the bench scripts:
#   source bench/default_config.sh; default_config 'L_c[bases]=14' 'SetMax=1' >config.txt
# prints every setting of that file as a key=value line, in its order and without its comments,
# with the values given in place of the defaults.
VARNO_DEFAULT_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/examples/default/config.txt"

default_config() {
  local line change
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line == \#* || $line != *=* ]] && continue
    for change in "$@"; do
      [ "${change%%=*}" = "${line%%=*}" ] && line=$change
    done
    printf '%s\n' "$line"
  done <"$VARNO_DEFAULT_CONFIG"
}
