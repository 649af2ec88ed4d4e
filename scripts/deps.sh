#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
#   scripts/deps.sh          build, tests, benchmarks, demo
#   scripts/deps.sh fuzz     also clang and its libFuzzer runtime
set -euo pipefail
pkgs=(g++ lld cmake ninja-build pkg-config git
      libpugixml-dev libzip-dev zlib1g-dev libssl-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      qt6-base-dev libgl-dev
      xvfb xauth iproute2 perl dpkg-dev)
[ "${1:-}" = fuzz ] && pkgs+=(clang llvm libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
