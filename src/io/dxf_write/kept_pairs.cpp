// Typed pairs from kept raw groups.
#include "io/dxf_write/kept_pairs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/ascii.h"
#include "base/number_syntax.h"
#include "dxf/pair.h"
#include "doc/handle.h"
#include "io/dxf_read/symbol_records.h"
#include "io/dxf_write/section_writers.h"

namespace quodra::io {

namespace {

// Lenient fallback for parse_int: the number at the start counts and what follows it is ignored,
// so "12abc" gives 12. Text with no number, an out-of-range number, or a spelled-out inf or nan
// gives 0.0.
double parse_real(std::string_view s) {
  s = base::trim_ascii(s);
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
  return v;
}

// Takes the leading whole number, so "1.7" gives 1. Only when no integer can be read at the start,
// or it overflows, does the text go through parse_real and get rounded: ".6" gives 1.
std::int64_t parse_int(std::string_view s) {
  s = base::trim_ascii(s);
  // std::from_chars takes a leading minus but no plus, so "+5" would fail without this.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc()) return std::int64_t(std::llround(parse_real(s)));
  return v;
}

// A decimal integer with an optional sign and digits only; none on overflow.
std::optional<std::int64_t> strict_int(std::string_view s) {
  s = base::trim_ascii(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s == "-") return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "1.5" stops at the point and gives none.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Like strict_int, refuses trailing characters. "1e999" fails as out of range and "nan" by the
// finite test, so raw_pair_to_dxf_pair keeps both as text.
std::optional<double> strict_real(std::string_view s) {
  s = base::trim_ascii(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// A value that is not a number of its code's kind stays the text it was: turning it
// into 0 would lose it on every save.
dxf::DxfPair raw_pair_to_dxf_pair(const doc::RawTag& tag) {
  switch (dxf::group_code_kind(tag.code)) {
    case dxf::GroupCodeKind::Real:
      if (auto v = strict_real(tag.value)) return dxf::DxfPair::real(tag.code, *v);
      return dxf::DxfPair::text(tag.code, tag.value);
    case dxf::GroupCodeKind::Int16:
    case dxf::GroupCodeKind::Int32:
    case dxf::GroupCodeKind::Int64:
      if (auto v = strict_int(tag.value)) return dxf::DxfPair::integer(tag.code, *v);
      return dxf::DxfPair::text(tag.code, tag.value);
    case dxf::GroupCodeKind::Bool:
      // Any non-zero integer becomes true, so a stored "2" is not kept as 2.
      if (auto v = strict_int(tag.value)) return dxf::DxfPair::flag(tag.code, *v != 0);
      return dxf::DxfPair::text(tag.code, tag.value);
    case dxf::GroupCodeKind::Binary:
      return dxf::DxfPair::raw(tag.code, base::trim_ascii(tag.value));
    default:
      return dxf::DxfPair::text(tag.code, tag.value);
  }
}

// Looser than the strict parsers: 70 "1.5" is readable here, although raw_pair_to_dxf_pair keeps
// it as text.
bool kept_value_unreadable(const doc::RawTag& tag) {
  const dxf::GroupCodeKind kind = dxf::group_code_kind(tag.code);
  if (kind == dxf::GroupCodeKind::Text || kind == dxf::GroupCodeKind::Binary) return false;
  // A real group takes any number ("nan" and "1e999" too); an integer or flag group is
  // read as a real then truncated, which refuses one that is not finite.
  const std::optional<double> v = base::parse_real(base::trim_ascii(tag.value));
  return !v || (kind != dxf::GroupCodeKind::Real && !std::isfinite(*v));
}

dxf::DxfPair kept_tag_pair(const DxfPairWriter& w, const doc::RawTag& tag) {
  // The lookup goes by the handle's numeric value, so "1f" and "01F" find the same record. A
  // handle that does not parse or is not in the map falls through and keeps its own value.
  if (!w.kept_record_refs.empty() && is_reference_code(tag.code))
    if (auto h = doc::parse_hex_handle(base::trim_ascii(tag.value)))
      if (auto it = w.kept_record_refs.find(h->value); it != w.kept_record_refs.end())
        return dxf::DxfPair::text(tag.code, it->second);
  return raw_pair_to_dxf_pair(tag);
}

dxf::DxfPair kept_xdata_pair(const DxfPairWriter& w, const doc::RawTag& tag) {
  // Without holds_entity there is no way to tell which handles the output has, so a 1005 is then
  // treated like any other tag.
  if (tag.code != 1005 || !w.holds_entity) return kept_tag_pair(w, tag);
  // A handle that names nothing the output holds becomes 0: left as it was, it could
  // come to name whatever takes that handle later.
  const auto h = doc::parse_hex_handle(base::trim_ascii(tag.value));
  if (!h || h->value == 0) return dxf::DxfPair::text(1005, "0");
  // Records are looked up before entities, because a record of the file read may have another
  // handle in the output.
  if (auto it = w.kept_record_refs.find(h->value); it != w.kept_record_refs.end()) return dxf::DxfPair::text(1005, it->second);
  return dxf::DxfPair::text(1005, w.holds_entity(h->value) ? handle_text(h->value) : "0");
}

void write_kept_xdata(DxfPairWriter& w, std::span<const doc::RawTag> xdata) {
  bool skipping = false;
  for (const doc::RawTag& t : xdata) {
    if (t.code < 1000) continue;
    if (t.code == 1001) {
      std::string_view app = base::trim_ascii(t.value);
      // Holds until the next 1001, so a whole application goes, marker included. A blank
      // application name is dropped the same way.
      skipping = app.empty() || base::ascii_iequal(app, "VANTEL");
    }
    if (skipping) continue;
    w.pair(kept_xdata_pair(w, t));
  }
}

DimStyleXdata split_dim_style_xdata(std::span<const doc::RawTag> xdata) {
  DimStyleXdata out;
  auto is = [](const doc::RawTag& t, std::int32_t code, std::string_view text) {
    return t.code == code && base::ascii_iequal(base::trim_ascii(t.value), text);
  };
  bool acad = false;
  for (std::size_t i = 0; i < xdata.size(); ++i) {
    const doc::RawTag& t = xdata[i];
    if (t.code < 1000) continue;
    if (t.code == 1001) {
      // The "ACAD" marker goes into none of the three lists; whoever writes acad_rest or dstyle
      // back has to supply it.
      acad = is(t, 1001, "ACAD");
      if (!acad) out.others.push_back(t);
      continue;
    }
    if (!acad) {
      out.others.push_back(t);
      continue;
    }
    // "DSTYLE" opens a group only with "{" right after it; otherwise it stays in acad_rest as an
    // ordinary string.
    if (is(t, 1000, "DSTYLE") && i + 1 < xdata.size() && is(xdata[i + 1], 1002, "{")) {
      std::size_t depth = 0, j = i + 2;
      // Starts after the opening brace. For 1070, "{", "}", "}" the depth goes 0, 1, 0, and the
      // last brace ends the group unstored while the inner two are kept. A 1001 also ends it, so
      // an unclosed group cannot swallow the next application.
      for (; j < xdata.size() && xdata[j].code != 1001; ++j) {
        if (is(xdata[j], 1002, "{")) ++depth;
        else if (is(xdata[j], 1002, "}") && depth-- == 0) break;
        out.dstyle.push_back(xdata[j]);
      }
      // The loop adds one to i. Stepping back before a 1001 makes that marker the next tag read; a
      // closing brace is passed over.
      i = j < xdata.size() && xdata[j].code == 1001 ? j - 1 : j;
      continue;
    }
    out.acad_rest.push_back(t);
  }
  return out;
}

std::vector<doc::RawTag> unmodelled_override_pairs(std::span<const doc::RawTag> list) {
  auto modelled = [](std::int64_t code) {
    const auto& fields = doc::DIM_STYLE_VARS;
    return std::any_of(fields.begin(), fields.end(), [&](const doc::DimVariable& c) { return c.code == code; });
  };
  std::vector<doc::RawTag> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A 1070 in last place has no value to pair with, so it too is kept on its own.
    if (list[i].code != 1070 || i + 1 == list.size()) {
      out.push_back(list[i]);
      continue;
    }
    if (!modelled(parse_int(list[i].value))) {
      out.push_back(list[i]);
      out.push_back(list[i + 1]);
    }
    // The value is passed over even when the pair is dropped, as it may be a 1070 itself: in 1070
    // "71", 1070 "1" the second must not be read as a variable code.
    ++i;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> xdata_application_names(std::span<const doc::RawTag> xdata) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const doc::RawTag& t : xdata)
    if (t.code == 1001) {
      const std::string_view name = base::trim_ascii(t.value);
      // The upper-case form lets names be compared without regard to case. Repeated names stay
      // repeated.
      out.emplace_back(base::ascii_to_upper(name), name);
    }
  return out;
}

std::optional<BraceGroupEnd> brace_group_end(std::span<const doc::RawTag> tags, std::size_t open) {
  if (open >= tags.size() || tags[open].code != 102 || !base::trim_ascii(tags[open].value).starts_with("{"))
    return std::nullopt;
  // These groups do not nest. With "{A" at 0 and the next 102 at 2, the result is {2, true} if
  // that is "}" and {2, false} if it is "{B".
  for (std::size_t j = open + 1; j < tags.size(); ++j)
    if (tags[j].code == 102) return BraceGroupEnd{j, base::trim_ascii(tags[j].value) == "}"};
  return std::nullopt;
}

bool stray_group_close(const doc::RawTag& t) { return t.code == 102 && base::trim_ascii(t.value) == "}"; }

std::optional<std::size_t> proxy_class_pair(std::span<const doc::RawTag> tags) {
  bool in_group = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const doc::RawTag& t = tags[i];
    if (t.code >= 1000) break;
    if (t.code == 102) {
      // A 102 that does not start with "{" leaves the group, whatever its text.
      in_group = base::trim_ascii(t.value).starts_with("{");
      continue;
    }
    if (!in_group && t.code == 91) return i;
  }
  return std::nullopt;
}

}  // namespace quodra::io
