#!/usr/bin/env bash
# Installs, from Debian's own packages, whatever Zendri needs to build and
# test that this machine does not have yet. Safe to run again: when nothing
# is missing it does not touch apt at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libsodium-dev
  clang libclang-rt-14-dev
  clang-format strace
  lua5.1
  fonts-dejavu-core
)
if [[ "${ZENDRI_WITH_SCREENSHOTS:-}" == 1 ]]; then
  packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
