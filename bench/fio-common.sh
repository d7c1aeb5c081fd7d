# What the scripts that compare torvane-cli with fio share: their common
# options, the checks before a run, the file's state before each run, the
# alternation of the programs and the medians. Sourced, not run.

Rounds=5
Cli=build/torvane-cli
Only=()
Priority=()
[[ $(id -u) == 0 ]] && command -v chrt >/dev/null && Priority=(chrt -f 50)
MiB=1048576

# Takes one of the common options from the front of the arguments: sets
# Taken to the number of words it used; false for any other argument.
common_option() {
  case $1 in
    --dir) Dir=$2; Taken=2 ;;
    --rounds) Rounds=$2; Taken=2 ;;
    --cli) Cli=$2; Taken=2 ;;
    --case) Only+=("$2"); Taken=2 ;;
    --no-rt) Priority=(); Taken=1 ;;
    *) return 1 ;;
  esac
}

# Reads a command line of common options only; --help prints the script's
# opening comment.
read_common_arguments() {
  while (($#)); do
    if common_option "$@"; then shift "$Taken"; continue; fi
    case $1 in
      -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
      *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
  done
}

# Stops unless the named tools are there and Dir lies on a disk; sets
# ReadFile and WriteFile in Dir.
check_setup() {
  local Tool
  for Tool in "$@"; do
    command -v "$Tool" >/dev/null || { echo "missing: $Tool" >&2; exit 2; }
  done
  mkdir -p "$Dir"
  if [[ $(stat -f -c %T "$Dir") == tmpfs ]]; then
    echo "$Dir is on tmpfs; give --dir a folder on a disk" >&2
    exit 2
  fi
  ReadFile=$Dir/TorvaneRead.tmp
  WriteFile=$Dir/TorvaneWrite.tmp
}

# The file every read case reads: 1 GiB written once by Torvane.
make_read_file() {
  if [[ ! -f $ReadFile || $(stat -c %s "$ReadFile") -lt $((1024 * MiB)) ]]; then
    "$Cli" write --file "$ReadFile" --size 1024 --unit MiB --buffer 1048576 --keep --force --no-history >/dev/null
  fi
}

# Huge pages for fio's shmhuge buffer: its largest block size fits in a few.
HugePagesBefore=
reserve_huge_pages() {
  [[ $(id -u) == 0 ]] || { echo "huge pages: not root, using the huge pages already reserved" >&2; return; }
  HugePagesBefore=$(cat /proc/sys/vm/nr_hugepages)
  echo $((HugePagesBefore + 8)) >/proc/sys/vm/nr_hugepages
  trap 'echo "$HugePagesBefore" >/proc/sys/vm/nr_hugepages' EXIT
}

# The first line of every table: when, where and how it was measured.
describe_machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -r), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
    "files in $Dir ($(df --output=source "$Dir" | tail -1)), $Rounds rounds${Priority[*]:+, real-time priority}"
}

# The state a run starts from, the same for every program. Dirty pages of an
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

# Runs the programs (function names taking no arguments) Rounds times each,
# after one untimed run of each: the first reads of a file after a while come
# from the host's disk rather than its cache and would fall on whichever
# program went first. Round r starts with program r mod N and goes on in
# turn, so every program goes first and follows every other equally often.
# Program k's output lines land in the array Samples<k> (Samples0, Samples1, ...).
alternate() {
  local State=$1 File=$2; shift 2
  local -a Programs=("$@")
  local Count=${#Programs[@]} Round Step k
  for ((k = 0; k < Count; k++)); do
    eval "Samples$k=()"
    prepare "$State" "$File"; "${Programs[k]}" >/dev/null
  done
  for ((Round = 0; Round < Rounds; Round++)); do
    for ((Step = 0; Step < Count; Step++)); do
      k=$(((Round + Step) % Count))
      prepare "$State" "$File"
      eval "Samples$k+=(\"\$(\"\${Programs[k]}\")\")"
    done
  done
  for ((k = 0; k < Count; k++)); do eval "echo \"  samples \${Programs[k]}: \${Samples$k[*]}\" >&2"; done
}
