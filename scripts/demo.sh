#!/usr/bin/env bash
# Installs what is missing, builds Zendri, and tries it on the bundled
# examples: lists the demo characters, patches them with the bundled patch,
# shows what was written, un-patches them again, and then opens the window
# on the same characters when there is a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
bin="${ZENDRI_BUILD_DIR:-build}/bin"

# Work on a copy, so the examples in the clone are never changed.
demo="$(mktemp -d "${TMPDIR:-/tmp}/zendri-demo.XXXXXX")"
cp -r examples/chars "$demo/chars"
home="$demo/home"
mkdir -p "$home"
cp examples/patches/*.ini "examples/read me.txt" "$home/"
cli=("$bin/zendri-cli" --home "$home")

echo "== Characters in $demo/chars"
"${cli[@]}" scan "$demo/chars" || true
echo
echo "== Patches"
"${cli[@]}" patches
title="$("${cli[@]}" patches | head -n 1)"
echo
echo "== Patching with \"$title\""
"${cli[@]}" patch --patch "$title" "$demo/chars" || true
echo
echo "== Written beside the characters"
(cd "$demo/chars" && find . -name '*_tag*' | sort)
echo
echo "== Un-patching"
"${cli[@]}" unpatch "$demo/chars" || true
echo
if [[ -x "$bin/zendri" && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
  echo "== Opening the window (program folder $home)"
  ZENDRI_HOME="$home" "$bin/zendri" "$demo/chars"
else
  echo "No display here: the window was not opened. With a display, run:"
  echo "  ZENDRI_HOME=$home $bin/zendri $demo/chars"
fi
