#!/usr/bin/env bash
# The desktop window against torvane-cli on the same test: the window must add
# nothing to the per-block path. Both write (or read) the same file with the
# same settings, alternately, round by round; the table shows medians and the
# ratio window / cli (goal: at least 0.98).
#
#   bench/window_vs_cli.sh [--build DIR] [--dir FOLDER] [--rounds N] [--size GIB] [--buffer BYTES] [--buffered] [--cached-read] [--same]
#
#   --build    build folder with torvane-window-bench and torvane-cli (default build)
#   --dir      folder for the test file (default /var/tmp/torvane-bench; keep it on a disk)
#   --rounds   runs of each program (default 7)
#   --size     GiB to write (default 1)
#   --buffer   block size in bytes (default 1048576)
#   --buffered through the system's file cache (default: unbuffered)
#   --cached-read  read a file that lies in the cache, through the cache: no
#              disk in the span, so the window's own cost shows undiluted
#   --same     both sides run torvane-cli: the spread two runs of one program
#              show on this machine, against which a gap of the window is judged
#
# The window runs as torvane-window-bench, the desktop program with the
# TORVANE_AUTORUN hook (bench/uAutoRun.h), on Qt's offscreen platform unless
# QT_QPA_PLATFORM says otherwise (an Xvfb display works too); it clicks I/O
# Write, prints the panel's lines and closes.
set -euo pipefail

Build=build
Dir=/var/tmp/torvane-bench
Rounds=7
Size=1
Buffer=1048576
Buffered=
Same=
Test=Write
while (($#)); do
  case $1 in
    --build) Build=$2; shift 2 ;;
    --dir) Dir=$2; shift 2 ;;
    --rounds) Rounds=$2; shift 2 ;;
    --size) Size=$2; shift 2 ;;
    --buffer) Buffer=$2; shift 2 ;;
    --buffered) Buffered=1; shift ;;
    --cached-read) Test=Read; Buffered=1; shift ;;
    --same) Same=1; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
for Program in "$Build/bench/torvane-window-bench" "$Build/torvane-cli"; do
  [[ -x $Program ]] || { echo "missing: $Program (build the targets torvane-window-bench and torvane-cli)" >&2; exit 2; }
done

mkdir -p "$Dir"
File=$Dir/Test.tmp
Scratch=$(mktemp -d)
trap 'rm -rf "$Scratch"; rm -f "$File"' EXIT
# Settings, log and the runtime folder of the window stay out of the user's home.
export XDG_CONFIG_HOME=$Scratch XDG_RUNTIME_DIR=$Scratch
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Plain digits in the lines, whatever the user's locale.
export LC_ALL=C

# Bytes per second from the "Speed:" line of the four result lines.
speed() { sed -n 's/^Speed: >\{0,1\}\([0-9,.]*\) B\/s.*/\1/p' | tr -d ',.'; }

run_window() {
  if [[ -n $Same ]]; then run_cli "$Scratch/window-lines"; return; fi
  local Toggle=
  [[ -n $Buffered ]] && Toggle=";Buffer"
  TORVANE_AUTORUN="$Test;$File;$Size;GiB;$Buffer$Toggle" "$Build/bench/torvane-window-bench" 2>/dev/null |
    tee -a "$Scratch/window-lines" | speed
}

run_cli() {
  local Lines=${1:-$Scratch/cli-lines}
  local Args=("${Test,,}" --file "$File" --size "$Size" --unit GiB --buffer "$Buffer")
  [[ -n $Buffered ]] && Args+=(--buffered)
  "$Build/torvane-cli" "${Args[@]}" --no-history --details | tee -a "$Lines" | speed
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: >"$Scratch/window"
: >"$Scratch/window-lines"
: >"$Scratch/cli"
: >"$Scratch/cli-lines"
# Before each run: no file for a write (each program deletes the file it
# wrote when it ends), the file whole in the cache for a read.
prepare() {
  if [[ $Test == Write ]]; then rm -f "$File"; else cat "$File" >/dev/null; fi
}
if [[ $Test == Read ]]; then
  "$Build/torvane-cli" write --file "$File" --size "$Size" --unit GiB --buffer 1048576 --keep --force --no-history >/dev/null
fi
for Round in $(seq "$Rounds"); do
  if ((Round % 2)); then
    prepare; run_window >>"$Scratch/window"; prepare; run_cli >>"$Scratch/cli"
  else
    prepare; run_cli >>"$Scratch/cli"; prepare; run_window >>"$Scratch/window"
  fi
  printf 'round %d: window %s B/s, cli %s B/s\n' "$Round" "$(tail -1 "$Scratch/window")" "$(tail -1 "$Scratch/cli")" >&2
done

Window=$(median <"$Scratch/window")
Cli=$(median <"$Scratch/cli")
Mode=$([[ -n $Buffered ]] && echo buffered || echo unbuffered)
printf '%s GiB %s, %s-byte blocks, %s, %s rounds (medians)\n' "$Size" "${Test,,}" "$Buffer" "$Mode" "$Rounds"
# The ratio of each round's pair as well: a drift of the disk or of the host's
# load between rounds then cancels out.
PairRatio=$(paste "$Scratch/window" "$Scratch/cli" | awk '{ printf "%.6f\n", $1 / $2 }' | sort -n |
  awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
awk -v Window="$Window" -v Cli="$Cli" -v PairRatio="$PairRatio" 'BEGIN {
  printf "%-12s %12s\n", "program", "MiB/s"
  printf "%-12s %12.1f\n", "window", Window / 1048576
  printf "%-12s %12.1f\n", "cli", Cli / 1048576
  printf "ratio window / cli: %.3f (median of the rounds'"'"' ratios: %.3f)\n", Window / Cli, PairRatio
}'
# What the window's message loop did between the blocks, per run: the events
# of each progress update (mostly the repaints of the gauge, the live figures and the plot).
if [[ -z $Same ]]; then
  echo "window's progress updates during a run (microseconds; medians over the runs):"
  Updates=$(sed -n 's/^Updates: //p' "$Scratch/window-lines" | tr -d ',')
  column() { awk -v c="$1" '{print $c}' <<<"$Updates" | median; }
  printf 'updates %s, median %s, p99 %s, max %s, all events %s ms\n' "$(column 1)" "$(column 3)" "$(column 5)" \
    "$(column 7)" "$(column 9)"
fi
# Each block's own time, median over the run, from the programs' latency
# lines: it compares the per-block path itself, apart from what a run does
# around the blocks. The medians of the runs' p50s, in nanoseconds.
p50() { sed -n 's/^Latency: .*p50 \([0-9.]*\) \(ns\|µs\|ms\),.*/\1 \2/p' | awk '{ f = $2 == "ns" ? 1 : $2 == "ms" ? 1e6 : 1e3; printf "%.0f\n", $1 * f }' | median; }
printf 'per-block p50 (ns): window %s, cli %s\n' "$(p50 <"$Scratch/window-lines")" "$(p50 <"$Scratch/cli-lines")"
