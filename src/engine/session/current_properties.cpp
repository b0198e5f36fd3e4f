// Current properties and the derived drafting settings.
#include "engine/session/current_properties.h"

#include <cmath>
#include <numbers>

#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Turns header variables of the current drawing into the properties of a new object and into the
// drafting settings in force. Typed readers at the top absorb a missing or wrongly typed variable,
// so the public functions only choose a fallback. Properties build up in two steps, the general
// ones first and then what depends on the entity kind. Settings do likewise: the session's copy
// takes the header's grid values, then the temporary override. Results are returned by value, and
// neither the session nor the drawing is changed.
const doc::HeaderMap* current_header(const Session& s) {
  const DocumentSlot* doc = s.current_document();
  return doc && doc->drawing ? &doc->drawing->header : nullptr;
}

std::optional<std::int64_t> int_var(const doc::HeaderMap& h, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(h, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

// The pointer refers to the string inside the header map, so it must be used before the header
// changes. A variable of another type gives null, just like a missing one.
const std::string* text_var(const doc::HeaderMap& h, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(h, name);
  return v ? std::get_if<std::string>(v) : nullptr;
}

// A number stored as an integer, a real or a text; none when missing, no number or not finite.
std::optional<double> number_var(const doc::HeaderMap& h, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(h, name);
  if (!v) return std::nullopt;
  std::optional<double> r = doc::header_value_as_real(*v);
  if (!r || !std::isfinite(*r)) return std::nullopt;
  return r;
}

}  // namespace

doc::Common current_properties(const Session& session) {
  doc::Common c = doc::default_common();
  const doc::HeaderMap* h = current_header(session);
  if (!h) return c;
  if (const std::string* layer = text_var(*h, "CLAYER")) c.layer = *layer;
  // A missing variable counts as 256, which matches neither branch below and so keeps the default
  // colour, as 300 does. Only the low 16 bits count: 65543 is read as 7.
  std::int64_t color = int_var(*h, "CECOLOR").value_or(256) & 0xFFFF;
  if (color == 0)
    c.color = doc::Color::by_block();
  else if (color >= 1 && color <= 255)
    c.color = doc::Color::index(std::uint8_t(color));
  if (const std::string* lt = text_var(*h, "CELTYPE")) c.linetype = *lt;
  if (auto lw = int_var(*h, "CELWEIGHT")) {
    // The low 16 bits are read as a signed number, so both -3 and 65533 give -3. Values outside
    // the branches, such as -1 or 212, keep the default weight.
    auto w = std::int16_t(std::uint16_t(*lw & 0xFFFF));
    if (w == -3)
      c.lineweight = doc::Lineweight::default_weight();
    else if (w == -2)
      c.lineweight = doc::Lineweight::by_block();
    else if (w >= 0 && w <= 211)
      c.lineweight = doc::Lineweight::mm100(std::uint16_t(w));
  }
  c.set_ltscale(number_var(*h, "CELTSCALE").value_or(1.0));
  if (const std::string* ps = text_var(*h, "CPLOTSTYLE")) c.set_plot_style(*ps);
  return c;
}

std::expected<doc::Common, CommandError> new_entity_properties(const Session& session, const doc::EntityKind& kind) {
  const doc::HeaderMap* h = current_header(session);
  if (!h) return std::unexpected(CommandError::no_active_document());
  doc::Common c = current_properties(session);
  // This must follow current_properties, because a true colour replaces the indexed one chosen
  // there. 0x102030 splits into red 16, green 32 and blue 48.
  if (auto rgb = int_var(*h, "CECOLOR_RGB"))
    c.color = doc::Color::rgb(std::uint8_t((*rgb >> 16) & 0xFF), std::uint8_t((*rgb >> 8) & 0xFF), std::uint8_t(*rgb & 0xFF));
  if (const DocumentSlot* doc = session.current_document(); doc && doc->drawing)
    if (doc::entity_is_annotative(*doc->drawing, kind)) c.set_anno_scales({doc::current_anno_scale(*doc->drawing)});
  using doc::KindTag;
  // Kinds not listed keep the default thickness, whatever THICKNESS holds.
  switch (kind.tag()) {
    case KindTag::Line: case KindTag::Point: case KindTag::Circle: case KindTag::Arc:
    case KindTag::LwPolyline: case KindTag::Solid:
      c.set_thickness(number_var(*h, "THICKNESS").value_or(0.0));
      break;
    default:
      break;
  }
  return c;
}

// Without a drawing the session's own values stand. With one, the header decides all three grid
// values, and an unusable entry gives the fixed fallback, not the session's value.
Settings drafting_grid_settings(const Session& session) {
  Settings s = session.settings;
  const doc::HeaderMap* h = current_header(session);
  if (!h) return s;
  auto point = [&](std::string_view name) -> std::optional<geom::Vec2> {
    const doc::HeaderValue* v = doc::header_var(*h, name);
    const geom::Vec3* p = v ? std::get_if<geom::Vec3>(v) : nullptr;
    if (!p || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
    return geom::Vec2{p->x, p->y};
  };
  auto snap = point("SNAPUNIT");
  // The pair is taken or refused as a whole: (0, 1) becomes (0.5, 0.5), without keeping the 1.
  s.snapunit = snap && snap->x > 0 && snap->y > 0 ? *snap : geom::Vec2{0.5, 0.5};
  auto grid = point("GRIDUNIT");
  // Zero is accepted here, unlike for the snap spacing, so (0, 1) stays as it is.
  s.gridunit = grid && grid->x >= 0 && grid->y >= 0 ? *grid : geom::Vec2{0.5, 0.5};
  // The header holds the snap angle in degrees.
  double ang = number_var(*h, "SNAPANG").value_or(0.0) * std::numbers::pi / 180.0;
  // number_var has refused non-finite input, but a huge finite angle can still overflow when
  // multiplied by pi.
  s.snapang = std::isfinite(ang) ? ang : 0.0;
  return s;
}

// Works on its own copy, so the stored settings return by themselves once the override ends.
Settings apply_temporary_override(Settings s, const TempOverride& o) {
  if (!s.tempoverrides) return s;
  switch (o.kind) {
    case TempOverride::Ortho:
      if (!(s.polarFlags & 8)) {
        s.orthomode = !s.orthomode;
        // Ortho and polar exclude each other, but only switching one on clears the other;
        // switching it off leaves the other as it was.
        if (s.orthomode) s.polarmode = false;
      }
      break;
    // A toggle: if the bit is already set, this override clears it. AllOff sets the bit instead,
    // so there the outcome does not depend on the earlier state.
    case TempOverride::SnapOff: s.osmode ^= 0x4000; break;
    case TempOverride::Tracking: s.otrack = !s.otrack; break;
    case TempOverride::Polar:
      s.polarmode = !s.polarmode;
      if (s.polarmode) s.orthomode = false;
      break;
    // Replaces the whole mask, bit 0x4000 included, so the one snap applies even when that bit was
    // set before.
    case TempOverride::OneSnap: s.osmode = o.snap_mode; break;
    case TempOverride::AllOff:
      s.osmode |= 0x4000;
      s.snapmode = s.polarmode = s.otrack = false;
      break;
    default: break;
  }
  return s;
}

Settings effective_drafting_settings(const Session& session) {
  return apply_temporary_override(drafting_grid_settings(session), session.temporary_override);
}

std::string current_textstyle_name(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  const doc::HeaderValue* v = slot && slot->drawing ? doc::header_var(slot->drawing->header, "TEXTSTYLE") : nullptr;
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string("Standard");
}

}  // namespace quodra::engine
