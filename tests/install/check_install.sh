#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a blank in its name) and checks
# that everything is in place and that the installed torvane-cli finds its data.
# Usage: check_install.sh BUILD_DIR
set -uo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="$root/my prefix"
failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}
expect_file() { [ -f "$prefix/$1" ] || fail "missing: $1"; }

cmake --install "$build" --prefix "$prefix" >/dev/null || {
  echo "cmake --install failed"
  exit 1
}

[ -x "$prefix/bin/torvane-cli" ] || fail "missing: bin/torvane-cli"
expect_file share/torvane/Languages/German.csv
expect_file share/torvane/Graphics/Images/Read.png
[ -e "$prefix/share/torvane/Graphics/Images/src" ] && fail "the pictures' sources were installed"
for size in 16 22 24 32 48 64 128 256; do expect_file "share/icons/hicolor/${size}x${size}/apps/torvane.png"; done
expect_file share/icons/hicolor/scalable/apps/torvane.svg
expect_file share/man/man1/torvane-cli.1
if command -v man >/dev/null; then
  warnings=$(man --warnings -l "$prefix/share/man/man1/torvane-cli.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page: $warnings"
fi
if [ -f "$build/torvane" ]; then
  [ -x "$prefix/bin/torvane" ] || fail "missing: bin/torvane"
  expect_file share/applications/Torvane.desktop
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/Torvane.desktop" || fail "desktop entry not valid"
  fi
fi

# The installed program finds the dictionaries in share/torvane, not beside itself.
mkdir -p "$root/tmp" "$root/config"
TMPDIR="$root/tmp" XDG_CONFIG_HOME="$root/config" \
  "$prefix/bin/torvane-cli" memory --dry-run --language German >/dev/null ||
  fail "the installed torvane-cli did not find its German dictionary"

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked in $prefix"
