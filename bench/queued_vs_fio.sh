#!/usr/bin/env bash
# Torvane's queued transfers (io_uring, several requests in flight) against
# fio's io_uring engine on the same file with the same settings. The two
# programs run alternately, the order turning each round, and the table shows
# medians: MiB/s, and the latency percentiles of both (Torvane's from submission
# to completion of each block, fio's completion latency "clat"). A last table
# runs torvane-cli with its latency recording on and off.
#
#   bench/queued_vs_fio.sh [--dir FOLDER] [--rounds N] [--cli PATH] [--case NAME]... [--no-rt]
#
#   --dir     folder for the test files; default /var/tmp/torvane-queued (on the
#             main disk; a tmpfs folder is refused: it measures memory, not a disk)
#   --rounds  runs of each program per case (default 5)
#   --cli     torvane-cli to run (default build/torvane-cli)
#   --case    run only the named cases (see CASES below)
#   --no-rt   run both programs at normal priority; as root they otherwise run
#             under the real-time FIFO policy
#
# Needs fio and python3 (scripts/install-deps.sh installs them).
set -euo pipefail

Dir=/var/tmp/torvane-queued
Rounds=5
Cli=build/torvane-cli
Only=()
Priority=()
[[ $(id -u) == 0 ]] && command -v chrt >/dev/null && Priority=(chrt -f 50)
while (($#)); do
  case $1 in
    --dir) Dir=$2; shift 2 ;;
    --rounds) Rounds=$2; shift 2 ;;
    --cli) Cli=$2; shift 2 ;;
    --case) Only+=("$2"); shift 2 ;;
    --no-rt) Priority=(); shift ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

for Tool in python3 fio "$Cli"; do
  command -v "$Tool" >/dev/null || { echo "missing: $Tool" >&2; exit 2; }
done
mkdir -p "$Dir"
if [[ $(stat -f -c %T "$Dir") == tmpfs ]]; then
  echo "$Dir is on tmpfs; give --dir a folder on a disk" >&2
  exit 2
fi
ReadFile=$Dir/TorvaneRead.tmp
WriteFile=$Dir/TorvaneWrite.tmp
MiB=1048576

# name | torvane-cli arguments | fio arguments | state before each run
# Sizes in MiB; the sequential cases move 1 GiB, because fio reports its time
# in whole milliseconds. Torvane's --random --direct picks whole blocks,
# uniformly and afresh for every block: fio's default block alignment with
# --norandommap does the same.
CASES=(
  "rand-read-4K-qd32|read --size 256 --buffer 4096 --random --direct --queue-depth 32|--rw=randread --size=256M --bs=4k --iodepth=32 --norandommap=1 --randrepeat=0|cold"
  "seq-read-1M-qd8|read --size 1024 --buffer 1048576 --queue-depth 8|--rw=read --size=1G --bs=1M --iodepth=8|cold"
  "seq-write-1M-qd8|write --size 1024 --buffer 1048576 --queue-depth 8|--rw=write --size=1G --bs=1M --iodepth=8|fresh"
)

# What every fio run shares, so that fio's measured span and requests match Torvane's:
# - io_uring with registered buffers and file, one job: Torvane's queued jobs
#   register their buffers and the file with their ring as well.
# - --direct=1: every case bypasses the cache, as Torvane's unbuffered ones.
# - --create_on_open=1, --fallocate=none, --end_fsync=0, --fsync_on_close=0:
#   a write creates its file inside the measured span and neither
#   preallocates nor syncs, as Torvane's.
# - --invalidate=0: this script sets the cache state for both programs alike.
# - --scramble_buffers=0: no work on the buffer before each write.
# The latency clock stays on (no --gtod_reduce), since its percentiles are compared.
FioCommon=(--name=bench --ioengine=io_uring --fixedbufs=1 --registerfiles=1 --numjobs=1 --direct=1
  --create_on_open=1 --fallocate=none --end_fsync=0 --fsync_on_close=0 --invalidate=0 --fadvise_hint=0
  --scramble_buffers=0 --output-format=json)

prepare() {
  local State=$1 File=$2
  sync
  case $State in
    fresh) rm -f "$File"; sync ;;
    cold) dd if="$File" iflag=nocache count=0 status=none ;;
  esac
}

# "MiB/s p50 p90 p99" (latencies in microseconds) of one torvane-cli run.
run_torvane() {
  local File=$1; shift
  "${Priority[@]}" "$Cli" "$@" --file "$File" --unit MiB --keep --force --no-history --json |
    python3 -c '
import json, sys
d = json.load(sys.stdin)
if d["outcome"] != "done" or d["queue_depth"] < 2: sys.exit("torvane-cli: %s, queue depth %d" % (d["error"], d["queue_depth"]))
l = d["latency"] or {}
print(d["bytes"] / d["elapsed_ns"] * 1e9 / 1048576, *(l.get(k, 0) / 1000 for k in ("p50_ns", "p90_ns", "p99_ns")))'
}

# The same four figures of one fio run: bytes over fio's runtime (ms), clat percentiles.
run_fio() {
  local File=$1; shift
  "${Priority[@]}" fio "${FioCommon[@]}" --filename="$File" "$@" |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["write"] if job["write"]["io_bytes"] else job["read"]
p = side["clat_ns"]["percentile"]
print(side["io_bytes"] / side["runtime"] * 1000 / 1048576, *(p[k] / 1000 for k in ("50.000000", "90.000000", "99.000000")))'
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The median of column Column (1-based) of the sample lines.
column_median() {
  local Column=$1; shift
  # shellcheck disable=SC2046 # one number per word
  median $(printf '%s\n' "$@" | awk -v c="$Column" '{print $c}')
}

selected() {
  ((${#Only[@]} == 0)) && return 0
  local Name
  for Name in "${Only[@]}"; do [[ $Name == "$1" ]] && return 0; done
  return 1
}

# Runs A and B (two commands as function names with their arguments in the
# arrays ArgsA and ArgsB) alternately, A first in even rounds; samples in SamplesA and SamplesB.
alternate() {
  local A=$1 B=$2 State=$3 File=$4 Round
  SamplesA=() SamplesB=()
  prepare "$State" "$File"; $A "$File" "${ArgsA[@]}" >/dev/null
  prepare "$State" "$File"; $B "$File" "${ArgsB[@]}" >/dev/null
  for ((Round = 0; Round < Rounds; Round++)); do
    if ((Round % 2 == 0)); then
      prepare "$State" "$File"; SamplesA+=("$($A "$File" "${ArgsA[@]}")")
      prepare "$State" "$File"; SamplesB+=("$($B "$File" "${ArgsB[@]}")")
    else
      prepare "$State" "$File"; SamplesB+=("$($B "$File" "${ArgsB[@]}")")
      prepare "$State" "$File"; SamplesA+=("$($A "$File" "${ArgsA[@]}")")
    fi
  done
}

row() {
  local Name=$1
  printf '%-20s %9.1f %9.1f %6.3f   %7.1f %7.1f %7.1f   %7.1f %7.1f %7.1f\n' "$Name" \
    "$(column_median 1 "${SamplesA[@]}")" "$(column_median 1 "${SamplesB[@]}")" \
    "$(awk -v t="$(column_median 1 "${SamplesA[@]}")" -v f="$(column_median 1 "${SamplesB[@]}")" 'BEGIN {print t / f}')" \
    "$(column_median 2 "${SamplesA[@]}")" "$(column_median 3 "${SamplesA[@]}")" "$(column_median 4 "${SamplesA[@]}")" \
    "$(column_median 2 "${SamplesB[@]}")" "$(column_median 3 "${SamplesB[@]}")" "$(column_median 4 "${SamplesB[@]}")"
  echo "  samples A: ${SamplesA[*]}" >&2
  echo "  samples B: ${SamplesB[*]}" >&2
}

# The file every read case reads: 1 GiB written once by Torvane.
if [[ ! -f $ReadFile || $(stat -c %s "$ReadFile") -lt $((1024 * MiB)) ]]; then
  "$Cli" write --file "$ReadFile" --size 1024 --unit MiB --buffer 1048576 --keep --force --no-history >/dev/null
fi

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -r), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "files in $Dir ($(df --output=source "$Dir" | tail -1)), $Rounds rounds${Priority[*]:+, real-time priority}"
echo "A = torvane-cli, B = fio; MiB/s, then p50 p90 p99 latency in microseconds"
printf '%-20s %9s %9s %6s   %23s   %23s\n' case "A MiB/s" "B MiB/s" "A/B" "A p50/p90/p99" "B p50/p90/p99"
LatencyCase=
for Line in "${CASES[@]}"; do
  IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$Line"
  selected "$Name" || continue
  read -ra ArgsA <<<"$TorvaneArgs"
  read -ra ArgsB <<<"$FioArgs"
  File=$WriteFile
  [[ $TorvaneArgs == read* ]] && File=$ReadFile
  alternate run_torvane run_fio "$State" "$File"
  row "$Name"
  [[ -z $LatencyCase ]] && LatencyCase=$Line
done

# What recording every block's latency costs: the first case, torvane-cli
# with the recording (A) and with --no-latency (B).
if [[ -n $LatencyCase ]]; then
  IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$LatencyCase"
  read -ra ArgsA <<<"$TorvaneArgs"
  ArgsB=("${ArgsA[@]}" --no-latency)
  File=$WriteFile
  [[ $TorvaneArgs == read* ]] && File=$ReadFile
  echo "A = torvane-cli recording latency, B = torvane-cli --no-latency"
  alternate run_torvane run_torvane "$State" "$File"
  row "$Name"
fi
rm -f "$WriteFile"
