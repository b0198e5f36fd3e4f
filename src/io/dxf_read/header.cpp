// HEADER section: variable names normalised, values typed by their pairs, and the few
// variables whose units or forms differ between the file and the model.
#include "io/dxf_read/header.h"

#include <cmath>

#include "doc/header_vars.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

bool is_text(const dxf::DxfPair& p) { return std::holds_alternative<dxf::DxfString>(p.value) || std::holds_alternative<dxf::DxfRaw>(p.value); }
bool is_real(const dxf::DxfPair& p) { return std::holds_alternative<double>(p.value); }

void store_variable(doc::Drawing& d, const std::string& name, PairSpan v) {
  constexpr double pi = 3.141592653589793;
  if (name == "SNAPUNIT" || name == "GRIDUNIT") {
    const auto* px = first_pair(v, 10);
    const auto* py = first_pair(v, 20);
    if (!px || !py) return;
    double x = pair_real_value(*px), y = pair_real_value(*py);
    bool ok = name == "SNAPUNIT" ? (x > 0 && y > 0) : (x >= 0 && y >= 0);
    if (ok) doc::set_header_var(d.header, name, doc::Vec3{x, y, 0});
    return;
  }
  if (v.size() == 1) {
    const auto& p = v[0];
    if (is_real(p)) {
      double x = std::get<double>(p.value);
      if (name == "ANGBASE") x *= pi / 180.0;
      else if (name == "DIMJOGANG") x = std::round(x * 180.0 / pi * 1e9) / 1e9;
      doc::set_header_var(d.header, name, x);
    } else if (is_text(p)) {
      std::string scratch;
      doc::set_header_var(d.header, name, std::string(pair_text(p, scratch)));
    } else {
      std::int64_t i = dxf::pair_value_as_int(p);
      if (name == "DIMDSEP") {
        if (i >= 32 && !(i >= 127 && i <= 159) && i <= 0x10FFFF && !(i >= 0xD800 && i <= 0xDFFF)) {
          std::string s;
          auto c = std::uint32_t(i);
          if (c < 0x80) s += char(c);
          else if (c < 0x800) { s += char(0xC0 | (c >> 6)); s += char(0x80 | (c & 0x3F)); }
          else if (c < 0x10000) { s += char(0xE0 | (c >> 12)); s += char(0x80 | ((c >> 6) & 0x3F)); s += char(0x80 | (c & 0x3F)); }
          else { s += char(0xF0 | (c >> 18)); s += char(0x80 | ((c >> 12) & 0x3F)); s += char(0x80 | ((c >> 6) & 0x3F)); s += char(0x80 | (c & 0x3F)); }
          doc::set_header_var(d.header, name, s);
        }
        return;
      }
      doc::set_header_var(d.header, name, i);
    }
    return;
  }
  if ((v.size() == 2 || v.size() == 3) && v[0].code == 10) {
    doc::Vec3 p{pair_real_value(v[0]), pair_real_value(v[1]), v.size() == 3 ? pair_real_value(v[2]) : 0.0};
    doc::set_header_var(d.header, name, p);
  }
}

}  // namespace

void read_dxf_header(PairSpan pairs, doc::Drawing& d) {
  std::size_t i = 0;
  while (i < pairs.size() && pairs[i].code != 9) ++i;
  std::string scratch;
  while (i < pairs.size()) {
    std::string name = doc::header_key(pair_text(pairs[i], scratch));
    std::size_t start = ++i;
    while (i < pairs.size() && pairs[i].code != 9) ++i;
    store_variable(d, name, pairs.subspan(start, i - start));
  }
}

}  // namespace quodra::io
