#!/usr/bin/env bash
# Fails when a source file includes from a library its library does not use,
# when a unit is in no library, when a drawing-free unit includes Qt, when a
# unit outside an mpi library includes MPI, or when
# code outside platform/ calls Linux directly. The libraries, their units and
# what each uses come from the layer map that CMake writes (cmake/TorvaneLayers.cmake).
# Usage: check_layers.sh SOURCE_ROOT LAYER_MAP (the test LayerRules passes both)
set -uo pipefail
cd "$1"
map=$2

# Per library: its kind (linux, plain, qt) and every library it may include
# from, itself and what it uses, directly or through others.
declare -A kind_of uses_of library_of allowed
while IFS=$'\t' read -r library kind uses units; do
  [ -z "$library" ] && continue
  kind_of[$library]=$kind
  uses_of[$library]=${uses//[-,]/ }
  for unit in $units; do library_of[$unit]=$library; done
done <"$map"
reach() {
  local library
  for library in ${uses_of[$1]}; do
    case " ${allowed[$2]} " in *" $library "*) continue ;; esac
    allowed[$2]+=" $library"
    reach "$library" "$2"
  done
}
for library in "${!kind_of[@]}"; do
  allowed[$library]=" $library"
  reach "$library" "$library"
done

# The programs' main files use every library.
library_of_file() {
  local unit=${1%.*}
  case "$1" in
    app/Torvane.cpp | app/TorvaneCli.cpp | app/TorvaneMpi.cpp) echo program ;;
    *) echo "${library_of[$unit]:-}" ;;
  esac
}

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

linux_headers='unistd\.h|signal\.h|csignal|fcntl\.h|sys/|linux/|pthread\.h|dirent\.h|pwd\.h|grp\.h|mntent\.h|iconv\.h|langinfo\.h|dlfcn\.h|poll\.h|termios\.h|syslog\.h|spawn\.h'

while IFS= read -r file; do
  own=$(library_of_file "$file")
  if [ -z "$own" ]; then
    fail "$file belongs to no library of the layer map (cmake/TorvaneLayers.cmake)"
    continue
  fi
  while IFS= read -r included; do
    [ -z "$included" ] && continue
    case "$included" in platform/* | framework/* | app/*) ;; *) continue ;; esac
    [ "$own" = program ] && continue
    theirs=$(library_of_file "$included")
    case " ${allowed[$own]} " in
      *" $theirs "*) ;;
      *) fail "$file ($own) includes $included (${theirs:-in no library}), which $own does not use" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  if [ "$own" != program ] && [ "${kind_of[$own]}" != qt ] &&
    grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    fail "$file is drawing-free but includes Qt"
  fi
  if [ "$file" != app/TorvaneMpi.cpp ] && [ "${kind_of[$own]:-}" != mpi ] &&
    grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<mpi\.h>' "$file"; then
    fail "$file includes mpi.h, which only torvane-mpi's units may"
  fi
  if [ "$own" = program ] || [ "${kind_of[$own]}" != linux ]; then
    grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($linux_headers)" "$file" |
      while IFS= read -r line; do echo "$file:$line: a Linux header outside platform/"; done | grep . &&
      failures=$((failures + 1))
    grep -nE '(^|[^_[:alnum:]:])(std::)?(getenv|isatty|signal|sigaction)[[:space:]]*\(' "$file" |
      while IFS= read -r line; do echo "$file:$line: a system call outside platform/"; done | grep . &&
      failures=$((failures + 1))
  fi
done < <(find platform framework app -name '*.h' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
  echo "$failures layer rule(s) broken; see docs/developing.md for what each layer may include"
  exit 1
fi
echo "layers: every include goes to a library its own uses"
