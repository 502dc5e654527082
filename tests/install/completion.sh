# The installed bash completion, loaded as bash-completion loads it, offers
# tarnwick-cli's commands, each command's options as its --help lists them,
# files where a command takes FILE and hosts where it takes HOST.
root="$TARNWICK_WORK/destdir"
exec bash -c '
  set -u
  . /usr/share/bash-completion/bash_completion
  . "$1/usr/share/bash-completion/completions/tarnwick-cli"
  PATH="$1/usr/bin:$PATH"
  status=0
  # complete EXPECTED WORD...: the offers for the last word equal EXPECTED.
  complete_words() {
    local expected=$1
    shift
    COMP_WORDS=(tarnwick-cli "$@")
    COMP_CWORD=$#
    COMP_LINE="tarnwick-cli $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tarnwick_cli tarnwick-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=""
    [ ${#COMPREPLY[@]} -gt 0 ] && got=$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
    if [ "$got" != "$expected" ]; then
      echo "FAIL: tarnwick-cli $* offers \"$got\", not \"$expected\""
      status=1
    fi
  }
  commands=$(tarnwick-cli --help | sed -n "/^Commands:/,/^\$/s/^  \([a-z-]*\) .*/\1/p" | sort | tr "\n" " ")
  complete_words "$commands" ""
  complete_words "send stats " s
  for command in $commands; do
    options=$(tarnwick-cli "$command" --help | sed -n "/^Options:/,/^\$/s/^  \(--[a-z-]*\).*/\1/p" | sort | tr "\n" " ")
    complete_words "$options" "$command" --
  done
  complete_words "--minutes " watch --m
  folder=$(mktemp -d)
  touch "$folder/today.xls" "$folder/other.txt"
  echo "127.0.0.1 tarnwick-test-board" >"$folder/hosts"
  HOSTFILE="$folder/hosts"
  complete_words "$folder/today.xls " dump "$folder/to"
  complete_words "$folder/today.xls " send --port 2323 "$folder/to"
  complete_words "" send "$folder/today.xls" "$folder/to"
  complete_words "tarnwick-test-board " send "$folder/today.xls" tarnwick-test-b
  complete_words "tarnwick-test-board " listen --bind tarnwick-test-b
  complete_words "" watch --port 2
  complete_words "$folder/today.xls " watch "$folder/today.xls" host --log "$folder/to"
  rm -rf "$folder"
  [ "$status" = 0 ] && echo "completion offers what --help lists"
  exit $status
' completion "$root"
