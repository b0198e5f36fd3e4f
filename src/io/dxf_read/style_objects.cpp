// Style objects of the OBJECTS section: named through the dictionaries that hold them,
// merged into the drawing's style lists by name, ASCII case ignored.
#include "io/dxf_read/style_objects.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "base/utf8.h"
#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/mleader_record.h"
#include "io/dxf_read/objects.h"
#include "io/dxf_read/pair_values.h"
#include "io/dxf_read/program_payloads.h"
#include "io/payloads/cell_styles_payload.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {

// Maps a colour number to a colour: 0 is by block, 1 to 255 is an index, and any other value is by
// layer. So 256, -3 and 40000 all give by layer, and the narrowing to eight bits only sees numbers
// that fit.
doc::Color cell_color(std::int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) return doc::Color::by_layer();
  if (v == 0) return doc::Color::by_block();
  if (v >= 1 && v <= 255) return doc::Color::index(std::uint8_t(v));
  return doc::Color::by_layer();
}

// Negative numbers are keywords here: -2 is by block and -3 the default weight. 0 to 211 is taken
// as hundredths of a millimetre, so 25 is 0.25 mm. Other 16-bit values, such as -1 or 212, fall to
// by layer, while a number outside 16 bits becomes by block, unlike in cell_color.
doc::Lineweight cell_lineweight(std::int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX || v == -2) return doc::Lineweight::by_block();
  if (v == -3) return doc::Lineweight::default_weight();
  if (v >= 0 && v <= 211) return doc::Lineweight::mm100(std::uint16_t(v));
  return doc::Lineweight::by_layer();
}

bool finite_positive(std::optional<double> v) { return v && std::isfinite(*v) && *v > 0; }

std::string record_handle_key(DxfPairs pairs) { return handle_key(pair_text_or(pairs, 5, "")); }

// The first entry whose name matches is replaced whole, in its place, so the later record wins and
// its spelling of the name is kept. The limit of 100,000 stops only new names; a match is still
// replaced when the list is full.
template <class T>
void put_by_name(std::vector<T>& list, T value) {
  for (T& old : list)
    if (base::ascii_iequal(old.name, value.name)) {
      old = std::move(value);
      return;
    }
  if (list.size() < 100'000) list.push_back(std::move(value));
}

}  // namespace

doc::TableStyle table_style_from_dxf(std::string_view name, DxfPairs pairs,
                                     std::optional<std::vector<doc::CellStyle>> kept) {
  doc::TableStyle t{std::string(name), 0.18, 0.06, true, true, {}};
  std::string scratch;
  // Without an AcDbTableStyle marker begin stays 0 and the whole record is read. The body ends at
  // the first extended data pair, so codes found there cannot pass for style values.
  std::size_t begin = 0, end = pairs.size();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 100 && pair_text(pairs[i], scratch) == "AcDbTableStyle") {
      begin = i + 1;
      break;
    }
  for (std::size_t i = begin; i < pairs.size(); ++i)
    if (pairs[i].code >= 1000) {
      end = i;
      break;
    }
  DxfPairs body = pairs.subspan(begin, end - begin);
  // Each 7 (text style name) opens a section that runs to the next 7 or the end of the body; what
  // stands before the first 7 is the head. With no 7 at all the whole body is head and no section
  // is read.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code == 7) starts.push_back(i);
  DxfPairs head = body.subspan(0, starts.empty() ? body.size() : starts.front());
  // Files of 2010 on give the style's version, a 280 of its own, before its description;
  // the 280 that suppresses the title comes after.
  if (!head.empty() && head.front().code == 280) head = head.subspan(1);
  // Valid only for k below starts.size(); both callers check that first.
  auto section = [&](std::size_t k) {
    std::size_t b = starts[k], e = k + 1 < starts.size() ? starts[k + 1] : body.size();
    return body.subspan(b, e - b);
  };
  // The table's own text height is that of the first section, Data. It and the head values are set
  // before the loop below, which hands t to standard_cell_style_of for the style each section
  // starts from.
  if (!starts.empty())
    if (auto h = pair_real_opt(section(0), 140); finite_positive(h)) t.text_height = *h;
  if (auto m = pair_real_opt(head, 40); m && std::isfinite(*m) && *m >= 0) t.margin = *m;
  // 280 and 281 are suppress flags, so the sense is turned round: 0 shows the row, anything else
  // hides it. A missing flag leaves the row shown.
  if (auto v = pair_int_opt(head, 280)) t.title = *v == 0;
  if (auto v = pair_int_opt(head, 281)) t.header = *v == 0;
  std::optional<double> margin_v;
  if (auto m = pair_real_opt(head, 41); m && std::isfinite(*m) && *m >= 0) margin_v = *m;

  constexpr const char* kSections[] = {"Data", "Header", "Title"};
  for (std::size_t k = 0; k < starts.size() && k < 3; ++k) {
    DxfPairs s = section(k);
    std::optional<doc::CellStyle> c = doc::standard_cell_style_of(t, kSections[k]);
    if (!c) continue;
    if (margin_v) c->margin_v = *margin_v;
    if (auto ts = pair_text_opt(s, 7)) {
      std::string_view trimmed = base::trim_ascii(*ts);
      if (!trimmed.empty()) c->text_style = std::string(trimmed);
    }
    // A height that differs only by rounding leaves the standard one untouched. The tolerance is
    // 1e-9 of the height, but never below 1e-9: against 0.18, a 0.1800000001 is ignored and a 0.25
    // is taken.
    if (auto h = pair_real_opt(s, 140);
        finite_positive(h) && std::abs(*h - c->text_height) > std::max(c->text_height, 1.0) * 1e-9)
      c->text_height = *h;
    if (auto a = pair_int_opt(s, 170); a && *a >= 1 && *a <= 9) c->align = std::uint8_t(*a);
    if (auto col = pair_int_opt(s, 62)) c->text_color = cell_color(*col);
    // The fill comes from the record alone: without a nonzero 283 the section has none, even if
    // the standard style it started from had one. A fill switched on without a 63 takes colour 7.
    c->fill.reset();
    if (auto f = pair_int_opt(s, 283); f && *f != 0) c->fill = cell_color(pair_int_or(s, 63, 7));
    // The order of this array is the order of the group codes, so it must not change. Entry j
    // reads its lineweight from 274 + j, its visibility from 284 + j and its colour from 64 + j;
    // inside_h, at 1, uses 275, 285 and 65. A missing code keeps the standard border's value.
    doc::CellBorder* borders[6] = {&c->borders.top,  &c->borders.inside_h, &c->borders.bottom,
                                   &c->borders.left, &c->borders.inside_v, &c->borders.right};
    for (int j = 0; j < 6; ++j) {
      if (auto lw = pair_int_opt(s, 274 + j)) borders[j]->lineweight = cell_lineweight(*lw);
      if (auto vis = pair_int_opt(s, 284 + j)) borders[j]->visible = *vis != 0;
      if (auto col = pair_int_opt(s, 64 + j)) borders[j]->color = cell_color(*col);
    }
    doc::table_style_put_cell_style(t, std::move(*c));
  }

  std::optional<std::vector<doc::CellStyle>> chosen;
  if (auto text = xdata_text_after_key(pairs, "CELLSTYLES"))
    if (auto p = parse_cell_styles_payload(*text); p && p->v == 1) chosen = std::move(p->styles);
  if (!chosen) chosen = std::move(kept);
  // A chosen list replaces the styles built from the sections instead of adding to them. Only its
  // first 64 entries are looked at, and blank names, though skipped, count towards the 64.
  if (chosen) {
    t.cell_styles.clear();
    for (std::size_t i = 0; i < chosen->size() && i < 64; ++i)
      if (!base::trim_unicode((*chosen)[i].name).empty()) doc::table_style_put_cell_style(t, std::move((*chosen)[i]));
  }
  return t;
}

doc::MLeaderStyle mleader_style_from_dxf(std::string_view name, DxfPairs pairs, const DxfReadContext& ctx) {
  doc::MLeaderStyle s = doc::standard_mleader_style();
  s.name = std::string(name);
  // A handle that is missing, unknown or leads to an empty name leaves the standard style's text
  // style in place.
  if (auto h = pair_text_opt(pairs, 342))
    if (auto it = ctx.text_style_names.find(handle_key(*h)); it != ctx.text_style_names.end() && !it->second.empty())
      s.text_style = it->second;
  auto size = [&](std::int32_t code, double& out) {
    if (auto v = pair_real_opt(pairs, code); finite_positive(v)) out = *v;
  };
  size(44, s.arrow_size);
  size(45, s.text_height);
  size(42, s.landing_gap);
  size(43, s.dogleg);
  s.annotative = pair_int_or(pairs, 296, 0) != 0;
  return s;
}

void apply_style_objects(DxfPairs objects_pairs, doc::Drawing& d, const DxfReadContext& ctx,
                         const PayloadIndex& payloads) {
  std::vector<PositionedRecord> records = split_records_with_positions(objects_pairs);
  // The names come from the dictionaries, not from the style records, so they are gathered from
  // all records before the loop. A style that no dictionary lists, or lists under an empty name,
  // is skipped.
  std::unordered_map<std::string, std::string> names = dictionary_entry_names(records);
  std::optional<std::vector<std::pair<std::string, std::vector<doc::CellStyle>>>> kept;
  if (auto text = dictionary_payload_text(payloads, "VANTEL_CELLSTYLES")) kept = read_kept_cell_styles_payload(*text);

  for (const auto& r : records) {
    if (r.type != "TABLESTYLE" && r.type != "MLEADERSTYLE") continue;
    auto it = names.find(record_handle_key(r.pairs));
    if (it == names.end() || it->second.empty()) continue;
    if (r.type == "MLEADERSTYLE") {
      put_by_name(d.mleader_styles, mleader_style_from_dxf(it->second, r.pairs, ctx));
      continue;
    }
    std::optional<std::vector<doc::CellStyle>> own;
    if (kept)
      for (auto& [style, list] : *kept)
        if (base::ascii_iequal(style, it->second)) {
          own = std::move(list);
          list.clear();  // a later style of the same name gets an empty list
          break;
        }
    put_by_name(d.table_styles, table_style_from_dxf(it->second, r.pairs, std::move(own)));
  }

  // These two and the table loop come after the style loop, so that d already holds the styles of
  // the file.
  apply_multileader_fixups(d, ctx, names);
  name_dim_override_refs(d, ctx);

  // Tables: the style their handle names, with that style's text height.
  for (const auto& [handle, style_handle] : ctx.pending_tables) {
    // A table may be in model space or in any layout, so the layouts are searched in turn until
    // the handle is found. A handle that leads to no entity, or to one that is not a table, is
    // passed over.
    doc::Entity* e = d.model.edit(doc::Handle{handle});
    for (std::size_t i = 0; !e && i < d.layouts.size(); ++i) e = d.layouts[i].entities.edit(doc::Handle{handle});
    doc::Table* t = e ? e->kind.get_if<doc::Table>() : nullptr;
    if (!t) continue;
    auto it = names.find(handle_key(style_handle));
    // An unnamed handle leaves the style name the table was read with, though its height is then
    // looked up under "Standard". If no style is found under the name used, the height is 0.18.
    if (it != names.end()) t->style = it->second;
    const doc::TableStyle* source = doc::table_style_by_name(d, it != names.end() ? std::string_view(it->second) : "Standard");
    t->text_height = source ? source->text_height : 0.18;
  }
}

}  // namespace quodra::io
