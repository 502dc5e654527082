# cpack makes tarnwick_<version>_<arch>.deb: its control fields, with the
# dependencies dpkg-shlibdeps computed from the executables, its maintainer
# scripts, its contents (the same files as `cmake --install`), and the
# tarnwick-cli extracted from it gives what the built one gives.
set -eu
package="$TARNWICK_WORK/package"
extracted="$TARNWICK_WORK/extracted"
rm -rf "$package" "$extracted"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

out=$(cpack -G DEB --config "$TARNWICK_BUILD/CPackConfig.cmake" -B "$package" 2>&1) || {
  echo "FAIL: cpack:"
  echo "$out"
  exit 1
}
deb="$package/tarnwick_${TARNWICK_VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || {
  echo "FAIL: no $deb; cpack made: $(ls "$package")"
  exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarnwick ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$TARNWICK_VERSION" ] || fail "Version: $(field Version)"
depends=$(field Depends)
echo "Depends: $depends"
# The library packages of the executables, as dpkg-shlibdeps names them,
# with the lowest version the executables need.
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
needed="libc6 libnettle8 libstdc++6"
[ "$TARNWICK_WINDOW" = 1 ] && needed="$needed libqt6widgets6"
for library in $needed; do
  echo "$names" | grep -qx "$library" || fail "Depends does not name $library"
done
case "$depends" in
  *"libc6 (>= "*) ;;
  *) fail "Depends has no computed version of libc6" ;;
esac

control="$TARNWICK_WORK/control"
rm -rf "$control"
dpkg-deb -e "$deb" "$control"
for script in postinst prerm postrm; do
  [ -x "$control/$script" ] || fail "no executable $script"
  sh -n "$control/$script" || fail "$script is no valid shell script"
done
grep -q 'systemd-sysusers tarnwick.conf' "$control/postinst" || fail "postinst does not create the service's user"
grep -Eq '^[^#]*(systemctl|deb-systemd-helper|deb-systemd-invoke)[^#]* (enable|start)' "$control"/p* &&
  fail "a maintainer script enables or starts a unit"

listed=$(mktemp)
installed=$(mktemp)
trap 'rm -f "$listed" "$installed"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$listed"
(cd "$TARNWICK_WORK/destdir" && find . ! -type d) | sed 's|^\./||' | sort >"$installed"
diff -u "$installed" "$listed" || fail "the package's files differ from those cmake --install installs (- installed, + packaged)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print }' | grep . && fail "files not owned by root"

dpkg-deb -x "$deb" "$extracted"
cli="$extracted/usr/bin/tarnwick-cli"
fixture="$TARNWICK_SOURCE/tests/fixtures/lo_board.xls"
expected=$(LC_ALL=C "$TARNWICK_CLI_BUILT" board "$fixture" 2>&1) || true
got=$(LC_ALL=C "$cli" board "$fixture" 2>&1) || true
[ -n "$got" ] && [ "$got" = "$expected" ] || fail "the packaged tarnwick-cli board gives:
$got
the built one:
$expected"
"$cli" --help | head -n 1 | grep -q '^usage: tarnwick-cli ' || fail "the packaged tarnwick-cli --help"
[ "$status" = 0 ] && echo "package $(basename "$deb") as expected"
exit "$status"
