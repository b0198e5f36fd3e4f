#!/usr/bin/env bash
# Times the DXF pair reader as a whole process against a bare typed-parse loop over the
# same bytes and against python3-ezdxf's readfile, on the drawings of
# ../shared/bench/gen_perf.py, and prints the ratios.
#   bench/dxf_compare.sh [BUILD_DIR] [nolines]
# The drawings are generated once under BUILD_DIR/dxf-bench/data (never in the tree).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
skip_lines="${2:-}"
gen="$root/../shared/bench/gen_perf.py"
python=/usr/bin/python3   # Debian's python3, which has python3-ezdxf
reader="$build/src/dxf/dxf_read"
bare="$build/src/dxf/dxf_bare_parse"
work="$build/dxf-bench"

for tool in "$reader" "$bare"; do
  [[ -x "$tool" ]] || { echo "missing $tool: build the dxf_read and dxf_bare_parse targets" >&2; exit 1; }
done
"$python" -c 'import ezdxf' 2>/dev/null || { echo "python3-ezdxf is missing (apt-get install python3-ezdxf)" >&2; exit 1; }

mkdir -p "$work/data"
files=(mixed100k.dxf mixed100k_bin.dxf)
[[ "$skip_lines" == nolines ]] || files+=(lines1m.dxf)
need=0
for f in "${files[@]}"; do [[ -s "$work/data/$f" ]] || need=1; done
if ((need)); then
  echo "generating the drawings in $work/data ..."
  (cd "$work" && "$python" "$gen" $skip_lines)
fi

# Median wall time in milliseconds of RUNS runs of a command.
median_ms() {
  local runs=$1; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

ezdxf_read() { "$python" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$1"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

printf '%-20s %10s %10s %10s %14s %14s\n' file "reader ms" "bare ms" "ezdxf ms" "reader/bare" "ezdxf/reader"
for f in "${files[@]}"; do
  path="$work/data/$f"
  ours=$(median_ms 7 "$reader" "$path")
  if [[ "$f" == *_bin.dxf ]]; then
    base="-"   # the bare loop splits text lines only
  else
    base=$(median_ms 7 "$bare" "$path")
  fi
  runs=3
  [[ "$f" == lines1m.dxf ]] && runs=1
  theirs=$(median_ms "$runs" ezdxf_read "$path")
  printf '%-20s %10s %10s %10s %14s %14s\n' "$f" "$ours" "$base" "$theirs" \
    "$( [[ "$base" == - ]] && echo - || ratio "$ours" "$base")" "$(ratio "$theirs" "$ours")"
done
