# The installed manual pages describe exactly the commands, arguments and
# options that the installed executables' --help shows.
#
# tarnwick-cli(1): each subsection of COMMANDS is headed by a command's
# usage ("watch FILE HOST [--minutes P] [--port N]") and describes each of
# its options in an entry; OPTIONS describes the program's own options.
# tarnwick(1): OPTIONS describes the options of `tarnwick --help`.
set -eu
root="$TARNWICK_WORK/destdir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# The page rendered as plain text, one paragraph line as long as it is.
render() {
  gzip -dc "$root/usr/share/man/man1/$1.1.gz" |
    groff -man -Tascii -rLL=400n -P-c -P-b -P-o -P-u 2>/dev/null
}

# Reads usage lines ("NAME ARG [--option VALUE] ...") and writes one line
# per part: "NAME argument ARG", "NAME option --option VALUE".
usage_parts() {
  awk '{
    name = $1
    line = substr($0, length($1) + 2)
    while (line != "") {
      sub(/^ +/, "", line)
      if (line ~ /^\[/) {
        end = index(line, "]")
        print name " option " substr(line, 2, end - 2)
        line = substr(line, end + 1)
      } else if (line != "") {
        word = line
        sub(/ .*/, "", word)
        print name " argument " word
        line = substr(line, length(word) + 1)
      }
    }
  }'
}

# Reads a rendered page and writes, for the entries of section SECTION,
# "SUBSECTION option --option VALUE" (SUBSECTION "-" outside one). An entry's
# tag is at the indent of 7; VALUE is the upper-case word after the option.
page_entries() {
  awk -v section="$1" '
    /^[A-Z]/ { inside = ($0 == section); sub_name = "-"; next }
    !inside { next }
    /^   [^ ]/ { split($0, w, " "); sub_name = w[1]; next }
    /^       -/ {
      n = split($0, w, " ")
      for (i = 1; i <= n; i++) {
        word = w[i]
        sub(/,$/, "", word)
        if (word !~ /^--[a-z]/) continue
        value = (i < n && w[i + 1] ~ /^[A-Z]+$/) ? " " w[i + 1] : ""
        print sub_name " option " word value
      }
    }'
}

compare() {
  sort -u "$2" >"$2.sorted"
  sort -u "$3" >"$3.sorted"
  if ! diff -u "$2.sorted" "$3.sorted" >"$work/diff"; then
    echo "FAIL: $1 (- --help, + manual page):"
    tail -n +3 "$work/diff" | grep '^[-+]' || true
    status=1
  fi
}

cli="$root/usr/bin/tarnwick-cli"
"$cli" --help >"$work/help"
sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$work/help" >"$work/commands"
for command in $(cat "$work/commands"); do
  "$cli" "$command" --help | sed -n 's/^usage: tarnwick-cli //p'
done | usage_parts >"$work/help_usage"
render tarnwick-cli >"$work/page"
awk '/^[A-Z]/ { inside = ($0 == "COMMANDS"); next } inside && /^   [^ ]/ { sub(/^ +/, ""); print }' \
  "$work/page" | usage_parts >"$work/page_usage"
compare "tarnwick-cli's commands and their usage" "$work/help_usage" "$work/page_usage"

grep ' option ' "$work/help_usage" >"$work/help_options" || true
page_entries COMMANDS <"$work/page" >"$work/page_options"
compare "tarnwick-cli's options described under each command" "$work/help_options" "$work/page_options"

# The program's own options: every long option its --help names outside
# the command list.
sed '/^Commands:/,/^$/d' "$work/help" | grep -o -- '--[a-z][a-z-]*' | sed 's/^/- option /' >"$work/help_own"
page_entries OPTIONS <"$work/page" | sed 's/ [A-Z]*$//' >"$work/page_own"
compare "tarnwick-cli's own options" "$work/help_own" "$work/page_own"

if [ "$TARNWICK_WINDOW" = 1 ]; then
  # An option line: "  --settings FILE  text" (a value may also be written
  # <FILE>, short forms may come first: "  -v, --version  text"). A window
  # that does not know --help gives up at once without a display; the time
  # limit only keeps a wrong one from hanging the test.
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$root/usr/bin/tarnwick" --help \
    >"$work/window_help" 2>/dev/null || true
  grep '^ *-' "$work/window_help" | sed 's/^ *//; s/  .*//' | tr -d '<>' | tr ',' '\n' |
    sed -n 's/^ *\(--[a-z][a-z-]*\)\( \([A-Z][A-Z]*\)\)\{0,1\}$/- option \1 \3/p' | sed 's/ $//' \
    >"$work/window_help_options"
  render tarnwick | page_entries OPTIONS >"$work/window_page_options"
  compare "tarnwick's options" "$work/window_help_options" "$work/window_page_options"
fi

[ "$status" = 0 ] && echo "the manual pages describe what --help shows"
exit "$status"
