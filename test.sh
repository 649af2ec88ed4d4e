#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh            plain build in build/
#   ./test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --tsan     ThreadSanitizer build in build-tsan/ (transport, engine and discovery tests,
#                        and the windows and commands that drive workers)
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
mode=${1:-plain}
cores=$(nproc)
# The tests mostly wait on sockets and timers (under a third of the cores busy,
# also under ASan), so twice as many run at once as there are cores; ThreadSanitizer
# costs far more CPU and keeps one per core.
jobs=$((2 * cores))
case "$mode" in
  plain)  scripts/build.sh build
          cd build && ctest --output-on-failure -j"$jobs" --timeout 600 ;;
  --asan) scripts/build.sh build-asan -DKV_SANITIZE=address,undefined -DKV_BUILD_BENCH=OFF
          cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            ctest --output-on-failure -j"$jobs" --timeout 900 ;;
  --tsan) scripts/build.sh build-tsan -DKV_SANITIZE=thread -DKV_BUILD_BENCH=OFF
          cd build-tsan
          export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/../scripts/tsan.supp"
          ctest --output-on-failure -j"$cores" --timeout 900 -L 'net|engines|devsim'
          # The download, fleet and replacement windows, the parameter transfers through the
          # simulator, the commission run and the stations' online checks run workers beside
          # the event loop too.
          ctest --output-on-failure -j"$cores" --timeout 900 \
            -R '^(ui_download_windows_test|ui_replace_unit_test|ui_fleet_windows_test|Commission\.|ParamsCommands?\.|RolloutCli\.|LibCommands\.|SimulatorTransfers\.|StationCheckOnline\.|StationSlots\.)' ;;
  *) echo "usage: ./test.sh [--asan|--tsan]" >&2; exit 2 ;;
esac
