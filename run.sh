#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the shipped sample project.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh build
exec build/bin/kvdazoviz-cli info samples/demo.pf
