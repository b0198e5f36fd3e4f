#!/usr/bin/env bash
# Opens and saves the drawings of ../shared/bench/gen_perf.py (and the largest DXF of the
# corpus, found as the tests find it, when there is one)
# with the program's reader and writer and with python3-ezdxf, side by side in one run,
# and prints times, peak memory and the ratios. Then it times whole processes as a user
# runs them on 8 cores, `quodra-cli info` against ezdxf's readfile and `quodra-cli
# convert` from DXF to DXF against ezdxf's readfile and saveas, and says whether the goals
# hold for each drawing of gen_perf.py: an open at least 100 times faster than ezdxf's in
# at most a quarter of its peak memory, and a read plus write at least 60 times faster.
#   [RUNS=n] bench/dxf_open_save_compare.sh [BUILD_DIR] [nolines]
# In the first table each figure is the best of RUNS runs (the machine's other work only
# ever makes a run slower); in the whole-process one the median.
# The drawings are generated once under BUILD_DIR/dxf-bench/data (never in the tree).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
skip_lines="${2:-}"
gen="$root/../shared/bench/gen_perf.py"
python=/usr/bin/python3   # Debian's python3, which has python3-ezdxf
open_tool="$build/src/io/dxf_open"
cli="$build/apps/quodra-cli/quodra-cli"
work="$build/dxf-bench"
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 1; }
for tool in "$open_tool" "$cli"; do
  [[ -x "$tool" ]] || { echo "missing $tool: build the dxf_open and quodra-cli targets" >&2; exit 1; }
done
"$python" -c 'import ezdxf' 2>/dev/null || { echo "python3-ezdxf is missing (apt-get install python3-ezdxf)" >&2; exit 1; }

mkdir -p "$work/data" "$work/saved"
files=(mixed100k.dxf)
[[ "$skip_lines" == nolines ]] || files+=(lines1m.dxf)
need=0
for f in "${files[@]}"; do [[ -s "$work/data/$f" ]] || need=1; done
if ((need)); then
  echo "generating the drawings in $work/data ..."
  (cd "$work" && "$python" "$gen" $skip_lines)
fi
paths=()
for f in "${files[@]}"; do paths+=("$work/data/$f"); done
# The corpus as the tests find it: $QUODRA_CORPUS, else the build's QUODRA_DEFAULT_CORPUS.
corpus="${QUODRA_CORPUS:-$(sed -n 's/^QUODRA_DEFAULT_CORPUS:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null)}"
if [[ -d "$corpus" ]]; then
  largest=$(find "$corpus" -iname '*.dxf' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  [[ -n "$largest" ]] && paths+=("$largest")
fi

# ezdxf: open time, save time and the peak memory of the whole process.
ezdxf_run() {
  /usr/bin/time -f '%M' -o "$work/ezdxf.rss" "$python" - "$1" "$work/saved/ezdxf.dxf" <<'PY'
import sys, time, ezdxf
t0 = time.perf_counter(); doc = ezdxf.readfile(sys.argv[1]); t1 = time.perf_counter()
doc.saveas(sys.argv[2]); t2 = time.perf_counter()
print(f"{(t1 - t0) * 1000:.0f} {(t2 - t1) * 1000:.0f}")
PY
}

# Other work on the machine moves the times (less so the ratios): the load is printed too.
runs=${RUNS:-3}
# The smallest of the numbers on stdin.
best() { sort -g | head -1; }
declare -A open_x rw_x
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "in one process, best of $runs runs"
printf '%-28s %9s %9s %9s %9s %9s %9s %8s %8s %8s\n' file "open ms" "ezdxf ms" "save ms" "ezdxf ms" "peak MB" "ezdxf MB" \
  "open x" "save x" "r+w x"
for p in "${paths[@]}"; do
  # The open alone gives the open time and the reader's peak memory; other runs save.
  opens=() peaks=() saves=() rws=() e_opens=() e_saves=() e_peaks=() e_rws=()
  for ((i = 0; i < runs; i++)); do
    out=$("$open_tool" "$p")
    opens+=("$(sed -n 's/^[^ ]*: \([0-9.]*\) ms, .*/\1/p' <<<"$out" | head -1)")
    peaks+=("$(sed -n 's/^peak memory: \([0-9.]*\) MB/\1/p' <<<"$out")")
    saved=$("$open_tool" --save "$work/saved" "$p")
    o=$(sed -n 's/^[^ ]*: \([0-9.]*\) ms, .*/\1/p' <<<"$saved" | head -1)
    s_ms=$(sed -n 's/^save .*: \([0-9.]*\) ms/\1/p' <<<"$saved" | head -1)
    saves+=("$s_ms")
    rws+=("$(awk -v a="$o" -v b="$s_ms" 'BEGIN { print a + b }')")
    read -r e_open e_save <<<"$(ezdxf_run "$p")"
    e_opens+=("$e_open") e_saves+=("$e_save") e_rws+=("$((e_open + e_save))")
    e_peaks+=("$(awk '{ printf "%.1f", $1 / 1024 }' "$work/ezdxf.rss")")
  done
  open_ms=$(printf '%s\n' "${opens[@]}" | best)
  peak=$(printf '%s\n' "${peaks[@]}" | best)
  save_ms=$(printf '%s\n' "${saves[@]}" | best)
  rw_ms=$(printf '%s\n' "${rws[@]}" | best)
  e_open=$(printf '%s\n' "${e_opens[@]}" | best)
  e_save=$(printf '%s\n' "${e_saves[@]}" | best)
  e_rw=$(printf '%s\n' "${e_rws[@]}" | best)
  e_peak=$(printf '%s\n' "${e_peaks[@]}" | best)
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
  open_x[$(basename "$p")]=$(ratio "$e_open" "$open_ms")
  rw_x[$(basename "$p")]=$(ratio "$e_rw" "$rw_ms")
  printf '%-28s %9s %9s %9s %9s %9s %9s %8s %8s %8s\n' "$(basename "$p")" "$open_ms" "$e_open" "$save_ms" "$e_save" \
    "$peak" "$e_peak" "${open_x[$(basename "$p")]}" "$(ratio "$e_save" "$save_ms")" "${rw_x[$(basename "$p")]}"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Whole processes on 8 cores (pinned when the machine has more), each the median of RUNS
# runs, ours and ezdxf's taken in turn so that both meet the same load: the open as
# `quodra-cli info` against ezdxf's readfile, the read plus write as `quodra-cli convert`
# from DXF to DXF against ezdxf's readfile and saveas.
cores=8
pin=()
if command -v taskset >/dev/null && (( $(nproc) > cores )); then pin=(taskset -c "0-$((cores - 1))"); fi
# "<wall ms> <peak KB>" of one run.
whole_run() {
  local t0 t1
  t0=$(date +%s%N)
  "${pin[@]}" /usr/bin/time -f '%M' -o "$work/whole.rss" "$@" >/dev/null 2>"$work/whole.err" ||
    { echo "failed: $*" >&2; cat "$work/whole.err" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $(tail -1 "$work/whole.rss")"
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
# "<ms> <MB>" of the medians of the runs on stdin.
medians() {
  local all; all=$(cat)
  echo "$(cut -d' ' -f1 <<<"$all" | median) $(cut -d' ' -f2 <<<"$all" | median | awk '{ printf "%.1f", $1 / 1024 }')"
}
ezdxf_open='import sys, ezdxf; ezdxf.readfile(sys.argv[1])'
ezdxf_rw='import sys, ezdxf; ezdxf.readfile(sys.argv[1]).saveas(sys.argv[2])'

echo
echo "whole process on $cores cores, median of $runs runs"
printf '%-16s %-6s %9s %9s %8s %9s %9s %8s\n' file work "ms" "ezdxf ms" faster "peak MB" "ezdxf MB" memory
declare -A whole_open_x whole_rw_x memory
for f in "${files[@]}"; do
  p="$work/data/$f"
  o=() eo=() w=() ew=()
  for ((i = 0; i < runs; i++)); do
    o+=("$(whole_run "$cli" info --compact "$p")") || exit 1
    eo+=("$(whole_run "$python" -c "$ezdxf_open" "$p")") || exit 1
    w+=("$(whole_run "$cli" convert "$p" "$work/saved/cli.dxf")") || exit 1
    ew+=("$(whole_run "$python" -c "$ezdxf_rw" "$p" "$work/saved/ezdxf.dxf")") || exit 1
  done
  for kind in open r+w; do
    if [[ $kind == open ]]; then ours=("${o[@]}") theirs=("${eo[@]}"); else ours=("${w[@]}") theirs=("${ew[@]}"); fi
    read -r ms mb <<<"$(printf '%s\n' "${ours[@]}" | medians)"
    read -r e_ms e_mb <<<"$(printf '%s\n' "${theirs[@]}" | medians)"
    read -r faster fraction < <(awk -v a="$ms" -v b="$e_ms" -v m="$mb" -v n="$e_mb" 'BEGIN {
      printf "%.1f %.2f\n", (a > 0 ? b / a : 0), (n > 0 ? m / n : 1) }')
    if [[ $kind == open ]]; then whole_open_x[$f]=$faster memory[$f]=$fraction; else whole_rw_x[$f]=$faster; fi
    printf '%-16s %-6s %9s %9s %7sx %9s %9s %8s\n' "$f" "$kind" "$ms" "$e_ms" "$faster" "$mb" "$e_mb" "$fraction"
  done
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "goals (whole processes): open at least 100x ezdxf, its peak memory at most 1/4 of ezdxf's, read plus write at least 60x"
printf '%-16s %-22s %-22s %-22s\n' file "open (100x)" "memory (1/4)" "read+write (60x)"
all_hold=yes
verdict() { awk -v x="$1" -v goal="$2" -v below="$3" 'BEGIN { ok = below ? (x <= goal) : (x >= goal); print (ok ? "holds" : "missed") }'; }
for f in "${files[@]}"; do
  o=$(verdict "${whole_open_x[$f]}" 100 0) m=$(verdict "${memory[$f]}" 0.25 1) w=$(verdict "${whole_rw_x[$f]}" 60 0)
  for v in "$o" "$m" "$w"; do [[ "$v" == holds ]] || all_hold=no; done
  printf '%-16s %-22s %-22s %-22s\n' "$f" "${whole_open_x[$f]}x $o" "${memory[$f]} $m" "${whole_rw_x[$f]}x $w"
done
echo "goals hold for every file: $all_hold"
