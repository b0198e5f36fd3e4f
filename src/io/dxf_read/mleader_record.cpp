// The multileader record walk: four levels (top, context, leader, leader line) opened and
// closed by their marker texts, with per-record limits on leaders, lines and points.
#include "io/dxf_read/mleader_record.h"

#include <cmath>

#include "base/ascii.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "io/dxf_read/dim_overrides.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {

// An empty handle and "0" both count as no handle. Callers assign the result outright, so a later
// null handle also clears one read earlier for the same field.
std::optional<std::string> pair_handle_text(const dxf::DxfPair& p) {
  std::string t = handle_key(dxf::pair_value_to_string(p));
  if (t.empty() || t == "0") return std::nullopt;
  return t;
}

// Matches by prefix after leading white space, so "  CONTEXT_DATA{" opens a context whether or not
// the brace follows.
bool starts(const dxf::DxfPair& p, std::string_view marker) {
  std::string t = dxf::pair_value_to_string(p);
  std::string_view v = t;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r')) v.remove_prefix(1);
  return v.starts_with(marker);
}

// Takes the codes base, base + 10 and base + 20 as x, y and z, so base 12 covers 12, 22 and 32.
// False means the code is not this point's, which lets callers chain several points in one
// condition.
bool set_coord(OptPoint& p, std::int32_t code, std::int32_t base, double v) {
  if (code == base) p.x = v;
  else if (code == base + 10) p.y = v;
  else if (code == base + 20) p.z = v;
  else return false;
  return true;
}

// The attributes of a block content, from the record's pairs of definition handle and
// text: each definition of the content's block placed by the content and given the
// text. Handles that name no attribute definition of that block add nothing.
std::vector<doc::Attrib> content_attributes(const doc::Drawing& d, const doc::Insert& content,
                                            const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<doc::Attrib> out;
  doc::SharedBlock block = doc::block_by_name(d, content.block);
  // An unknown block name gives no attributes rather than an error.
  if (!block) return out;
  const geom::Affine2 t = doc::insert_transform(content, {block->base_point.x, block->base_point.y});
  for (const auto& [handle, text] : pairs) {
    auto h = doc::parse_hex_handle(handle);
    // The handle may be unreadable, absent from the block, or name an entity of another kind; each
    // case ends in a null def and is skipped.
    const doc::SharedEntity* e = h ? block->entities.find(*h) : nullptr;
    const auto* def = e && *e ? (*e)->kind.get_if<doc::AttDef>() : nullptr;
    if (!def) continue;
    // The transform works on a copy wrapped as an entity kind, so the shared block definition
    // stays as it was.
    doc::EntityKind placed{def->text};
    doc::transform_entity(placed, t);
    doc::Attrib a;
    a.text = *placed.get_if<doc::Text>();
    // The record's text replaces the definition's own, while position, height and the rest come
    // from the placed copy.
    a.text.value = text;
    a.tag = def->tag;
    a.invisible = def->invisible;
    a.constant = def->constant;
    a.modes = def->modes;
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

MultileaderData multileader_data_from_pairs(DxfPairs pairs) {
  MultileaderData m;
  std::string scratch;
  std::size_t begin = 0;
  // After the first "AcDbMLeader" marker, else after the last marker of any name.
  std::optional<std::size_t> last100;
  // The search stops at "AcDbMLeader" so that a later marker cannot move the start. With no marker
  // at all the walk begins at the first pair.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 100) {
      if (pair_text(pairs[i], scratch) == "AcDbMLeader") {
        last100 = i;
        break;
      }
      last100 = i;
    }
  if (last100) begin = *last100 + 1;

  // The level decides what a code means: 302 is an attribute's text in Top but opens a leader in
  // Context, and 304 is the default text in Context but opens a line in Leader. A wrong level
  // would therefore store values in the wrong fields.
  enum Level { Top, Context, Leader, Line } level = Top;
  // The definition handle waiting for its text; a further 330 before the 302 replaces it.
  std::optional<std::string> pending;
  MultileaderLeader* leader = nullptr;
  std::vector<doc::Vec3>* line = nullptr;
  bool point_open = false;
  std::size_t lines = 0, points = 0;
  for (std::size_t i = begin; i < pairs.size(); ++i) {
    const dxf::DxfPair& p = pairs[i];
    const std::int32_t c = p.code;
    auto real = [&] { return pair_real_value(p); };
    auto integer = [&] { return dxf::pair_value_as_int(p); };
    switch (level) {
      case Top:
        if (c == 300) {
          // Any other 300 text leaves the walk in Top.
          if (starts(p, "CONTEXT_DATA")) level = Context;
        } else if (set_coord(m.content_scale, c, 10, real())) {
        } else if (c == 41) m.dogleg_length = real();
        else if (c == 42) m.arrow_size = real();
        else if (c == 43) m.block_rotation = real();
        else if (c == 170) m.leader_line_type = integer();
        else if (c == 172) m.content_type = integer();
        else if (c == 291) m.dogleg_enabled = integer() != 0;
        else if (c == 340) m.style_handle = pair_handle_text(p);
        else if (c == 343) m.text_style_handle = pair_handle_text(p);
        else if (c == 344) m.block_handle = pair_handle_text(p);
        else if (c == 173) {
          // Only fills a gap, while the context assigns its 174 and 175 outright. The context's
          // value thus wins whichever comes first.
          if (!m.text_left_attachment) m.text_left_attachment = integer();
        } else if (c == 95) {
          if (!m.text_right_attachment) m.text_right_attachment = integer();
        } else if (c == 330) pending = pair_handle_text(p);
        else if (c == 302) {
          if (pending && m.attributes.size() < 4096) m.attributes.emplace_back(*pending, dxf::pair_value_to_string(p));
          // Cleared even when nothing was stored, so a text without a handle of its own is never
          // paired with an earlier one.
          pending.reset();
        }
        break;
      case Context:
        if (c == 301) level = Top;
        else if (c == 302) {
          if (!starts(p, "LEADER")) break;
          level = Leader;
          if (m.leaders.size() < 256) {
            // Growing the vector may move the leaders, so the pointer is taken afresh after each
            // addition.
            m.leaders.emplace_back();
            leader = &m.leaders.back();
          } else {
            // Past 256 leaders the level is still entered, with nowhere to store. Otherwise the
            // dropped leader's 10 and 20 would be read as the context's base point.
            leader = nullptr;
          }
        } else if (set_coord(m.base_point, c, 10, real()) || set_coord(m.text_location, c, 12, real()) ||
                   set_coord(m.text_direction, c, 13, real()) || set_coord(m.block_position, c, 15, real()) ||
                   set_coord(m.block_scale, c, 16, real())) {
        } else if (c == 41) m.text_height = real();
        else if (c == 42) m.text_rotation = real();
        else if (c == 43) m.text_width = real();
        else if (c == 45) m.line_spacing_factor = real();
        else if (c == 46) m.context_block_rotation = real();
        else if (c == 140) m.context_arrow_size = real();
        else if (c == 170) m.line_spacing_style = integer();
        else if (c == 171) m.text_alignment = integer();
        else if (c == 174) m.text_left_attachment = integer();
        else if (c == 175) m.text_right_attachment = integer();
        else if (c == 290) m.has_text = integer() != 0;
        else if (c == 296) m.has_block = integer() != 0;
        else if (c == 304) m.default_text = dxf::pair_value_to_string(p);
        else if (c == 340) m.context_text_style_handle = pair_handle_text(p);
        else if (c == 341) m.context_block_handle = pair_handle_text(p);
        break;
      case Leader:
        // A closing text of an outer level is accepted here too, so a missing 303 does not keep
        // the walk inside the leader.
        if (c == 303) level = Context;
        else if (c == 301) level = Top;
        else if (c == 304) {
          if (!starts(p, "LEADER_LINE")) break;
          level = Line;
          line = nullptr;
          point_open = false;
          // The limit of 4096 counts lines over the whole record, not for each leader. Lines
          // beyond it, or inside a dropped leader, are walked with a null pointer and their points
          // ignored.
          if (leader && lines < 4096) {
            leader->lines.emplace_back();
            line = &leader->lines.back();
            ++lines;
          }
        } else if (leader && set_coord(leader->point, c, 10, real())) {
        } else if (leader && c == 40) leader->dogleg_length = real();
        break;
      case Line:
        if (c == 305) level = Leader;
        else if (c == 303) level = Context;
        else if (c == 301) level = Top;
        else if (c == 10) {
          // Each 10 starts a new point with y and z at 0. The point is marked closed first, so
          // that when the limit drops it, its 20 and 30 cannot change the last point kept.
          point_open = false;
          if (line && points < 100'000) {
            line->push_back({real(), 0, 0});
            ++points;
            point_open = true;
          }
        } else if ((c == 20 || c == 30) && point_open) {
          (c == 20 ? line->back().y : line->back().z) = real();
        }
        break;
    }
  }
  return m;
}

doc::MLeader mleader_from_data(const MultileaderData& m) {
  doc::MLeader out;
  for (std::size_t k = 0; k < m.leaders.size(); ++k)
    for (const auto& l : m.leaders[k].lines) {
      if (l.empty()) continue;
      out.leaders.push_back(l);
      // The landing holds one point only, so lines of the second and later leaders carry their own
      // leader's point as their last vertex. Lines of the first leader do not.
      if (k > 0 && m.leaders[k].point.present()) out.leaders.back().push_back(m.leaders[k].point.value());
    }
  // Line type 0 means no leader lines. Clearing them before the dogleg is worked out also makes
  // that 0.
  if (m.leader_line_type == 0) out.leaders.clear();

  out.landing = {0, 0, 0};
  bool landed = false;
  // The first leader with a point gives the landing; failing that the base point, the text
  // location, then the block position, and at last the origin.
  for (const auto& l : m.leaders)
    if (l.point.present()) {
      out.landing = l.point.value();
      landed = true;
      break;
    }
  for (const OptPoint* p : {&m.base_point, &m.text_location, &m.block_position})
    if (!landed && p->present()) {
      out.landing = p->value();
      landed = true;
    }

  out.dogleg = 0;
  // An absent flag compares unequal to false, so only an explicit false turns the dogleg off.
  if (!out.leaders.empty() && m.dogleg_enabled != false) {
    std::optional<double> len;
    // The first leader that gives a length wins, even with 0; the record's own length is the
    // fallback, and a negative one becomes 0.
    for (const auto& l : m.leaders)
      if (l.dogleg_length) {
        len = l.dogleg_length;
        break;
      }
    if (!len) len = m.dogleg_length;
    out.dogleg = std::max(0.0, len.value_or(0.0));
  }
  out.arrow_size = 0.18;
  if (m.arrow_size && *m.arrow_size > 0) out.arrow_size = *m.arrow_size;
  // The context's size overrides the record's only when positive: 0.5 with 0.25 gives 0.25, but
  // 0.5 with 0 stays 0.5.
  if (m.context_arrow_size && *m.context_arrow_size > 0) out.arrow_size = *m.context_arrow_size;
  out.spline = m.leader_line_type == 2;
  out.style = "Standard";

  // The content type is asked only when the flag is absent, and block content rules out text. With
  // has_block false, has_text absent and type 1, the result has neither.
  bool block = m.has_block ? *m.has_block : m.content_type == 1;
  bool text = !block && (m.has_text ? *m.has_text : m.content_type == 2);
  if (text) {
    doc::MText t;
    t.insert = m.text_location.present() ? m.text_location.value() : out.landing;
    t.height = m.text_height && *m.text_height > 0 ? *m.text_height : 0.18;
    t.width = m.text_width ? std::max(0.0, *m.text_width) : 0.0;
    const double dx = m.text_direction.x.value_or(0), dy = m.text_direction.y.value_or(0);
    // The rotation beside the direction is taken when the direction is its cosine and
    // sine, as the writers give them, so that a saved rotation reads back bit for bit.
    const bool rotation_agrees =
        m.text_rotation && std::cos(*m.text_rotation) == dx && std::sin(*m.text_rotation) == dy;
    // Without an agreeing rotation the direction decides: (0, 1) gives a quarter turn. A missing
    // or zero direction has no angle, so the stored rotation is used, or 0.
    if (m.text_direction.present() && !(dx == 0 && dy == 0) && !rotation_agrees)
      t.rotation = std::atan2(dy, dx);
    else
      t.rotation = m.text_rotation.value_or(0.0);
    std::int64_t column = std::clamp<std::int64_t>(m.text_alignment.value_or(1), 1, 3);
    // A landing to the right of the text's insertion point selects the right-hand attachment,
    // otherwise the left. The other side's value stands in when the chosen one is absent.
    std::optional<std::int64_t> a = out.landing.x > t.insert.x
                                        ? (m.text_right_attachment ? m.text_right_attachment : m.text_left_attachment)
                                        : (m.text_left_attachment ? m.text_left_attachment : m.text_right_attachment);
    std::int64_t row = 0;
    if (a == 2 || a == 9) row = 3;
    else if (a == 3 || a == 4 || a == 5) row = 6;
    // Rows 0, 3 and 6 plus columns 1 to 3 give the attachment numbers 1 to 9. Attachment 2 with
    // alignment 2 gives 3 + 2 = 5; an absent or unlisted attachment keeps row 0.
    t.attach = std::uint8_t(row + column);
    t.style = "Standard";
    // The text is taken as the file holds it: multileader texts carry no caret notation.
    t.contents = m.default_text.value_or("");
    t.line_spacing = m.line_spacing_factor && *m.line_spacing_factor > 0 ? *m.line_spacing_factor : 1.0;
    t.line_spacing_exact = m.line_spacing_style == 2;
    out.text = std::move(t);
  } else if (block) {
    doc::Insert b;
    b.insert = m.block_position.present() ? m.block_position.value() : out.landing;
    doc::Vec3 s = m.block_scale.present() ? m.block_scale.value()
                  : m.content_scale.present() ? m.content_scale.value()
                                              : doc::Vec3{1, 1, 1};
    // A coordinate the record lacks arrives here as 0, so a scale with only x = 2 becomes (2, 1,
    // 1).
    for (double* c : {&s.x, &s.y, &s.z})
      if (*c == 0) *c = 1;
    b.scale = s;
    b.rotation = m.context_block_rotation ? *m.context_block_rotation : m.block_rotation.value_or(0.0);
    out.block = std::move(b);
  }
  return out;
}

void apply_multileader_fixups(doc::Drawing& d, const DxfReadContext& ctx,
                              const std::unordered_map<std::string, std::string>& dictionary_entry_names) {
  // Null for an absent key, an unknown one and an empty name alike, so callers need a single test.
  // The pointer leads into the map and copies nothing.
  auto named = [](const std::unordered_map<std::string, std::string>& map, const std::optional<std::string>& key) {
    const std::string* out = nullptr;
    if (key)
      if (auto it = map.find(*key); it != map.end() && !it->second.empty()) out = &it->second;
    return out;
  };
  for (const DxfReadContext::MLeaderFixup& r : ctx.pending_mleaders) {
    doc::Entity* e = edit_read_entity(d, doc::Handle{r.handle});
    doc::MLeader* m = e ? e->kind.get_if<doc::MLeader>() : nullptr;
    if (!m) continue;
    // A style that cannot be named leaves the "Standard" set when the geometry was built.
    if (const std::string* s = named(dictionary_entry_names, r.style)) m->style = *s;
    // The context's handle first, then the record's own: the first that names a record.
    auto first_named = [&](const std::unordered_map<std::string, std::string>& map, const std::optional<std::string>& a,
                           const std::optional<std::string>& b) {
      const std::string* out = named(map, a);
      return out ? out : named(map, b);
    };
    if (m->text)
      if (const std::string* s = first_named(ctx.text_style_names, r.text_style, r.top_text_style)) m->text->style = *s;
    if (m->block) {
      if (const std::string* b = first_named(ctx.block_record_names, r.block, r.top_block)) m->block->block = *b;
      else m->block.reset();
    }
    // Must follow the naming above, because the definitions are looked up through the content's
    // block name. Content just dropped is passed over.
    if (m->block && !r.attributes.empty()) m->block->attribs = content_attributes(d, *m->block, r.attributes);
  }
}

// Handles and attribute texts in the data are not carried into the result; only the fixups bring
// those in.
doc::MLeader read_mleader_geometry(DxfPairs pairs) { return mleader_from_data(multileader_data_from_pairs(pairs)); }

}  // namespace quodra::io
