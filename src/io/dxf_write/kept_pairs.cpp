// Typed pairs from kept raw groups.
#include "io/dxf_write/kept_pairs.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "dxf/pair.h"

namespace quodra::io {

namespace {

double parse_real(std::string_view s) {
  s = base::trim_ascii(s);
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

std::int64_t parse_int(std::string_view s) {
  s = base::trim_ascii(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return std::int64_t(std::llround(parse_real(s)));
  return v;
}

}  // namespace

dxf::DxfPair raw_tag_pair(const doc::RawTag& tag) {
  switch (dxf::group_code_kind(tag.code)) {
    case dxf::GroupCodeKind::Real:
      return dxf::DxfPair::real(tag.code, parse_real(tag.value));
    case dxf::GroupCodeKind::Int16:
    case dxf::GroupCodeKind::Int32:
    case dxf::GroupCodeKind::Int64:
    case dxf::GroupCodeKind::Bool:
      return dxf::DxfPair::integer(tag.code, parse_int(tag.value));
    default:
      return dxf::DxfPair::text(tag.code, tag.value);
  }
}

void write_kept_xdata(DxfPairWriter& w, std::span<const doc::RawTag> xdata) {
  bool skipping = false;
  for (const doc::RawTag& t : xdata) {
    if (t.code < 1000) continue;
    if (t.code == 1001) {
      std::string_view app = base::trim_ascii(t.value);
      skipping = app.empty() || base::ascii_iequal(app, "VANTEL");
    }
    if (skipping) continue;
    w.pairs.push_back(raw_tag_pair(t));
  }
}

void collect_xdata_apps(std::span<const doc::RawTag> xdata, std::vector<std::string>& out) {
  for (const doc::RawTag& t : xdata)
    if (t.code == 1001) out.emplace_back(base::trim_ascii(t.value));
}

}  // namespace quodra::io
