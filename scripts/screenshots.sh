#!/usr/bin/env bash
# Renders the README's pictures of the windows into docs/: the main window
# before, during and after a patch run over copies of the bundled examples,
# and the Tag Def Files window the run opens. Needs no display (Qt's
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

mkdir -p docs
QT_QPA_PLATFORM=offscreen "$build_dir/bin/zendri" --home "$work/home" \
  --screenshots docs "$work/chars"
ls -1 docs/main-window-*.png docs/tag-def-files.png
