// The record head every entity shares: handle, reactors, owner, layer and the other
// common properties; and the dispatch by kind.
#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

// Gives the index number written beside or instead of a true colour; the caller adds the 24-bit
// value in a pair of its own.
std::int64_t color_number(const doc::Color& c) { return doc::color_to_aci(c); }

// The three symbolic settings become negative numbers, so they can't collide with a real width,
// which is zero or more. The last std::get throws if the variant holds anything but Mm100 by then,
// so a new alternative needs its own test above it.
std::int64_t lineweight_number(const doc::Lineweight& lw) {
  if (std::holds_alternative<doc::Lineweight::ByLayer>(lw.v)) return -1;
  if (std::holds_alternative<doc::Lineweight::ByBlock>(lw.v)) return -2;
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) return -3;
  // Readers know only the standard widths: a width between two is written as the
  // next standard one up, anything above the widest as the widest.
  static constexpr std::int64_t kStandard[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50,
                                               53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  // The table must stay in ascending order, because the first entry not below v is taken: 27 gives
  // 30, 30 stays 30, 250 falls through to 211, and a negative value gives 0.
  std::int64_t v = std::get<doc::Lineweight::Mm100>(lw.v).value;
  for (std::int64_t s : kStandard)
    if (v <= s) return s;
  return 211;
}

// ByLayer writes nothing at all. A true colour writes both pairs, index first, with red in the
// high byte: 255, 128, 0 becomes 16744448.
void write_color_pairs(DxfPairWriter& w, const doc::Color& c, int index_code, int rgb_code) {
  if (c.is_by_layer()) return;
  w.push_int_pair(index_code, color_number(c));
  if (const auto* t = std::get_if<doc::Color::True>(&c.v))
    w.push_int_pair(rgb_code, std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b);
}

void write_kept_color_name(DxfPairWriter& w, const doc::Color& c,
                           const std::optional<std::pair<std::string, std::string>>& name) {
  // A colour book name is only true while the colour is the one it was read with.
  const auto* t = std::get_if<doc::Color::True>(&c.v);
  // Needs both a remembered name and a true colour; an indexed colour has no RGB value to compare.
  if (!name || !t) return;
  std::int64_t rgb = std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b;
  std::int64_t read = 0;
  std::string_view text = base::trim_ascii(name->first);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
  // The whole trimmed text must parse as a decimal number, so trailing characters drop the name.
  // The mask compares only the low 24 bits, ignoring anything stored above them.
  if (ec != std::errc() || end != text.data() + text.size() || (read & 0xFFFFFF) != rgb) return;
  w.text(430, name->second);
}

// With a null base, ByLayer values are left out. With a base, they are also written where the base
// differs from ByLayer, since silence would let the base value stand.
void write_common_properties(DxfPairWriter& w, const doc::Common& c, const doc::Common* base) {
  // An empty layer name is not a name other readers accept; it stands for layer 0.
  w.text(8, c.layer.empty() ? std::string_view("0") : std::string_view(c.layer));
  // Against a base, a ByLayer of its own over a base that is not ByLayer must be said.
  if (!base::ascii_iequal(c.linetype, "ByLayer") || (base && !base::ascii_iequal(base->linetype, "ByLayer")))
    w.text(6, c.linetype);
  // write_color_pairs would not do here: it returns early on ByLayer, which has to be written
  // explicitly over a base with its own colour.
  if (!c.color.is_by_layer() || (base && !base->color.is_by_layer())) {
    w.push_int_pair(62, color_number(c.color));
    if (const auto* t = std::get_if<doc::Color::True>(&c.color.v))
      w.push_int_pair(420, std::int64_t(t->value.r) * 65536 + std::int64_t(t->value.g) * 256 + t->value.b);
  }
  const auto by_layer = [](const doc::Lineweight& lw) {
    return std::holds_alternative<doc::Lineweight::ByLayer>(lw.v);
  };
  if (!by_layer(c.lineweight) || (base && !by_layer(base->lineweight)))
    w.push_int_pair(370, lineweight_number(c.lineweight));
}

void write_entity_head(EntityWriteArgs& a, std::string_view type, std::string_view handle, const doc::Common& c,
                       std::string_view subclass, const std::string* xdict, const std::string* reactor) {
  DxfPairWriter& w = a.w;
  // Points into the context's map, as xdict may below, so that map must not change while the head
  // is being written.
  const DxfWriteContext::KeptRecord* kept = nullptr;
  if (!a.ctx.kept_entities.empty())
    if (auto h = doc::parse_hex_handle(handle))
      if (auto it = a.ctx.kept_entities.find(h->value); it != a.ctx.kept_entities.end()) kept = &it->second;
  // A dictionary handle passed by the caller wins; the kept one only fills the gap.
  if (!xdict && kept && !kept->xdict.empty()) xdict = &kept->xdict;
  w.text(0, type);
  w.text(5, handle);
  // The caller's reactor comes first, then those the writer holds for this handle. Duplicates are
  // not removed, and an empty list writes no group.
  std::vector<std::string> reactors;
  if (reactor) reactors.push_back(*reactor);
  if (!w.reactors.empty()) {
    if (auto h = doc::parse_hex_handle(handle)) {
      auto it = w.reactors.find(h->value);
      if (it != w.reactors.end()) reactors.insert(reactors.end(), it->second.begin(), it->second.end());
    }
  }
  if (!reactors.empty()) w.push_brace_group("ACAD_REACTORS", 330, reactors);
  if (xdict) w.push_brace_group("ACAD_XDICTIONARY", 360, {*xdict});
  w.text(330, a.owner);
  w.text(100, "AcDbEntity");
  if (a.paper_space) w.push_int_pair(67, 1);
  write_common_properties(w, c, nullptr);
  write_kept_color_name(w, c.color, kept ? kept->color_name : std::nullopt);
  // A NaN scale or one within 1e-12 of 1.0 is omitted, 1.0 being what a reader assumes when the
  // pair is absent.
  if (!std::isnan(c.ltscale()) && std::fabs(c.ltscale() - 1.0) > 1e-12) w.real(48, c.ltscale());
  if (!c.visible) w.push_int_pair(60, 1);
  if (std::holds_alternative<doc::Transparency::ByBlock>(c.transparency.v)) {
    w.push_int_pair(440, 0x1000000);
  } else if (const auto* p = std::get_if<doc::Transparency::Percent>(&c.transparency.v)) {
    // Transparency is capped at 90 percent and stored as opacity from 0 to 255 in the low byte: 50
    // gives 127, and 90 or more gives 25.
    int t = p->value > 90 ? 90 : p->value;
    w.push_int_pair(440, 0x2000000 + ((100 - t) * 255) / 100);
  }
  std::string_view ps = base::trim_unicode(c.plot_style());
  if (!ps.empty() && !base::ascii_iequal(ps, "ByLayer")) {
    // Keys in plot_style_handles must be upper case for this to match. A handle found there takes
    // precedence even for ByBlock, and another name without a handle writes nothing.
    auto it = w.plot_style_handles.find(base::ascii_to_upper(ps));
    if (it != w.plot_style_handles.end()) w.text(390, it->second);
    else if (base::ascii_iequal(ps, "ByBlock")) w.push_int_pair(380, 1);
  }
  // Kept pairs go out before the subclass marker, so they stay in the AcDbEntity section.
  if (kept)
    for (const doc::RawTag& t : kept->leading_pairs) w.pair(raw_pair_to_dxf_pair(t));
  if (!subclass.empty()) w.text(100, subclass);
}

void write_entity_pairs(EntityWriteArgs& a, const doc::Entity& e) {
  using doc::KindTag;
  // There is no default case: a kind missing from this list would be skipped without any output,
  // so a new KindTag needs a case here.
  switch (e.kind.tag()) {
    case KindTag::Line: case KindTag::Point: case KindTag::Circle: case KindTag::Arc: case KindTag::Ellipse:
    case KindTag::Ray: case KindTag::XLine: case KindTag::Spline: case KindTag::Helix:
      write_curve_entity(a, e);
      break;
    case KindTag::LwPolyline: case KindTag::Polyline3d: case KindTag::Region:
      write_polyline_entity(a, e);
      break;
    case KindTag::Text: case KindTag::MText: case KindTag::AttDef:
      write_text_entity(a, e);
      break;
    case KindTag::Insert:
      write_insert_entity(a, e);
      break;
    case KindTag::Dimension:
      write_dimension_entity(a, e);
      break;
    case KindTag::Leader: case KindTag::MLeader:
      write_leader_entity(a, e);
      break;
    case KindTag::Hatch: case KindTag::Solid: case KindTag::Trace: case KindTag::Face3d: case KindTag::MLine:
    case KindTag::Wipeout: case KindTag::Tolerance:
      write_fill_entity(a, e);
      break;
    case KindTag::Viewport: case KindTag::Image: case KindTag::Table:
      write_sheet_entity(a, e);
      break;
    case KindTag::Unknown:
      write_unknown_entity(a, e);
      break;
  }
}

}  // namespace quodra::io
