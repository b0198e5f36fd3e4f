#!/usr/bin/env bash
# Opens the same drawing as DXF and as DWG: mixed100k.dxf of ../shared/bench/gen_perf.py,
# and that file written as DWG by `quodra-cli convert`, each opened by whole `quodra-cli
# info` processes taken in turn, so that both meet the same load. Prints both times and
# peaks (medians of RUNS runs), the ratio, and whether the goal holds: a DWG opens within
# three times the time of the same drawing as DXF. With a corpus ($QUODRA_CORPUS, else
# ../shared/corpus) the same for a drawing of another program, whose DWG holds records
# the open keeps as they were read: the corpus's 2018 sample and its DXF twin.
#   [RUNS=n] bench/dwg_open_compare.sh [BUILD_DIR]
# The drawings are made once under BUILD_DIR/dxf-bench/data (never in the tree); the DWG
# is written again at every run, so that it is the build's own.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
gen="$root/../shared/bench/gen_perf.py"
python=/usr/bin/python3   # Debian's python3, which has python3-ezdxf
cli="$build/apps/quodra-cli/quodra-cli"
work="$build/dxf-bench"
runs=${RUNS:-7}
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 1; }
[[ -x "$cli" ]] || { echo "missing $cli: build the quodra-cli target" >&2; exit 1; }

mkdir -p "$work/data"
if [[ ! -s "$work/data/mixed100k.dxf" ]]; then
  "$python" -c 'import ezdxf' 2>/dev/null || { echo "python3-ezdxf is missing (apt-get install python3-ezdxf)" >&2; exit 1; }
  echo "generating the drawings in $work/data ..."
  (cd "$work" && "$python" "$gen" nolines)
fi
dxf="$work/data/mixed100k.dxf"
dwg="$work/data/mixed100k.dwg"
"$cli" convert "$dxf" "$dwg" >/dev/null 2>&1 || { echo "writing $dwg failed" >&2; exit 1; }

# "<wall ms> <peak KB>" of one open.
open_run() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/open.rss" "$cli" info --compact "$1" >/dev/null 2>"$work/open.err" ||
    { echo "failed: $1" >&2; cat "$work/open.err" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $(tail -1 "$work/open.rss")"
}
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "whole quodra-cli info processes, median of $runs runs, DXF and DWG in turn"
# The runs of the DXF file $1 into d and of the DWG file $2 into w, taken in turn.
in_turn() {
  d=() w=()
  for ((i = 0; i < runs; i++)); do
    d+=("$(open_run "$1")") || exit 1
    w+=("$(open_run "$2")") || exit 1
  done
}
in_turn "$dxf" "$dwg"
dxf_ms=$(printf '%s\n' "${d[@]}" | cut -d' ' -f1 | median)
dwg_ms=$(printf '%s\n' "${w[@]}" | cut -d' ' -f1 | median)
dxf_mb=$(printf '%s\n' "${d[@]}" | cut -d' ' -f2 | median | awk '{ printf "%.1f", $1 / 1024 }')
dwg_mb=$(printf '%s\n' "${w[@]}" | cut -d' ' -f2 | median | awk '{ printf "%.1f", $1 / 1024 }')
printf '%-16s %10s %8s %9s\n' file bytes "open ms" "peak MB"
printf '%-16s %10s %8s %9s\n' mixed100k.dxf "$(stat -c %s "$dxf")" "$dxf_ms" "$dxf_mb"
printf '%-16s %10s %8s %9s\n' mixed100k.dwg "$(stat -c %s "$dwg")" "$dwg_ms" "$dwg_mb"
ratio=$(awk -v a="$dwg_ms" -v b="$dxf_ms" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')
echo "DWG / DXF: ${ratio}x"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 3) }'; then echo "goal (at most 3x): holds"; else echo "goal (at most 3x): missed"; fi

corpus="${QUODRA_CORPUS:-$root/../shared/corpus}"
if [[ -s "$corpus/acadsharp/sample_AC1032.dwg" && -s "$corpus/acadsharp/sample_AC1032_ascii.dxf" ]]; then
  c_dwg="$corpus/acadsharp/sample_AC1032.dwg" c_dxf="$corpus/acadsharp/sample_AC1032_ascii.dxf"
  in_turn "$c_dxf" "$c_dwg"
  c_dxf_ms=$(printf '%s\n' "${d[@]}" | cut -d' ' -f1 | median)
  c_dwg_ms=$(printf '%s\n' "${w[@]}" | cut -d' ' -f1 | median)
  printf '%-24s %10s %8s\n' sample_AC1032_ascii.dxf "$(stat -c %s "$c_dxf")" "$c_dxf_ms"
  printf '%-24s %10s %8s\n' sample_AC1032.dwg "$(stat -c %s "$c_dwg")" "$c_dwg_ms"
  echo "DWG / DXF: $(awk -v a="$c_dwg_ms" -v b="$c_dxf_ms" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')x"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
