#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a blank in its name) and checks
# that everything is in place and that the installed programs find their data
# and answer a terminal; a staged install (DESTDIR) must name the final prefix.
# Usage: check_install.sh BUILD_DIR
set -uo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}
expect_file() { [ -f "$2/$1" ] || fail "missing: $1"; }
# The value of Key in a desktop entry, backslash escapes left as they are.
entry_value() { sed -n "s/^$2=//p" "$1"; }
gui=false
[ -f "$build/torvane" ] && gui=true

# Installs into PREFIX below STAGE ("" for none) and checks the desktop entry
# names PREFIX/bin/torvane; prints where the files landed.
install_to() {
  local stage=$1 prefix=$2 files=$2
  [ -n "$stage" ] && files=$stage$prefix
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null || {
    fail "cmake --install to $prefix (DESTDIR '$stage') failed"
    return
  }
  if $gui; then
    local entry="$files/share/applications/Torvane.desktop"
    [ "$(entry_value "$entry" TryExec)" = "$prefix/bin/torvane" ] ||
      fail "TryExec is not $prefix/bin/torvane: $(entry_value "$entry" TryExec)"
    [ "$(entry_value "$entry" Exec)" = "\"$prefix/bin/torvane\"" ] ||
      fail "Exec does not start $prefix/bin/torvane: $(entry_value "$entry" Exec)"
  fi
}

prefix="$root/my prefix"
install_to "" "$prefix"
install_to "$root/stage" /opt/torvane

[ -x "$prefix/bin/torvane-cli" ] || fail "missing: bin/torvane-cli"
expect_file share/torvane/Languages/German.csv "$prefix"
expect_file share/torvane/Graphics/Images/Read.png "$prefix"
[ -e "$prefix/share/torvane/Graphics/Images/src" ] && fail "the pictures' sources were installed"
for size in 16 22 24 32 48 64 128 256; do expect_file "share/icons/hicolor/${size}x${size}/apps/torvane.png" "$prefix"; done
expect_file share/icons/hicolor/scalable/apps/torvane.svg "$prefix"
pages=(torvane-cli.1)
$gui && pages+=(torvane.1)
if [ -f "$build/torvane-mpi" ]; then
  [ -x "$prefix/bin/torvane-mpi" ] || fail "missing: bin/torvane-mpi"
  pages+=(torvane-mpi.1)
fi
for page in "${pages[@]}"; do
  expect_file "share/man/man1/$page" "$prefix"
  if command -v man >/dev/null; then
    warnings=$(man --warnings -l "$prefix/share/man/man1/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
  fi
done
if $gui; then
  [ -x "$prefix/bin/torvane" ] || fail "missing: bin/torvane"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/Torvane.desktop" || fail "desktop entry not valid"
  fi
  metainfo="$prefix/share/metainfo/example.merrowit.Torvane.metainfo.xml"
  expect_file share/metainfo/example.merrowit.Torvane.metainfo.xml "$prefix"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo not valid: $(appstreamcli validate --no-net "$metainfo")"
  fi
  # Answered in the terminal without a display, before any window or running copy.
  for option in --help --version; do
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/torvane" "$option" 2>"$root/stderr")
    status=$?
    [ $status -eq 0 ] || fail "torvane $option ended with $status: $(cat "$root/stderr")"
    [ -n "$output" ] || fail "torvane $option printed nothing on stdout"
  done
  env -u DISPLAY "$prefix/bin/torvane" --help | grep -q "Minimized" || fail "torvane --help lists no parameters"
  [[ $(env -u DISPLAY "$prefix/bin/torvane" --version) =~ ^torvane\ [0-9]+\.[0-9]+ ]] ||
    fail "torvane --version gives no version"
fi

# The installed program finds the dictionaries in share/torvane, not beside itself.
mkdir -p "$root/tmp" "$root/config"
TMPDIR="$root/tmp" XDG_CONFIG_HOME="$root/config" \
  "$prefix/bin/torvane-cli" memory --dry-run --language German >/dev/null ||
  fail "the installed torvane-cli did not find its German dictionary"

[ "$failures" -eq 0 ] || exit 1
echo "installed and checked in $prefix"
