#!/usr/bin/env bash
# Opens and saves the drawings of ../shared/bench/gen_perf.py (and the largest DXF of the
# corpus, $QUODRA_CORPUS or ../shared/corpus, when there is one)
# with the program's reader and writer and with python3-ezdxf, side by side in one run,
# and prints times, peak memory and the ratios.
#   bench/dxf_open_save_compare.sh [BUILD_DIR] [nolines]
# The drawings are generated once under BUILD_DIR/dxf-bench/data (never in the tree).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
skip_lines="${2:-}"
gen="$root/../shared/bench/gen_perf.py"
python=/usr/bin/python3   # Debian's python3, which has python3-ezdxf
open_tool="$build/src/io/dxf_open"
work="$build/dxf-bench"
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 1; }
[[ -x "$open_tool" ]] || { echo "missing $open_tool: build the dxf_open target" >&2; exit 1; }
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
corpus="${QUODRA_CORPUS:-$root/../shared/corpus}"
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
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-28s %9s %9s %9s %9s %9s %9s %8s %8s\n' file "open ms" "ezdxf ms" "save ms" "ezdxf ms" "peak MB" "ezdxf MB" "open x" "save x"
for p in "${paths[@]}"; do
  # The open alone gives the open time and the reader's peak memory; a second run saves.
  out=$("$open_tool" "$p")
  open_ms=$(sed -n 's/^[^ ]*: \([0-9.]*\) ms, .*/\1/p' <<<"$out" | head -1)
  peak=$(sed -n 's/^peak memory: \([0-9.]*\) MB/\1/p' <<<"$out")
  saved=$("$open_tool" --save "$work/saved" "$p")
  save_ms=$(sed -n 's/^save .*: \([0-9.]*\) ms/\1/p' <<<"$saved" | head -1)
  res=$(ezdxf_run "$p")
  read -r e_open e_save <<<"$res"
  e_peak=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/ezdxf.rss")
  printf '%-28s %9s %9s %9s %9s %9s %9s %8s %8s\n' "$(basename "$p")" "$open_ms" "$e_open" "$save_ms" "$e_save" \
    "$peak" "$e_peak" "$(awk -v a="$e_open" -v b="$open_ms" 'BEGIN { printf "%.1f", a / b }')" \
    "$(awk -v a="$e_save" -v b="$save_ms" 'BEGIN { printf "%.1f", a / b }')"
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
