#!/usr/bin/env bash
# build.sh BUILD_DIR [cmake options…]: configures (once) and builds with Ninja.
set -euo pipefail
dir=${1:-build}; shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"
