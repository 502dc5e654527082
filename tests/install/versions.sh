# The installed and the packaged executables print their name and the
# project's version, the window's without a display.
set -eu
status=0
for root in "$TARNWICK_WORK/destdir" "$TARNWICK_WORK/extracted"; do
  for program in tarnwick-cli tarnwick; do
    [ "$program" = tarnwick ] && [ "$TARNWICK_WINDOW" != 1 ] && continue
    # Without a display a window that does not know --version gives up at
    # once; the time limit only keeps a wrong one from hanging the test.
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$root/usr/bin/$program" --version 2>&1) ||
      got="$got (exit status $?)"
    if [ "$got" != "$program $TARNWICK_VERSION" ]; then
      echo "FAIL: $root/usr/bin/$program --version prints: $got"
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "every executable prints its version"
exit "$status"
