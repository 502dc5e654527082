# The installed tree holds exactly the expected files, the installed
# tarnwick-cli runs, the units start it by its installed path with the
# poll at start, the icons have their sizes, and the pages and metadata
# carry the project's version.
set -eu
root="$TARNWICK_WORK/destdir"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
{
  cat <<'LIST'
usr/bin/tarnwick-cli
usr/lib/systemd/system/tarnwick-watch@.service
usr/lib/systemd/user/tarnwick-watch@.service
usr/lib/sysusers.d/tarnwick.conf
usr/share/bash-completion/completions/tarnwick-cli
usr/share/doc/tarnwick/changelog.gz
usr/share/doc/tarnwick/examples/lobby.conf
usr/share/man/man1/tarnwick-cli.1.gz
LIST
  if [ "$TARNWICK_WINDOW" = 1 ]; then
    cat <<'LIST'
usr/bin/tarnwick
usr/share/applications/org.tarnwick.Tarnwick.desktop
usr/share/icons/hicolor/scalable/apps/tarnwick.svg
usr/share/man/man1/tarnwick.1.gz
usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml
LIST
    for size in 16 22 24 32 48 64 128 256; do
      echo "usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
    done
  fi
} | sort >"$expected"
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$actual"
diff -u "$expected" "$actual" || fail "the installed files differ from the expected ones (- expected, + installed)"

for program in tarnwick-cli tarnwick; do
  [ "$program" = tarnwick ] && [ "$TARNWICK_WINDOW" != 1 ] && continue
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
help=$("$root/usr/bin/tarnwick-cli" --help) || fail "the installed tarnwick-cli --help exits with $?"
case "$help" in
  "usage: tarnwick-cli "*) ;;
  *) fail "the installed tarnwick-cli --help begins: $(echo "$help" | head -n 1)" ;;
esac

command='/usr/bin/tarnwick-cli watch ${TARNWICK_WORKBOOK} ${TARNWICK_ADDRESS} --port ${TARNWICK_PORT} --minutes ${TARNWICK_MINUTES} --poll-at-start'
for unit in system user; do
  file="$root/usr/lib/systemd/$unit/tarnwick-watch@.service"
  start=$(sed -n 's/^ExecStart=//p' "$file")
  [ "$start" = "$command" ] || fail "the $unit unit starts '$start'"
done
grep -qx 'EnvironmentFile=/etc/tarnwick/%i.conf' "$root/usr/lib/systemd/system/tarnwick-watch@.service" ||
  fail "the system unit does not read /etc/tarnwick/%i.conf"
grep -qx 'EnvironmentFile=%E/tarnwick/%i.conf' "$root/usr/lib/systemd/user/tarnwick-watch@.service" ||
  fail "the user unit does not read ~/.config/tarnwick/%i.conf"
# Every variable the units use is set in the example.
for variable in TARNWICK_WORKBOOK TARNWICK_ADDRESS TARNWICK_PORT TARNWICK_MINUTES; do
  grep -q "^$variable=." "$root/usr/share/doc/tarnwick/examples/lobby.conf" ||
    fail "the example settings do not set $variable"
done

for page in "$root"/usr/share/man/man1/*.1.gz; do
  gzip -dc "$page" | grep -q "^\.TH .* \"Tarnwick $TARNWICK_VERSION\"" ||
    fail "$(basename "$page") does not name version $TARNWICK_VERSION"
done
gzip -dc "$root/usr/share/doc/tarnwick/changelog.gz" | head -n 1 | grep -q "^tarnwick ($TARNWICK_VERSION)" ||
  fail "the changelog's first entry is not version $TARNWICK_VERSION"
if [ "$TARNWICK_WINDOW" = 1 ]; then
  grep -q "<release version=\"$TARNWICK_VERSION\"" "$root/usr/share/metainfo/org.tarnwick.Tarnwick.metainfo.xml" ||
    fail "the metadata's latest release is not $TARNWICK_VERSION"
  for size in 16 22 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon is $(file -b "$icon")"
  done
fi
[ "$status" = 0 ] && echo "installed tree as expected"
exit "$status"
