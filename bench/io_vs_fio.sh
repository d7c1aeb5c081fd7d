#!/usr/bin/env bash
# Torvane's file tests against fio on the same file with the same settings.
# Torvane and fio (once with its per-request clock, once without) run in turn,
# case by case and round by round, so that a drift of the disk or the host
# hits all alike; the table shows medians and Torvane's ratio to each fio.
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
#   --no-rt   run the programs at normal priority; as root they otherwise run
#             under the real-time FIFO policy, so that other work on the
#             machine (builds, tests) interrupts none in its measured span
#
# Needs fio and python3 (scripts/install-deps.sh installs them). Run as root for
# the huge mode (it reserves huge pages for the run and restores the count).
set -euo pipefail
# shellcheck source=bench/fio-common.sh
source "$(dirname "$0")/fio-common.sh"

Dir=/var/tmp/torvane-bench
Mode=both
while (($#)); do
  if common_option "$@"; then shift "$Taken"; continue; fi
  case $1 in
    --mode) Mode=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
Tools=(python3 "$Cli")
[[ $Mode == memory ]] || Tools+=(fio)
check_setup "${Tools[@]}"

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
# fio runs twice in every round: with its per-request clock on (its default;
# it then times every request, as Torvane times every block) and with
# --gtod_reduce=1, its leanest, which reads no clock per request. Torvane
# always records each block's latency. The goal holds against the lean fio.
FioCommon=(--name=bench --ioengine=psync --iodepth=1 --numjobs=1 --create_on_open=1 --fallocate=none
  --end_fsync=0 --fsync_on_close=0 --invalidate=0 --fadvise_hint=0 --scramble_buffers=0
  --output-format=json)

# MiB/s of one torvane-cli run, from its own nanosecond measurement.
run_torvane() {
  "${Priority[@]}" "$Cli" "${TArgs[@]}" --file "$File" --unit MiB --keep --force --no-history --json |
    python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["bytes"] / d["elapsed_ns"] * 1e9 / 1048576)'
}

# MiB/s of one fio run: bytes over fio's measured runtime (milliseconds).
run_fio() {
  # shellcheck disable=SC2086 # FioMem is one option or none
  "${Priority[@]}" fio "${FioCommon[@]}" $FioMem "$@" --filename="$File" "${FArgs[@]}" |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["write"] if job["write"]["io_bytes"] else job["read"]
print(side["io_bytes"] / side["runtime"] * 1000 / 1048576)'
}
run_fio_clock() { run_fio; }
run_fio_lean() { run_fio --gtod_reduce=1; }

run_mode() {
  local Goal=$1 Line Name TorvaneArgs FioArgs State
  printf '%-24s %10s %10s %7s %10s %7s  %s\n' case "torvane" "fio clock" ratio "fio lean" ratio "goal >= $Goal"
  for Line in "${CASES[@]}"; do
    IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$Line"
    selected "$Name" || continue
    read -ra TArgs <<<"$TorvaneArgs"
    read -ra FArgs <<<"$FioArgs"
    File=$WriteFile
    [[ $TorvaneArgs == read* ]] && File=$ReadFile
    alternate "$State" "$File" run_torvane run_fio_clock run_fio_lean
    awk -v n="$Name" -v t="$(median "${Samples0[@]}")" -v c="$(median "${Samples1[@]}")" \
      -v l="$(median "${Samples2[@]}")" -v g="$Goal" \
      'BEGIN {printf "%-24s %10.1f %10.1f %7.3f %10.1f %7.3f  %s\n", n, t, c, t / c, l, t / l, (t / l >= g) ? "met" : "MISSED"}'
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

make_read_file
describe_machine
echo "MiB/s, medians; torvane records every block's latency; fio with its clock per request and without (lean)"
if [[ $Mode == default || $Mode == both ]]; then
  echo "fio with its own buffer (malloc):"
  FioMem=
  run_mode 0.98
fi
if [[ $Mode == huge || $Mode == both ]]; then
  reserve_huge_pages
  echo "fio with its buffer in huge pages (--mem=shmhuge):"
  FioMem=--mem=shmhuge
  run_mode 0.98
fi
rm -f "$WriteFile"
