#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with warnings as errors, and runs every test;
# then builds the drawing-free layers, torvane-cli and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, with Qt hidden from CMake, and runs those too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANE_WERROR=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

# The sanitizer build is also the build without Qt: with Qt's CMake folders hidden any
# find_package of Qt fails, so torvane-cli and the drawing-free layers must build as on a
# server that has no Qt package at all. torvane-mpi is left out: OpenMPI's own start-up
# allocations (MPI_Init to MPI_Finalize) are reported as leaks that no suppression reaches.
shopt -s nullglob
qt_config_dirs=(/usr/lib/*/cmake/Qt6* /usr/lib/cmake/Qt6*)
hidden_qt=$(IFS=';'; echo "${qt_config_dirs[*]}")
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTORVANE_WERROR=ON -DTORVANE_SANITIZE=ON \
  -DTORVANE_GUI=OFF -DTORVANE_BENCH=OFF -DTORVANE_MPI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON "-DCMAKE_IGNORE_PATH=$hidden_qt" -U 'Qt6*' \
  --no-warn-unused-cli
cmake --build build-sanitize --parallel "$jobs"
if ldd build-sanitize/torvane-cli | grep -i qt; then
  echo "torvane-cli must not need Qt" >&2
  exit 1
fi
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
