#!/usr/bin/env bash
# Torvane's queued transfers (io_uring, several requests in flight) against
# fio's io_uring engine on the same file with the same settings. The two
# programs run alternately, the order turning each round, and the table shows
# medians: MiB/s, and the latency percentiles of both (Torvane's from submission
# to completion of each block, and fio's over the same span). A last table
# runs torvane-cli with its latency recording on and off.
#
#   bench/queued_vs_fio.sh [--dir FOLDER] [--rounds N] [--cli PATH] [--case NAME]... [--no-rt]
#
#   --dir     folder for the test files; default /var/tmp/torvane-queued (on the
#             main disk; a tmpfs folder is refused: it measures memory, not a disk)
#   --rounds  runs of each program per case (default 5)
#   --cli     torvane-cli to run (default build/torvane-cli)
#   --case    run only the named cases (see CASES below)
#   --no-rt   run the programs at normal priority; as root they otherwise run
#             under the real-time FIFO policy
#
# Needs fio and python3 (scripts/install-deps.sh installs them). Run as root:
# fio's buffers lie in huge pages reserved for the run (the count is restored).
set -euo pipefail
# shellcheck source=bench/fio-common.sh
source "$(dirname "$0")/fio-common.sh"

Dir=/var/tmp/torvane-queued
read_common_arguments "$@"
check_setup python3 fio "$Cli"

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
# - io_uring with registered buffers, one job: Torvane's queued jobs register
#   their buffers with their ring too, but not the file (--registerfiles=0).
# - --mem=shmhuge: the buffers in huge pages, as Torvane's are; in small
#   pages a 1 MiB request is split into 256 pieces, which slows fio down.
# - --direct=1: every case bypasses the cache, as Torvane's unbuffered ones.
# - --create_on_open=1, --fallocate=none, --end_fsync=0, --fsync_on_close=0:
#   a write creates its file inside the measured span and neither
#   preallocates nor syncs, as Torvane's.
# - --invalidate=0: this script sets the cache state for both programs alike.
# - --scramble_buffers=0: no work on the buffer before each write.
# - --lat_percentiles=1: fio's percentiles of the whole latency, from
#   submission to completion, which is what Torvane times; fio's default
#   "clat" leaves out the submission. The clock stays on (no --gtod_reduce).
FioCommon=(--name=bench --ioengine=io_uring --fixedbufs=1 --registerfiles=0 --numjobs=1 --direct=1
  --create_on_open=1 --fallocate=none --end_fsync=0 --fsync_on_close=0 --invalidate=0 --fadvise_hint=0
  --scramble_buffers=0 --lat_percentiles=1 --mem=shmhuge --output-format=json)

# "MiB/s p50 p90 p99 L" of one torvane-cli run: latencies in microseconds, and
# L the mean latency over depth / IOPS. By Little's law a queue kept full has
# L near 1, so L shows whether the latencies agree with the throughput.
run_torvane() {
  "${Priority[@]}" "$Cli" "${TArgs[@]}" "$@" --file "$File" --unit MiB --keep --force --no-history --json |
    python3 -c '
import json, sys
d = json.load(sys.stdin)
if d["outcome"] != "done" or d["queue_depth"] < 2: sys.exit("torvane-cli: %s, queue depth %d" % (d["error"], d["queue_depth"]))
l = d["latency"] or {}
little = l.get("mean_ns", 0) / 1e9 * d["iops"] / (d["queue_depth"] * d["jobs"])
print(d["bytes"] / d["elapsed_ns"] * 1e9 / 1048576, *(l.get(k, 0) / 1000 for k in ("p50_ns", "p90_ns", "p99_ns")), little)'
}
run_torvane_unrecorded() { run_torvane --no-latency; }

# The same five figures of one fio run: bytes over fio's runtime (ms), latency percentiles, L.
run_fio() {
  "${Priority[@]}" fio "${FioCommon[@]}" --filename="$File" "${FArgs[@]}" |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["write"] if job["write"]["io_bytes"] else job["read"]
p = side["lat_ns"]["percentile"]
little = side["lat_ns"]["mean"] / 1e9 * side["iops"] / int(job["job options"]["iodepth"])
print(side["io_bytes"] / side["runtime"] * 1000 / 1048576, *(p[k] / 1000 for k in ("50.000000", "90.000000", "99.000000")), little)'
}

# A line of the table from the samples of programs A (Samples0) and B (Samples1).
row() {
  local Name=$1 A B
  A=$(column_median 1 "${Samples0[@]}")
  B=$(column_median 1 "${Samples1[@]}")
  printf '%-20s %9.1f %9.1f %6.3f   %7.1f %7.1f %7.1f %5.2f   %7.1f %7.1f %7.1f %5.2f\n' "$Name" "$A" "$B" \
    "$(awk -v a="$A" -v b="$B" 'BEGIN {print a / b}')" \
    "$(column_median 2 "${Samples0[@]}")" "$(column_median 3 "${Samples0[@]}")" "$(column_median 4 "${Samples0[@]}")" \
    "$(column_median 5 "${Samples0[@]}")" \
    "$(column_median 2 "${Samples1[@]}")" "$(column_median 3 "${Samples1[@]}")" "$(column_median 4 "${Samples1[@]}")" \
    "$(column_median 5 "${Samples1[@]}")"
}

# Sets TArgs, FArgs, State and File for the case line.
take_case() {
  IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$1"
  read -ra TArgs <<<"$TorvaneArgs"
  read -ra FArgs <<<"$FioArgs"
  File=$WriteFile
  if [[ $TorvaneArgs == read* ]]; then File=$ReadFile; fi
}

make_read_file
reserve_huge_pages
describe_machine
echo "A = torvane-cli, B = fio; MiB/s, then p50 p90 p99 latency (submission to completion) in microseconds"
echo "and L = mean latency / (depth / IOPS), near 1 when latencies and throughput agree"
printf '%-20s %9s %9s %6s   %29s   %29s\n' case "A MiB/s" "B MiB/s" "A/B" "A p50/p90/p99 L" "B p50/p90/p99 L"
LatencyCase=
for Line in "${CASES[@]}"; do
  take_case "$Line"
  selected "$Name" || continue
  alternate "$State" "$File" run_torvane run_fio
  row "$Name"
  [[ -z $LatencyCase ]] && LatencyCase=$Line
done

# What recording every block's latency costs: the first case, torvane-cli
# with the recording (A) and with --no-latency (B).
if [[ -n $LatencyCase ]]; then
  take_case "$LatencyCase"
  echo "A = torvane-cli recording latency, B = torvane-cli --no-latency"
  alternate "$State" "$File" run_torvane run_torvane_unrecorded
  row "$Name"
fi
rm -f "$WriteFile"
