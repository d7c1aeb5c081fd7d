#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything once with warnings as errors,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test in that build. While the
# tests run, torvane-cli is built again, optimised as users get it and with Qt hidden from CMake,
# as on a server that has no Qt package at all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTORVANE_WERROR=ON -DTORVANE_SANITIZE=ON
cmake --build build-test --parallel "$jobs"

shopt -s nullglob
qt_config_dirs=(/usr/lib/*/cmake/Qt6* /usr/lib/cmake/Qt6*)
hidden_qt=$(IFS=';'; echo "${qt_config_dirs[*]}")
build_without_qt() {
  cmake -S . -B build-noqt -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON -DTORVANE_GUI=OFF \
    -DTORVANE_TESTS=OFF -DTORVANE_BENCH=OFF -DTORVANE_MPI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
    "-DCMAKE_IGNORE_PATH=$hidden_qt" -U 'Qt6*' --no-warn-unused-cli
  cmake --build build-noqt --parallel "$jobs" --target torvane-cli
}
mkdir -p build-noqt
build_without_qt > build-noqt/build.log 2>&1 &
without_qt=$!

# Most tests wait on child processes, files and timers rather than on the processor, so twice
# as many run at once as there are cores. A failed test runs up to three times more: LeakSanitizer sometimes
# stops with "fatal error" when it cannot suspend an io_uring worker thread at the program's exit.
tests_status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-test --output-on-failure --parallel $((jobs * 2)) --repeat until-pass:4 || tests_status=$?

if ! wait "$without_qt"; then
  cat build-noqt/build.log
  echo "torvane-cli does not build without Qt" >&2
  exit 1
fi
for program in build-noqt/torvane-cli build-test/torvane-cli; do
  if ldd "$program" | grep -i qt; then
    echo "$program must not need Qt" >&2
    exit 1
  fi
done
exit "$tests_status"
