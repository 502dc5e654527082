# Installs the build into $TARNWICK_WORK/destdir with prefix /usr, as a
# package build does.
set -eu
rm -rf "$TARNWICK_WORK/destdir"
mkdir -p "$TARNWICK_WORK"
DESTDIR="$TARNWICK_WORK/destdir" cmake --install "$TARNWICK_BUILD" --prefix /usr >/dev/null
echo "installed into $TARNWICK_WORK/destdir"
