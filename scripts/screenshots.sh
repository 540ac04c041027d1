#!/usr/bin/env bash
# Renders the README's pictures of the windows into docs/: the main window
# before, during and after a patch run over copies of the bundled examples,
# the Tag Def Files window the run opens, and the main window filtering a
# collection of 600 characters (copies of the examples under other names). Needs no display (Qt's
# offscreen platform); the examples in the clone are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir="${ZENDRI_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DZENDRI_WERROR=ON >/dev/null
cmake --build "$build_dir" -j "${ZENDRI_JOBS:-$(nproc)}" --target zendri

work="$(mktemp -d "${TMPDIR:-/tmp}/zendri-screenshots.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r examples/chars "$work/chars"
mkdir "$work/home"
cp examples/patches/*.ini "examples/read me.txt" "$work/home/"
# Settings of their own, so the first-run window stays shut.
printf '[Directories]\r\ndo=dn\r\n' >"$work/home/Config.ini"

# The collection: every example 200 times, each copy with a number in its
# name, and one name twice.
mkdir "$work/many"
for i in $(seq -w 1 200); do
  for c in "$work"/chars/*/; do
    copy="$work/many/$(basename "$c")_$i"
    cp -r "$c" "$copy"
    sed -i -E "s/^(name|displayname) *= *\"(.*)\"/\1 = \"\2 $i\"/I" "$copy"/*.def
  done
done
cp -r "$work/chars/moss" "$work/many/moss_twin"
sed -i -E 's/^(name|displayname) *= *"(.*)"/\1 = "\2 042"/I' \
  "$work/many/moss_twin/moss.def"

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build_dir/bin/zendri" --home "$work/home" \
  --screenshots docs "$work/chars" --many "$work/many" "moss 04"
ls -1 docs/main-window-*.png docs/tag-def-files.png
