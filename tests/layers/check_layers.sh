#!/usr/bin/env bash
# Fails when a source file includes from a higher layer, when a drawing-free
# unit includes Qt, or when code outside platform/ calls Linux directly.
# Usage: check_layers.sh [source root]
set -uo pipefail
cd "${1:-$(dirname "$0")/../..}"

# The layers, lowest first; a unit may include only from its own layer and those below.
#   0 platform   1 messages   2 numbers   3 files   4 log and shell
#   5 engine     6 the framework's Qt half   7 the programs
layer_of() {
  case "$1" in
    platform/*) echo 0 ;;
    framework/messages/uMessageLevel.* | framework/messages/uLogger.* | framework/messages/uMsg.* | \
      framework/shell/uDictionary.*) echo 1 ;;
    framework/numbers/*) echo 2 ;;
    framework/files/*) echo 3 ;;
    framework/sound/uWave.*) echo 4 ;;
    framework/controls/uOptions.*) echo 4 ;;
    framework/messages/uMsgDlg.* | framework/shell/uCommon.* | framework/shell/uFileDialogs.* | \
      framework/shell/uTranslateForm.* | framework/shell/uMultiIns.* | framework/shell/uSplash.* | \
      framework/shell/uMenus.* | \
      framework/controls/* | framework/sound/*) echo 6 ;;
    framework/messages/* | framework/shell/*) echo 4 ;;
    app/uProcess.* | app/uBenchmark.* | app/uTestFiles.* | app/uMemoryFill.* | app/uResultJson.* | app/uSuite.* | app/uReadBack.* | app/uQueuedTransfer.*) echo 5 ;;
    app/uSelfChecks.* | app/uResultText.* | app/uTextTable.*) echo 5 ;;
    app/*) echo 7 ;;
    *) echo 9 ;;
  esac
}

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

linux_headers='unistd\.h|signal\.h|csignal|fcntl\.h|sys/|linux/|pthread\.h|dirent\.h|pwd\.h|grp\.h|mntent\.h|iconv\.h|langinfo\.h|dlfcn\.h|poll\.h|termios\.h|syslog\.h|spawn\.h'

while IFS= read -r file; do
  own=$(layer_of "$file")
  while IFS= read -r included; do
    [ -z "$included" ] && continue
    theirs=$(layer_of "$included")
    if [ "$theirs" -gt "$own" ]; then
      fail "$file (layer $own) includes $included (layer $theirs)"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  if [ "$own" -le 5 ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    fail "$file is drawing-free but includes Qt"
  fi
  if [ "$own" -ne 0 ]; then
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
echo "layers: every include goes down"
