#!/usr/bin/env bash
# The demo exported and opened in headless Chromium from the file system: screenshots of
# the index and of a screen's page, and a click on a hot-spot that must open the
# page of the screen it leads to. Skipped (77) when chromium or node is not installed.
#
#   browser_test.sh KESTRA DEMO_DIR SCRIPT_DIR [KEEP_DIR]
set -euo pipefail
kestra=$1 demo=$2 here=$3
command -v chromium >/dev/null && command -v node >/dev/null || { echo "chromium or node missing: skipped"; exit 77; }
work=$(mktemp -d /tmp/kestra-browser-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/show"
cd "$work/show"
# The demo's screen list when it has one, else its title screen.
start=$(ls | grep -i -m1 '\.cfg$' || echo INTRO)
"$kestra" --export "$work/out" $start >/dev/null
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --window-size=1100,1000)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
# A screen page with pointer hot-spots.
page=$(grep -l '<area ' "$work"/out/*.html | head -1)
[ -n "$page" ] || { echo "no page with hot-spots"; exit 1; }
page=$(basename "$page" .html)
for page in index "$page"; do
  chromium "${flags[@]}" --user-data-dir="$work/profile-$page" --screenshot="$work/$page-shot.png" \
    "file://$work/out/$page.html" >/dev/null 2>&1
  [ -s "$work/$page-shot.png" ] || { echo "no screenshot of $page.html"; exit 1; }
done
node "$here/BrowserClick.mjs" chromium "$work/profile-click" "file://$work/out/$page.html" "$work/click-shot.png"
if [ -n "${4:-}" ]; then mkdir -p "$4" && cp "$work"/*.png "$4"/; fi
