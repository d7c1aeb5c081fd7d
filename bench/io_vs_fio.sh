#!/usr/bin/env bash
# Torvane's file tests against fio on the same file with the same settings.
# The two programs run alternately, case by case and round by round, so that
# a drift of the disk or the host hits both alike; the table shows medians.
#
#   bench/io_vs_fio.sh [--dir FOLDER] [--rounds N] [--cli PATH] [--mode default|huge|both|memory] [--case NAME]...
#
#   --dir     folder for the test files; default /var/tmp/torvane-bench (on the
#             main disk; a tmpfs folder is refused: it measures memory, not a disk)
#   --rounds  runs of each program per case (default 5)
#   --cli     torvane-cli to run (default build/torvane-cli)
#   --mode    default: fio with its own buffer (malloc, small pages);
#             huge: fio with its buffer in huge pages (--mem=shmhuge), as
#             Torvane's transfer buffer is; both (the default) runs the two;
#             memory: torvane-cli's memory test beside bench/memfill_vs_memset
#             (from bench/ in the build folder of --cli)
#   --case    run only the named cases (see CASES below)
#   --no-rt   run both programs at normal priority; as root they otherwise run
#             under the real-time FIFO policy, so that other work on the
#             machine (builds, tests) interrupts neither in its measured span
#
# Needs fio and python3 (scripts/install-deps.sh installs them). Run as root for
# the huge mode (it reserves huge pages for the run and restores the count).
set -euo pipefail

Dir=/var/tmp/torvane-bench
Rounds=5
Cli=build/torvane-cli
Mode=both
Only=()
Priority=()
[[ $(id -u) == 0 ]] && command -v chrt >/dev/null && Priority=(chrt -f 50)
while (($#)); do
  case $1 in
    --dir) Dir=$2; shift 2 ;;
    --rounds) Rounds=$2; shift 2 ;;
    --cli) Cli=$2; shift 2 ;;
    --mode) Mode=$2; shift 2 ;;
    --case) Only+=("$2"); shift 2 ;;
    --no-rt) Priority=(); shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

for Tool in python3 "$Cli"; do
  command -v "$Tool" >/dev/null || { echo "missing: $Tool" >&2; exit 2; }
done
[[ $Mode == memory ]] || command -v fio >/dev/null || { echo "missing: fio" >&2; exit 2; }
mkdir -p "$Dir"
if [[ $(stat -f -c %T "$Dir") == tmpfs ]]; then
  echo "$Dir is on tmpfs; give --dir a folder on a disk" >&2
  exit 2
fi
ReadFile=$Dir/TorvaneRead.tmp
WriteFile=$Dir/TorvaneWrite.tmp
MiB=1048576

# name | torvane-cli arguments | fio arguments | state before each run
# Sizes are in MiB. Cases with short runs use 1 GiB, because fio reports its
# time in whole milliseconds. Torvane's random positions are uniform at byte
# granularity, drawn afresh for every block: fio's --blockalign=1 with
# --norandommap does the same.
CASES=(
  "seq-write-1M-direct|write --size 256 --buffer 1048576|--rw=write --size=256M --bs=1M --direct=1|fresh"
  "seq-read-1M-direct|read --size 256 --buffer 1048576|--rw=read --size=256M --bs=1M --direct=1|cold"
  "seq-write-32K-direct|write --size 256 --buffer 32768|--rw=write --size=256M --bs=32k --direct=1|fresh"
  "seq-read-32K-direct|read --size 256 --buffer 32768|--rw=read --size=256M --bs=32k --direct=1|cold"
  "seq-read-4K-buffered|read --size 1024 --buffer 4096 --buffered|--rw=read --size=1G --bs=4k --direct=0|cold"
  "rand-read-4K-cached|read --size 1024 --buffer 4096 --random|--rw=randread --size=1G --bs=4k --direct=0 --norandommap=1 --blockalign=1 --randrepeat=0|cached"
  "write-32K-buffered|write --size 1024 --buffer 32768 --buffered|--rw=write --size=1G --bs=32k --direct=0|fresh"
  "write-32K-write-through|write --size 64 --buffer 32768 --buffered --write-through|--rw=write --size=64M --bs=32k --direct=0 --sync=dsync|fresh"
)

# What every fio run shares, chosen so that fio's measured span covers what
# Torvane's covers and nothing more:
# - psync, depth 1, one job: one pread/pwrite at a time, as Torvane's blocks.
# - --create_on_open=1: a write opens (and creates) the file inside the
#   measured span, as Torvane's does; otherwise fio creates it before timing.
# - --fallocate=none, --end_fsync=0, --fsync_on_close=0: Torvane neither
#   preallocates nor syncs at close (its close only stamps the time).
# - --invalidate=0: this script sets the cache state of the file for both
#   programs alike (fio would otherwise drop the cache the cached case needs).
# - --fadvise_hint=0: fio gives no access hint.
# - --scramble_buffers=0: fio would otherwise alter its buffer before every
#   write, work that Torvane's per-block path does not do.
# - --gtod_reduce=1: fio skips its per-I/O latency clock reads, so fio runs at
#   its leanest; its runtime is still measured.
FioCommon=(--name=bench --ioengine=psync --iodepth=1 --numjobs=1 --create_on_open=1 --fallocate=none
  --end_fsync=0 --fsync_on_close=0 --invalidate=0 --fadvise_hint=0 --scramble_buffers=0 --gtod_reduce=1
  --output-format=json)

# The state a run starts from, the same for both programs. Dirty pages of an
# earlier run are written first so that no writeback runs in the background.
prepare() {
  local State=$1 File=$2
  sync
  case $State in
    fresh) rm -f "$File"; sync ;;
    cold) dd if="$File" iflag=nocache count=0 status=none ;;
    cached) cat "$File" >/dev/null ;;
  esac
}

# MiB/s of one torvane-cli run, from its own nanosecond measurement.
run_torvane() {
  local File=$1; shift
  "${Priority[@]}" "$Cli" "$@" --file "$File" --unit MiB --keep --force --no-history --json |
    python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["bytes"] / d["elapsed_ns"] * 1e9 / 1048576)'
}

# MiB/s of one fio run: bytes over fio's measured runtime (milliseconds).
run_fio() {
  local File=$1 FioMem=$2; shift 2
  # shellcheck disable=SC2086 # FioMem is one option or none
  "${Priority[@]}" fio "${FioCommon[@]}" $FioMem --filename="$File" "$@" |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["write"] if job["write"]["io_bytes"] else job["read"]
print(side["io_bytes"] / side["runtime"] * 1000 / 1048576)'
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

selected() {
  ((${#Only[@]} == 0)) && return 0
  local Name
  for Name in "${Only[@]}"; do [[ $Name == "$1" ]] && return 0; done
  return 1
}

# Huge pages for fio's shmhuge buffer: its largest block size fits in a few.
HugePagesBefore=
reserve_huge_pages() {
  [[ $(id -u) == 0 ]] || { echo "huge mode: not root, using the huge pages already reserved" >&2; return; }
  HugePagesBefore=$(cat /proc/sys/vm/nr_hugepages)
  echo $((HugePagesBefore + 8)) >/proc/sys/vm/nr_hugepages
  trap 'echo "$HugePagesBefore" >/proc/sys/vm/nr_hugepages' EXIT
}

run_mode() {
  local FioMem=$1 Goal=$2 Line Name TorvaneArgs FioArgs State File
  printf '%-24s %12s %12s %8s  %s\n' case "torvane MiB/s" "fio MiB/s" ratio "goal >= $Goal"
  for Line in "${CASES[@]}"; do
    IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$Line"
    selected "$Name" || continue
    local -a TArgs FArgs
    read -ra TArgs <<<"$TorvaneArgs"
    read -ra FArgs <<<"$FioArgs"
    File=$WriteFile
    [[ $TorvaneArgs == read* ]] && File=$ReadFile
    local -a T=() F=()
    local Round
    # One untimed run of each first: the first reads of a file after a while
    # come from the host's disk rather than its cache, and would fall on
    # whichever program happened to go first.
    prepare "$State" "$File"; run_torvane "$File" "${TArgs[@]}" >/dev/null
    prepare "$State" "$File"; run_fio "$File" "$FioMem" "${FArgs[@]}" >/dev/null
    for ((Round = 0; Round < Rounds; Round++)); do
      # Alternate which program goes first, so neither always follows the other.
      if ((Round % 2 == 0)); then
        prepare "$State" "$File"; T+=("$(run_torvane "$File" "${TArgs[@]}")")
        prepare "$State" "$File"; F+=("$(run_fio "$File" "$FioMem" "${FArgs[@]}")")
      else
        prepare "$State" "$File"; F+=("$(run_fio "$File" "$FioMem" "${FArgs[@]}")")
        prepare "$State" "$File"; T+=("$(run_torvane "$File" "${TArgs[@]}")")
      fi
    done
    local TM FM
    TM=$(median "${T[@]}")
    FM=$(median "${F[@]}")
    awk -v n="$Name" -v t="$TM" -v f="$FM" -v g="$Goal" \
      'BEGIN {r = t / f; printf "%-24s %12.1f %12.1f %8.3f  %s\n", n, t, f, r, (r >= g) ? "met" : "MISSED"}'
    echo "  samples torvane: ${T[*]}" >&2
    echo "  samples fio:     ${F[*]}" >&2
  done
}

# torvane-cli's memory test fills one buffer of each size again and again,
# 8 GiB in all; the fill program gives memset and streaming stores beside it.
run_memory() {
  local Buffer Round
  echo "torvane-cli memory, 8 GiB per run:"
  printf '%-12s %12s\n' buffer "GB/s"
  for Buffer in 262144 4194304 268435456 1073741824; do
    local -a T=()
    for ((Round = 0; Round < Rounds; Round++)); do
      T+=("$("${Priority[@]}" "$Cli" memory --size 8 --unit GiB --buffer "$Buffer" --no-history --json |
        python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["bytes"] / d["elapsed_ns"])')")
    done
    printf '%-12s %12.2f\n' "$((Buffer / 1024)) KiB" "$(median "${T[@]}")"
  done
  local Fill
  Fill=$(dirname "$Cli")/bench/memfill_vs_memset
  if [[ -x $Fill ]]; then "${Priority[@]}" "$Fill" "$Rounds" || true; fi
}

if [[ $Mode == memory ]]; then
  run_memory
  exit 0
fi

# The file every read case reads: 1 GiB written once by Torvane.
if [[ ! -f $ReadFile || $(stat -c %s "$ReadFile") -lt $((1024 * MiB)) ]]; then
  "$Cli" write --file "$ReadFile" --size 1024 --unit MiB --buffer 1048576 --keep --force --no-history >/dev/null
fi

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -r), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "files in $Dir ($(df --output=source "$Dir" | tail -1)), $Rounds rounds${Priority[*]:+, real-time priority}"
if [[ $Mode == default || $Mode == both ]]; then
  echo "fio with its own buffer (malloc):"
  run_mode "" 0.98
fi
if [[ $Mode == huge || $Mode == both ]]; then
  reserve_huge_pages
  echo "fio with its buffer in huge pages (--mem=shmhuge):"
  run_mode "--mem=shmhuge" 0.95
fi
rm -f "$WriteFile"
