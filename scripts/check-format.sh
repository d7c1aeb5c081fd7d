#!/usr/bin/env bash
# Fails when a C++ source drifts from .clang-format; with --fix, formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/torvane-format.$$; then
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/torvane-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/torvane-format.$$
  echo "Run scripts/check-format.sh --fix (clang-format 14) to format them."
  exit 1
fi
rm -f /tmp/torvane-format.$$
echo "format: every source follows .clang-format"
