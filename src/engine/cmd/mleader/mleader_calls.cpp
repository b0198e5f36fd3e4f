// The structured multileader and leader calls.
#include "engine/cmd/mleader/mleader_calls.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/mleader/mleader_build.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Reads the arguments of the two structured calls, checks them, and adds the resulting entities to
// the current space. A multileader passes through the shared build and option steps and becomes
// one entity; a leader is filled in here and may be followed by a separate text entity. Arguments
// are checked before the first entity is added, so a bad call is refused with the drawing
// untouched. Messages from the block lookup are wrapped so that they name the call.
constexpr std::string_view kMleader = "mleader";
constexpr std::string_view kLeader = "leader";

// The options are read in a fixed order: the attachment before the block's name, so a
// bad attachment is reported even when the block is missing too.
std::expected<MleaderOptions, CommandError> parse_mleader_options(const Session& session, const Json& args) {
  // Starts from the defaults, a straight leader and a centred block, which also hold when the
  // arguments are not an object.
  MleaderOptions o;
  if (!args.is_object()) return o;
  if (const std::optional<std::string_view> t = arg_str(args, "leaderType")) {
    const std::string lower = base::ascii_to_lower(*t);
    if (lower == "straight") o.leader_type = MleaderLeaderType::Straight;
    else if (lower == "spline") o.leader_type = MleaderLeaderType::Spline;
    else if (lower == "none") o.leader_type = MleaderLeaderType::None;
    else return std::unexpected(invalid_params_str(kMleader, "`leaderType` must be \"straight\", \"spline\" or \"none\""));
  }
  const std::optional<std::string_view> block = arg_str(args, "block");
  // Without a block the attachment is not looked at, so a bad `blockAttach` alone is not reported.
  if (!block) return o;
  if (const std::optional<std::string_view> a = arg_str(args, "blockAttach")) {
    const std::string lower = base::ascii_to_lower(*a);
    if (lower == "insertion") o.center_attachment = false;
    else if (lower != "center") return std::unexpected(invalid_params_str(kMleader, "`blockAttach` must be \"center\" or \"insertion\""));
  }
  std::expected<std::string, CommandError> name = resolve_mleader_block(session, *block);
  if (!name) return std::unexpected(invalid_params(kMleader, name.error().text()));
  // Holds the drawing's spelling of the name, not the caller's.
  o.block = std::move(*name);
  return o;
}

// An absent text becomes an empty string, which build_mleader takes as no text content.
std::string text_arg(const Json& args) {
  const std::optional<std::string_view> t = arg_str(args, "text");
  return t ? std::string(*t) : std::string();
}

// The name is returned without checking that such a style exists; the caller deals with a failed
// lookup.
std::string current_dimstyle(const doc::Drawing& d) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, "DIMSTYLE"))
    if (const auto* t = std::get_if<std::string>(v)) return *t;
  return "Standard";
}

}  // namespace

HandlerResult mleader_api(Session& session, const Json& args) {
  const std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params_str(kMleader, "`points` (arrow … landing) is required"));
  // The options come before the count of points, because the leader type decides whether a single
  // point is enough.
  std::expected<MleaderOptions, CommandError> options = parse_mleader_options(session, args);
  if (!options) return std::unexpected(options.error());
  // One point with leader type none is the location of the content. An empty list fails the next
  // check whatever the type, since this needs exactly one point.
  const bool location_only = points->size() == 1 && options->leader_type == MleaderLeaderType::None;
  if (points->size() < 2 && !location_only)
    return std::unexpected(invalid_params_str(kMleader, "need an arrowhead and a landing point"));
  // The landing is asked for in each case; apply_mleader_options sets it back to zero when the
  // leader type is none.
  std::optional<doc::MLeader> built = build_mleader(session, *points, text_arg(args), true);
  if (!built) return std::unexpected(invalid_params_str(kMleader, "bad points"));
  std::expected<doc::EntityKind, CommandError> geometry = apply_mleader_options(session, std::move(*built), *options);
  if (!geometry) return std::unexpected(geometry.error());
  // The steps before this one take the session as const, so this is the first that can change the
  // drawing.
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(*geometry));
  if (!h) return std::unexpected(h.error());
  return Json{{"handle", doc::handle_hex(*h)}};
}

HandlerResult leader_api(Session& session, const Json& args) {
  const std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params_str(kLeader, "`points` is required"));
  if (points->size() < 2) return std::unexpected(invalid_params_str(kLeader, "need 2+ points"));
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string style = current_dimstyle(*slot->drawing);
  const doc::DimStyle* dim_style = doc::dim_style_by_name(*slot->drawing, style);
  // Falls back to 0.18 when the header names a style the drawing does not define. The height is
  // copied out here, so nothing from the style record is needed once entities are being added.
  const double h = dim_style ? dim_style->text_height : 0.18;

  doc::Leader leader;
  for (const geom::Vec2& p : *points) leader.vertices.push_back({p.x, p.y, 0});
  leader.style = style;
  leader.arrow = true;
  leader.spline = false;
  std::expected<doc::Handle, CommandError> lh = add_entity_to_current_space(session, std::move(leader));
  if (!lh) return std::unexpected(lh.error());
  // The leader's handle goes first and the text's, if there is one, second; callers tell them
  // apart by position.
  Json handles = Json::array({doc::handle_hex(*lh)});

  // Tests for presence and type rather than for content, so an empty string still makes a text
  // entity while a number is passed over.
  if (args.is_object() && args.contains("text") && args["text"].is_string()) {
    doc::MText t;
    t.style = "Standard";
    t.contents = args["text"].get<std::string>();
    // Half the text height to the right and up: with a height of 0.25 a last point of (4,2) gives
    // (4.125,2.125).
    t.insert = {points->back().x + h / 2, points->back().y + h / 2, 0};
    t.height = h;
    t.attach = 4;
    std::expected<doc::Handle, CommandError> th = add_entity_to_current_space(session, std::move(t));
    if (!th) return std::unexpected(th.error());
    handles.push_back(doc::handle_hex(*th));
  }
  return Json{{"handles", std::move(handles)}};
}

}  // namespace quodra::engine
