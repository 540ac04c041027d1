#!/usr/bin/env bash
# Configures and builds Zendri into build/ (or $ZENDRI_BUILD_DIR).
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${ZENDRI_BUILD_DIR:-build}"
jobs="${ZENDRI_JOBS:-$(nproc)}"
cmake -S . -B "$build_dir" -G Ninja -DZENDRI_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
