#!/usr/bin/env bash
# Times whole-process exports of the benchmark drawing of ../shared/bench/gen_perf.py
# (mixed100k.dxf), of a drawing of many multiline texts and of one of multiline texts in a
# CJK face, in one run: `quodra-cli convert` to PDF, PNG and SVG against the program's own
# open (`quodra-cli info`), and, where they are installed, LibreCAD's dxf2pdf and
# python3-ezdxf's readfile; prints the times, output sizes and peak memory, the ratios and
# whether the goals hold:
#   PDF at least 15x faster than dxf2pdf; PNG within 8x and SVG within 15x of our own
#   open; the SVG at most 2.5x the size of the DXF.
#   [RUNS=n] [DATA=dir] [FILES='mtext100k.dxf ...'] bench/export_compare.sh [BUILD_DIR]
# Each figure is the median of RUNS runs (3; dxf2pdf and ezdxf run once).
# The drawings are generated once under BUILD_DIR/dxf-bench/data (never in the tree), or
# read from DATA when it holds them. The first lines name the machine and the build.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
gen="$root/../shared/bench/gen_perf.py"
python=/usr/bin/python3   # Debian's python3, which has python3-ezdxf
cli="$build/apps/quodra-cli/quodra-cli"
work="$build/dxf-bench"
runs=${RUNS:-3}
[[ -x "$cli" ]] || { echo "missing $cli: build the quodra-cli target" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)" >&2; exit 1; }
have_ezdxf=yes
"$python" -c 'import ezdxf' 2>/dev/null || have_ezdxf=no
have_librecad=no
command -v librecad >/dev/null && have_librecad=yes

data="${DATA:-$work/data}"
mkdir -p "$data" "$work/out"
if [[ ! -s "$data/mixed100k.dxf" ]]; then
  [[ $have_ezdxf == yes ]] || { echo "python3-ezdxf is needed to generate the drawings" >&2; exit 1; }
  echo "generating mixed100k.dxf in $data ..."
  "$python" -c "import sys; sys.path.insert(0, '$(dirname "$gen")'); import gen_perf; gen_perf.mixed().saveas(sys.argv[1])" \
    "$data/mixed100k.dxf"
fi
# 20,000 multiline texts of five paragraphs each: 100,000 paragraphs.
if [[ ! -s "$data/mtext100k.dxf" ]]; then
  [[ $have_ezdxf == yes ]] || { echo "python3-ezdxf is needed to generate the drawings" >&2; exit 1; }
  echo "generating mtext100k.dxf in $data ..."
  "$python" - "$data/mtext100k.dxf" <<'PY'
import random, sys, ezdxf
r = random.Random(5); doc = ezdxf.new('R2018', units=4); msp = doc.modelspace()
for i in range(20_000):
    words = ' '.join(f"P{i}-{k}" for k in range(3))
    text = '\\P'.join(f"{words} line {p}" for p in range(5))
    msp.add_mtext(text, dxfattribs={'char_height': 2.5, 'insert': (r.uniform(0, 10000), r.uniform(0, 10000)), 'width': 60})
doc.saveas(sys.argv[1])
PY
fi
# 20,000 multiline texts of construction notes in a CJK face (three paragraphs each,
# wrapped by width as the notes of a real drawing are), when such a face is installed.
cjk_file=$(fc-list -f '%{file}\n' ':lang=zh' 2>/dev/null | grep -m1 -i 'sans.*regular' || true)
drawings=(mixed100k.dxf mtext100k.dxf)
if [[ -n $cjk_file ]]; then
  drawings+=(cjk20k.dxf)
  if [[ ! -s "$data/cjk20k.dxf" ]]; then
    [[ $have_ezdxf == yes ]] || { echo "python3-ezdxf is needed to generate the drawings" >&2; exit 1; }
    echo "generating cjk20k.dxf in $data (face $(basename "$cjk_file")) ..."
    "$python" - "$data/cjk20k.dxf" "$(basename "$cjk_file")" <<'PY'
import random, sys, ezdxf
notes = ['钢筋混凝土结构施工图设计说明', '本工程设计使用年限为五十年', '图中尺寸均以毫米为单位，标高以米为单位',
         '未注明的构造做法均按国家现行规范执行', '混凝土强度等级为C30，钢筋保护层厚度25毫米',
         '梁板钢筋锚固长度见总说明第三条', '施工前应核对建筑与设备专业图纸', '门窗洞口尺寸以现场实测为准',
         '外墙保温采用挤塑聚苯板，厚度60毫米', '屋面防水等级为二级，设防两道', '楼梯栏杆高度不小于1050毫米',
         '地下室底板抗渗等级P6', '卫生间楼面标高比同层楼面低20毫米', '所有预埋件应在浇筑混凝土前安装到位']
r = random.Random(7); doc = ezdxf.new('R2018', units=4); msp = doc.modelspace()
doc.styles.add('NOTES', font=sys.argv[2])
for i in range(20_000):
    text = '\\P'.join(f"{p + 1}. {r.choice(notes)}" for p in range(3))
    msp.add_mtext(text, dxfattribs={'char_height': 2.5, 'style': 'NOTES',
                                   'insert': (r.uniform(0, 10000), r.uniform(0, 10000)), 'width': 50})
doc.saveas(sys.argv[1])
PY
  fi
else
  echo "no CJK face installed (fc-list :lang=zh finds none): the CJK drawing is left out"
fi
[[ -n ${FILES:-} ]] && read -ra drawings <<<"$FILES"

# "<wall ms> <peak KB>" of one run of a command.
one_run() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/run.rss" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $(tail -1 "$work/run.rss")"
}
# The median run of RUNS runs (by wall time).
median_run() {
  local n=$1; shift
  local all=()
  for ((i = 0; i < n; i++)); do all+=("$(one_run "$@")") || return 1; done
  printf '%s\n' "${all[@]}" | sort -n | sed -n "$(( (n + 1) / 2 ))p"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }
verdict() { awk -v x="$1" -v goal="$2" -v below="$3" 'BEGIN { if (x == "-") { print "-"; exit }
  ok = below ? (x <= goal) : (x >= goal); print (ok ? "holds" : "missed") }'; }

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) cores;" \
  "build: $build (${build_type:-unknown type})"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; median of $runs runs"
printf '%-16s %-8s %9s %9s %11s %9s\n' file work ms "peak MB" "out MB" "x info"
all_hold=yes
for f in "${drawings[@]}"; do
  in="$data/$f"
  dxf_bytes=$(stat -c %s "$in")
  read -r info_ms info_kb < <(median_run "$runs" "$cli" info --compact "$in")
  printf '%-16s %-8s %9s %9.1f %11s %9s\n' "$f" info "$info_ms" "$(awk -v k="$info_kb" 'BEGIN { print k / 1024 }')" - 1.0
  declare -A ms=() size=()
  for ext in pdf png svg; do
    out="$work/out/${f%.dxf}.$ext"
    read -r t kb < <(median_run "$runs" "$cli" convert "$in" "$out")
    ms[$ext]=$t
    size[$ext]=$(stat -c %s "$out")
    printf '%-16s %-8s %9s %9.1f %11.1f %9s\n' "$f" "$ext" "$t" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
      "$(awk -v b="${size[$ext]}" 'BEGIN { print b / 1048576 }')" "$(ratio "$t" "$info_ms")"
  done
  lc_ms=-
  if [[ $have_librecad == yes ]]; then
    read -r lc_ms lc_kb < <(QT_QPA_PLATFORM=offscreen one_run librecad dxf2pdf -o "$work/out/${f%.dxf}-librecad.pdf" "$in") || lc_ms=-
    [[ $lc_ms == - ]] || printf '%-16s %-8s %9s %9.1f %11s %9s\n' "$f" dxf2pdf "$lc_ms" \
      "$(awk -v k="$lc_kb" 'BEGIN { print k / 1024 }')" - "$(ratio "$lc_ms" "$info_ms")"
  fi
  ez_ms=-
  if [[ $have_ezdxf == yes ]]; then
    read -r ez_ms ez_kb < <(one_run "$python" -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' "$in")
    printf '%-16s %-8s %9s %9.1f %11s %9s\n' "$f" "ezdxf" "$ez_ms" "$(awk -v k="$ez_kb" 'BEGIN { print k / 1024 }')" - \
      "$(ratio "$ez_ms" "$info_ms")"
  fi
  pdf_x=$([[ $lc_ms == - ]] && echo - || ratio "$lc_ms" "${ms[pdf]}")
  png_x=$(ratio "${ms[png]}" "$info_ms")
  svg_x=$(ratio "${ms[svg]}" "$info_ms")
  svg_size_x=$(ratio "${size[svg]}" "$dxf_bytes")
  open_x=$([[ $ez_ms == - ]] && echo - || ratio "$ez_ms" "$info_ms")
  echo "  $f: PDF ${pdf_x}x faster than dxf2pdf ($(verdict "$pdf_x" 15 0), goal 15x);" \
    "PNG ${png_x}x our open ($(verdict "$png_x" 8 1), goal 8x); SVG ${svg_x}x our open ($(verdict "$svg_x" 15 1), goal 15x);" \
    "SVG ${svg_size_x}x the DXF ($(verdict "$svg_size_x" 2.5 1), goal 2.5x); open ${open_x}x ezdxf"
  for v in "$(verdict "$pdf_x" 15 0)" "$(verdict "$png_x" 8 1)" "$(verdict "$svg_x" 15 1)" "$(verdict "$svg_size_x" 2.5 1)"; do
    [[ $v == missed ]] && all_hold=no
  done
  unset ms size
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goals hold for every file: $all_hold"
