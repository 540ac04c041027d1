#!/usr/bin/env bash
# Installs what is missing, builds Zendri and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh "$@"
build_dir="${ZENDRI_BUILD_DIR:-build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "$build_dir" --output-on-failure -j "${ZENDRI_JOBS:-$(nproc)}"
