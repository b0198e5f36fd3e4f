// Construction of new multileaders.
#include "engine/cmd/mleader/mleader_build.h"

#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/block_definition.h"
#include "doc/common.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/extents/extents.h"
#include "doc/header_vars.h"
#include "engine/blocks/block_command_helpers.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Turns picked points and a text into a multileader value, then reworks that value for the chosen
// leader type and block content. The first step takes sizes and the text's place from the current
// style; the second works only from what the first stored, reading the side of the content back
// from the landing and the first leader point. Nothing here changes the drawing: the session is
// const throughout and the result goes back to the caller.
const doc::Drawing* current_drawing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

// A style name that names no style falls back to the first record rather than failing:
// a drawing read from elsewhere may name a style it never defined.
doc::MLeaderStyle current_mleader_style(const doc::Drawing& d) {
  // The name stays "Standard" when the header variable is missing or does not hold a string.
  std::string name = "Standard";
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CMLEADERSTYLE"))
    if (const auto* t = std::get_if<std::string>(v)) name = *t;
  if (const doc::MLeaderStyle* s = doc::mleader_style_by_name(d, name)) return *s;
  if (!d.mleader_styles.empty()) return d.mleader_styles.front();
  return doc::standard_mleader_style();
}

}  // namespace

std::optional<doc::MLeader> build_mleader(const Session& session, const std::vector<geom::Vec2>& points,
                                          std::string_view text, bool with_landing) {
  const doc::Drawing* d = current_drawing(session);
  if (points.empty() || !d) return std::nullopt;
  const doc::MLeaderStyle style = current_mleader_style(*d);
  const geom::Vec2 first = points.front(), last = points.back();
  // The content goes to the left only when the landing lies left of the arrowhead. A single point
  // or a vertical leader gives the right side.
  const double sign = points.size() >= 2 && last.x < first.x ? -1.0 : 1.0;
  const double landing_length = with_landing ? style.dogleg : 0.0;

  doc::MLeader m;
  std::vector<geom::Vec3> line;
  // The last point is left out because it becomes the landing: (0,0), (5,5), (10,5) gives a line
  // of two points and a landing at (10,5).
  for (std::size_t i = 0; i + 1 < points.size(); ++i) line.push_back({points[i].x, points[i].y, 0});
  m.leaders.push_back(std::move(line));
  m.landing = {last.x, last.y, 0};
  m.dogleg = landing_length;
  m.style = style.name.empty() ? std::string("Standard") : style.name;
  m.arrow_size = style.arrow_size;
  if (!text.empty()) {
    doc::MText t;
    t.style = style.text_style;
    t.contents = newlines_to_mtext_breaks(text);
    // With a gap of 0.09 and a landing of 0.36, a landing point at x = 10 puts the text at 10.45,
    // or at 9.55 when the content is on the left.
    t.insert = {last.x + sign * (style.landing_gap + landing_length), last.y, 0};
    t.height = style.text_height;
    t.width = 0;
    t.rotation = 0;
    t.attach = sign > 0 ? 4 : 6;
    m.text = std::move(t);
  }
  return m;
}

std::expected<doc::EntityKind, CommandError> apply_mleader_options(const Session& session, doc::EntityKind geometry,
                                                                   const MleaderOptions& options) {
  doc::MLeader* m = geometry.get_if<doc::MLeader>();
  if (!m) return geometry;
  m->spline = options.leader_type == MleaderLeaderType::Spline;
  // The side must be read before the leaders are cleared below, since it depends on their first
  // point. Both emptiness checks guard the front() calls.
  const bool left = !m->leaders.empty() && !m->leaders.front().empty() && m->landing.x < m->leaders.front().front().x;
  const double sign = left ? -1.0 : 1.0;
  if (options.leader_type == MleaderLeaderType::None) {
    m->leaders.clear();
    // With the landing length at zero, block content placed below starts on the landing point
    // itself.
    m->dogleg = 0;
    if (m->text) {
      m->text->insert = m->landing;
      m->text->attach = 1;
    }
  }
  if (!options.block) return geometry;

  doc::Insert ref;
  ref.block = *options.block;
  ref.insert = {m->landing.x + sign * m->dogleg, m->landing.y, m->landing.z};
  if (options.center_attachment) {
    const doc::Drawing* d = current_drawing(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    // The insert is wrapped in a temporary entity just to measure its extents.
    const doc::Entity probe = doc::new_entity_with_defaults(ref, doc::Handle{0});
    const geom::Extents box = doc::entity_extents(*d, probe);
    if (!box.is_empty()) {
      const geom::Vec2 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
      if (std::isfinite(centre.x) && std::isfinite(centre.y)) {
        // Shifts the insert by its distance from the centre of the box. With the insert at
        // (10.36,5) and the centre at (10.86,5.5) it moves to (9.86,4.5), which brings the centre
        // onto the content point. Empty or non-finite extents leave it where it was.
        ref.insert.x = 2 * ref.insert.x - centre.x;
        ref.insert.y = 2 * ref.insert.y - centre.y;
      }
    }
  }
  m->text.reset();
  m->block = std::move(ref);
  return geometry;
}

std::expected<std::string, CommandError> resolve_mleader_block(const Session& session, std::string_view name) {
  const std::string_view trimmed = base::trim_ascii(name);
  const doc::Drawing* d = current_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const doc::SharedBlock b = doc::block_by_name(*d, trimmed);
  // A name starting with an asterisk is reported as not found even when such a block exists.
  if (!b || b->name.starts_with('*'))
    return std::unexpected(CommandError::message(fmt::format("Block \"{}\" not found.", trimmed)));
  return b->name;
}

}  // namespace quodra::engine
