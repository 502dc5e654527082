# lintian, with info tags, on the package reports only the tags of
# lintian_accepted.txt.
set -eu
deb=$(ls "$TARNWICK_WORK"/package/tarnwick_*.deb)
accepted="$(dirname "$0")/lintian_accepted.txt"
report=$(lintian --info --display-info --tag-display-limit 0 --fail-on none "$deb" 2>/dev/null)
echo "$report"
unexpected=""
for tag in $(echo "$report" | awk '/^[EWIXP]: / { print $3 }' | sort -u); do
  grep -q "^$tag " "$accepted" || unexpected="$unexpected $tag"
done
if [ -n "$unexpected" ]; then
  echo "FAIL: tags not accepted in $(basename "$accepted"):$unexpected"
  exit 1
fi
echo "lintian reports only accepted tags"
