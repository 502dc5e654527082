# The installed files pass the tools that judge them: desktop-file-validate
# on the menu entry, appstreamcli on the metadata, man and groff on the
# manual pages with nothing reported, and systemd-analyze verify on an
# instance of each unit, with the unit's executable and manual page found in
# the installed tree, and the system unit's exposure as systemd rates it.
set -eu
root="$TARNWICK_WORK/destdir"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
# Runs a checker; any output, or a non-zero exit, is a finding.
quiet() {
  out=$("$@" 2>&1) && [ -z "$out" ] || fail "$* reports:
$out"
}

if [ "$TARNWICK_WINDOW" = 1 ]; then
  quiet desktop-file-validate "$root/usr/share/applications/org.tarnwick.Tarnwick.desktop"
  out=$(appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate reports:
$out"
fi

for page in "$root"/usr/share/man/man1/*.1.gz; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) && [ -z "$out" ] ||
    fail "man --warnings on $(basename "$page") reports:
$out"
  out=$(gzip -dc "$page" | groff -ww -z -man -Tutf8 2>&1) && [ -z "$out" ] ||
    fail "groff -ww on $(basename "$page") reports:
$out"
done

# systemd-analyze verify checks that ExecStart's executable exists, so the
# units are verified as copies that start the installed tree's executable.
units="$TARNWICK_WORK/units"
rm -rf "$units"
mkdir -p "$units/system" "$units/user" "$units/runtime"
chmod 700 "$units/runtime"
for unit in system user; do
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$root/usr/lib/systemd/$unit/tarnwick-watch@.service" \
    >"$units/$unit/tarnwick-watch@.service"
done
export MANPATH="$root/usr/share/man"
quiet systemd-analyze verify "$units/system/tarnwick-watch@lobby.service"
XDG_RUNTIME_DIR="$units/runtime" quiet systemd-analyze --user verify "$units/user/tarnwick-watch@lobby.service"
# The system service's sandbox: systemd's exposure level at most 2.0 ("OK").
out=$(systemd-analyze security --offline=true --threshold=20 "$units/system/tarnwick-watch@lobby.service" 2>&1) ||
  fail "systemd-analyze security rates the system unit:
$(echo "$out" | grep -v '^✓')"
[ "$status" = 0 ] && echo "desktop entry, metadata, manual pages and units validate"
exit "$status"
