// HEADER section: variable names normalised, values typed by their pairs, and the few
// variables whose units or forms differ between the file and the model.
#include "io/dxf_read/header.h"

#include <cmath>

#include "doc/header_vars.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

// A value is taken by what its pair holds, not by its group code: a text stays a text.
bool is_text(const dxf::DxfPair& p) {
  return std::holds_alternative<dxf::DxfString>(p.value) || std::holds_alternative<dxf::DxfRaw>(p.value);
}
bool is_real(const dxf::DxfPair& p) { return std::holds_alternative<double>(p.value); }

void store_variable(doc::Drawing& d, const std::string& name, DxfPairs v) {
  constexpr double pi = 3.141592653589793;
  if (name == "SNAPUNIT" || name == "GRIDUNIT") {
    const auto* px = first_pair(v, 10);
    const auto* py = first_pair(v, 20);
    if (!px || !py) return;
    // A coordinate that is not finite refuses the variable rather than reading as 0.
    const auto fx = pair_finite_real(*px), fy = pair_finite_real(*py);
    if (!fx || !fy) return;
    double x = *fx, y = *fy;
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
        if (auto c = char_of_code(i)) doc::set_header_var(d.header, name, *c);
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

void read_dxf_header(DxfPairs pairs, doc::Drawing& d) {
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
