#!/usr/bin/env bash
# torvane-mpi with 2 and 4 ranks against fio with as many jobs and
# --group_reporting, over the same files (one per rank or job), in turn round
# by round; the table shows the medians of the aggregate speed (all bytes over
# the span from the first start to the last end) and torvane-mpi's ratio.
#
#   bench/mpi_vs_fio.sh [--dir FOLDER] [--rounds N] [--cli PATH] [--case NAME]...
#
#   --dir     folder for the test files; default /var/tmp/torvane-bench (a tmpfs
#             folder is refused)
#   --rounds  runs of each program per case and rank count (default 5)
#   --cli     torvane-cli beside which torvane-mpi lies (default build/torvane-cli)
#   --case    run only the named cases (see CASES below)
#   --no-rt   normal priority instead of the real-time FIFO policy as root
#
# Needs mpirun, fio and python3 (scripts/install-deps.sh --extra). As root
# mpirun is given --allow-run-as-root.
set -euo pipefail
# shellcheck source=bench/fio-common.sh
source "$(dirname "$0")/fio-common.sh"

Dir=/var/tmp/torvane-bench
read_common_arguments "$@"
Mpi=$(dirname "$Cli")/torvane-mpi
check_setup python3 fio mpirun "$Mpi"
Root=()
[[ $(id -u) == 0 ]] && Root=(--allow-run-as-root)

# name | torvane-mpi arguments | fio arguments | state of every file before each run
# Sizes are per rank, in MiB.
CASES=(
  "seq-write-1M-direct|write --size 128 --buffer 1048576|--rw=write --size=128M --bs=1M --direct=1|fresh"
  "seq-read-1M-direct|read --size 128 --buffer 1048576|--rw=read --size=128M --bs=1M --direct=1|cold"
)
# As bench/io_vs_fio.sh: one request at a time per job, the file created inside
# the measured span, no preallocation and no sync at the end. --thread: fio's
# jobs as threads of one process; as forked processes their unbuffered reads
# ran at a quarter of one job's speed on the machine this was written on.
FioCommon=(--thread --name=bench --ioengine=psync --iodepth=1 --create_on_open=1 --fallocate=none --end_fsync=0
  --fsync_on_close=0 --invalidate=0 --fadvise_hint=0 --scramble_buffers=0 --group_reporting --gtod_reduce=1
  --output-format=json)

# Every rank's file in the state the case starts from.
prepare_all() {
  local Rank
  for ((Rank = 0; Rank < Ranks; Rank++)); do prepare "$State" "$Dir/TorvaneMpi.$Rank.tmp"; done
}

run_torvane_prepared() { prepare_all; run_torvane; }
run_fio_prepared() { prepare_all; run_fio; }

# MiB/s of the aggregate of one torvane-mpi run.
run_torvane() {
  "${Priority[@]}" mpirun "${Root[@]}" --oversubscribe -np "$Ranks" "$Mpi" "${TArgs[@]}" \
    --file "$Dir/TorvaneMpi.%r.tmp" --unit MiB --keep --force --no-history --json |
    python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["bytes"] / d["elapsed_ns"] * 1e9 / 1048576)'
}

# MiB/s of one fio run over the group: its bytes over its runtime (ms).
run_fio() {
  "${Priority[@]}" fio "${FioCommon[@]}" --numjobs="$Ranks" --directory="$Dir" \
    --filename_format='TorvaneMpi.$jobnum.tmp' "${FArgs[@]}" |
    python3 -c '
import json, sys
job = json.load(sys.stdin)["jobs"][0]
side = job["write"] if job["write"]["io_bytes"] else job["read"]
print(side["io_bytes"] / side["runtime"] * 1000 / 1048576)'
}

# The read cases read files that torvane-mpi wrote once.
make_read_files() {
  mpirun "${Root[@]}" --oversubscribe -np "$Ranks" "$Mpi" write --file "$Dir/TorvaneMpi.%r.tmp" --size 128 \
    --buffer 1048576 --keep --force --no-history >/dev/null
}

describe_machine
printf '%-22s %5s %10s %10s %7s  %s\n' case ranks torvane fio ratio "goal >= 0.95"
for Ranks in 2 4; do
  for Line in "${CASES[@]}"; do
    IFS='|' read -r Name TorvaneArgs FioArgs State <<<"$Line"
    selected "$Name" || continue
    read -ra TArgs <<<"$TorvaneArgs"
    read -ra FArgs <<<"$FioArgs"
    [[ $State == cold ]] && make_read_files
    # alternate prepares one file (here none, a state it does not know);
    # each program prepares every rank's file itself.
    alternate each "$Dir" run_torvane_prepared run_fio_prepared
    awk -v n="$Name" -v r="$Ranks" -v t="$(median "${Samples0[@]}")" -v f="$(median "${Samples1[@]}")" \
      'BEGIN {printf "%-22s %5d %10.1f %10.1f %7.3f  %s\n", n, r, t, f, t / f, (t / f >= 0.95) ? "met" : "MISSED"}'
  done
done
rm -f "$Dir"/TorvaneMpi.*.tmp
