// dimspace, breakline and tolerance.
#include "engine/cmd/dimedit/dimension_tool_calls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_text.h"
#include "base/utf8.h"
#include "doc/block_definition.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "doc/tolerance_frame.h"
#include "doc/tolerance_text.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dimedit/dimedit_internal.h"
#include "engine/curves/piece_gathering.h"
#include "engine/dimensions/datum_args.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using dimedit_detail::xy;

// Carries out three structured calls: evening out the gaps between parallel dimensions, drawing a
// break line, and placing a tolerance frame. Each checks its arguments first and turns to the
// drawing's contents only once they hold. For a break line the symbol outline is fetched as a
// vertex chain, then scaled, turned and fitted between the two points, and added as one polyline.
// For a tolerance, the JSON rows become frame text, which is read back to make sure it holds
// something before the entity is added. The interactive commands reuse these steps, so a change
// here reaches them too.
CommandError fail(std::string text) { return CommandError::message(std::move(text)); }

double dist(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The chain travelled the other way: each arc keeps its sweep by moving its bulge, negated,
// to the piece's new start vertex.
std::vector<geom::PolyVertex> reversed_chain(const std::vector<geom::PolyVertex>& chain) {
  // A bulge belongs to the vertex where its arc starts. For A, B, C with bulges 0.5, 0.2, 0 the
  // result is C, B, A with -0.2, -0.5, 0: the arc from B to C now starts at C. The last vertex
  // gets 0 because no piece leaves it.
  std::vector<geom::PolyVertex> out;
  for (std::size_t i = chain.size(); i-- > 0;) {
    const double bulge = i > 0 ? -chain[i - 1].bulge : 0.0;
    out.push_back(geom::PolyVertex{chain[i].p, bulge, 0, 0});
  }
  return out;
}

}  // namespace

// Moves the chosen dimensions to equal steps away from the base dimension, which itself stays put.
// Targets that are not linear or aligned dimensions are passed over and not counted in `spaced`.
HandlerResult dimspace_api(Session& session, const Json& args) {
  std::optional<doc::Handle> base;
  if (args.is_object() && args.contains("base")) base = json_value_as_handle(args["base"]);
  if (!base) return std::unexpected(invalid_params("dimspace", "`base` dimension is required"));
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  // The base may also be among the handles. Left in, it would be given a place in the row and move
  // away from itself.
  std::erase(targets->handles, *base);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Dimension* b = find_dimension(*slot->drawing, *base);
  if (!b) return std::unexpected(invalid_params("dimspace", "`base` is not a dimension"));
  const doc::DimStyle style = dimension_effective_style(*slot->drawing, *b);
  double step = 0;
  // Zero is an accepted spacing and puts the dimensions on the base's own line. A missing,
  // non-numeric, negative or non-finite value falls through to the automatic step instead of
  // failing.
  if (args.contains("spacing") && args["spacing"].is_number() && std::isfinite(args["spacing"].get<double>()) &&
      args["spacing"].get<double>() >= 0) {
    step = args["spacing"].get<double>();
  } else {
    // The style's own scale comes first, then the drawing's DIMSCALE, then 1. The negated
    // comparison also rejects NaN. With a baseline spacing of 0.38 and a scale of 2 the step is 2
    // * 0.38 * 2 = 1.52.
    double k = style.scale;
    if (!(std::isfinite(k) && k > 0)) {
      k = doc::header_real_or(slot->drawing->header, "DIMSCALE", 1.0);
      if (!(std::isfinite(k) && k > 0)) k = 1;
    }
    step = 2 * style.baseline_spacing * k;
  }
  const std::optional<geom::Vec2> a = dimension_line_direction(*b);
  if (!a) return std::unexpected(invalid_params("dimspace", "base must be a linear or aligned dimension"));
  // The normal is the line direction turned a quarter turn to the left. Offsets are measured along
  // it from the base's definition point.
  const geom::Vec2 n{-a->y, a->x};
  const geom::Vec2 v = xy(b->defpt);
  // The cross product tells on which side of its measured point the base line lies, and the row
  // grows away from that point. With direction (1, 0), a base line above the point gives 1 and one
  // below gives -1; a line exactly through the point counts as 1.
  const double side = a->x * (v.y - b->p13.y) - a->y * (v.x - b->p13.x) < 0 ? -1.0 : 1.0;

  // Pairs of signed offset and handle; a positive offset lies outward of the base. Dimensions on
  // the inner side get negative offsets, sort first and are moved outward with the rest.
  std::vector<std::pair<double, doc::Handle>> order;
  for (doc::Handle h : targets->handles)
    if (const doc::Dimension* d = find_dimension(*slot->drawing, h); d && is_linear_or_aligned(*d))
      order.emplace_back(geom::dot(xy(d->defpt) - v, n) * side, h);
  // Sorting keeps the dimensions in their present sequence. With the base at y = 5, outward up and
  // a step of 2, lines at 12 and 8 have offsets 7 and 3, so the one at 8 goes to 7 and the one at
  // 12 goes to 9. Equal offsets stay in the order of the handles, and std::strong_order gives even
  // NaN a fixed place, which a plain less-than would not.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& x, const auto& y) { return std::strong_order(x.first, y.first) < 0; });
  // The mutable drawing is asked for only when there is something to move.
  if (!order.empty()) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    for (std::size_t i = 0; i < order.size(); ++i) {
      const geom::Vec2 target = v + n * (side * step * double(i + 1));
      auto moved = move_dimension_line(d, order[i].second, n, target);
      if (!moved) return std::unexpected(fail(doc::doc_error_display(moved.error())));
    }
  }
  return json_set_locked_count(Json{{"spaced", order.size()}}, targets->locked);
}

double session_dimscale(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 1.0;
  const double s = doc::header_dimscale(*slot->drawing);
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

std::expected<std::vector<geom::PolyVertex>, CommandError> breakline_symbol(const Session& session,
                                                                            std::optional<std::string_view> block) {
  // The zigzag is one unit wide, from x = -0.5 to 0.5, so with it the size is the symbol's width.
  // A missing and an empty name mean the same.
  if (!block || block->empty())
    return std::vector<geom::PolyVertex>{{{-0.5, 0}}, {{-0.25, 0.5}}, {{0.25, -0.5}}, {{0.5, 0}}};
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedBlock def = doc::block_by_name(*slot->drawing, *block);
  if (!def) return std::unexpected(fail(fmt::format("Block \"{}\" not found.", *block)));
  std::vector<geom::Vec2> defpoints;
  std::vector<std::vector<geom::PolyVertex>> chains;
  def->entities.for_each([&](const doc::Entity& e) {
    // Points on the Defpoints layer, in any letter case, mark the symbol's two ends and are not
    // drawn. The order in which the block holds them sets the symbol's direction.
    if (const auto* p = e.kind.get_if<doc::Point>(); p && base::ascii_iequal(e.common.layer, "Defpoints")) {
      defpoints.push_back(xy(p->p));
      return;
    }
    // Open chains of two or more vertices can be joined; closed ones have no free end. The cap
    // bounds the search below, which goes through the remaining chains again for each piece it
    // adds.
    if (std::optional<doc::LwPolyline> pl = entity_as_polyline(e.kind);
        pl && pl->vertices.size() >= 2 && !pl->closed && chains.size() < 20000)
      chains.push_back(pl->vertices);
  });
  if (defpoints.size() != 2)
    return std::unexpected(fail(fmt::format("Block \"{}\" needs exactly two points on the Defpoints layer.", *block)));
  const geom::Vec2 d0 = defpoints[0], d1 = defpoints[1];
  // The joining tolerance is a millionth of the distance between the two points, so it follows the
  // block's own scale. Points 2 apart allow gaps of 0.000002. Coinciding points would make it
  // zero, which is refused.
  const double tol = dist(d0, d1) * 1e-6;
  if (!(std::isfinite(tol) && tol > 0))
    return std::unexpected(fail(fmt::format("The two Defpoints points of block \"{}\" coincide.", *block)));
  std::vector<geom::PolyVertex> outline{geom::PolyVertex{d0}};
  const CommandError broken =
      fail(fmt::format("The lines of block \"{}\" must run from one Defpoints point to the other.", *block));
  // Each pass uses up one chain, so the walk ends at the second point or fails once no unused
  // chain touches the current end. Where several chains meet, the first one found is followed and
  // there is no turning back.
  while (true) {
    const geom::Vec2 end = outline.back().p;
    std::optional<std::size_t> pick;
    bool reverse = false;
    for (std::size_t i = 0; i < chains.size() && !pick; ++i) {
      if (dist(chains[i].front().p, end) <= tol)
        pick = i;
      else if (dist(chains[i].back().p, end) <= tol)
        pick = i, reverse = true;
    }
    if (!pick) return std::unexpected(broken);
    // The chain is taken out by putting the last one in its place, so the order of the remaining
    // chains changes, and with it which one is found first at a later fork.
    std::vector<geom::PolyVertex> chain = std::move(chains[*pick]);
    chains[*pick] = std::move(chains.back());
    chains.pop_back();
    if (reverse) chain = reversed_chain(chain);
    // The shared vertex is kept once, at the position already in the outline. It has to take over
    // the new chain's first bulge, or an arc starting there would turn straight.
    outline.back().bulge = chain.front().bulge;
    outline.insert(outline.end(), chain.begin() + 1, chain.end());
    if (dist(outline.back().p, d1) <= tol) break;
  }
  // Widths from the block's polylines are dropped, and the end vertex gets no bulge since no piece
  // follows it.
  for (geom::PolyVertex& v : outline) v.start_width = v.end_width = 0;
  outline.back().bulge = 0;
  return outline;
}

double vertex_list_span(const std::vector<geom::PolyVertex>& vertices) {
  return vertices.empty() ? 0.0 : std::hypot(vertices.back().p.x - vertices.front().p.x,
                                             vertices.back().p.y - vertices.front().p.y);
}

std::expected<std::vector<geom::PolyVertex>, CommandError> breakline_vertices(
    const std::vector<geom::PolyVertex>& symbol, geom::Vec2 p1, geom::Vec2 p2, std::optional<geom::Vec2> at,
    double size, double extension) {
  // Below a length of 1e-9 the direction is set to zero, which the next check reports as two equal
  // points rather than dividing by almost nothing.
  const double length = dist(p1, p2);
  const geom::Vec2 f = length > 1e-9 ? geom::Vec2{(p2.x - p1.x) / length, (p2.y - p1.y) / length} : geom::Vec2{0, 0};
  if (!(std::isfinite(length) && length > 0) || (f.x == 0 && f.y == 0))
    return std::unexpected(fail("The two points of the breakline must differ."));
  const double w = vertex_list_span(symbol) * size;
  if (!(std::isfinite(w) && w > 0)) return std::unexpected(fail("The break symbol has no size."));
  // This check also keeps the clamp below valid: with length >= w, the lower bound w / 2 cannot
  // exceed length - w / 2.
  if (length < w) return std::unexpected(fail(fmt::format("The breakline must be at least as long as the symbol ({:.4f}).", w)));
  const geom::Vec2 n{-f.y, f.x};
  // Distance of the symbol's centre from p1, measured along the line. For a length of 10 and a
  // symbol 2 wide, a location projecting to 9.8 is pulled back to 9, so the symbol ends exactly at
  // p2.
  double c = at ? geom::dot(*at - p1, f) : length / 2;
  c = std::clamp(c, w / 2, length - w / 2);
  const geom::Vec2 s = p1 + f * (c - w / 2);
  // The symbol's own axis runs from its first vertex to its last. Measuring along and across it
  // lets a block drawn at any angle line up with the break line.
  const geom::Vec2 axis_d = symbol.back().p - symbol.front().p;
  const double axis_len = std::hypot(axis_d.x, axis_d.y);
  const geom::Vec2 axis = axis_len > 1e-9 ? geom::Vec2{axis_d.x / axis_len, axis_d.y / axis_len} : geom::Vec2{0, 0};

  // The extension lengthens the line beyond both points and does not move the symbol. From (0, 0)
  // to (10, 0) with the built-in zigzag at size 2, s is (4, 0) and the symbol's vertices land on
  // (4, 0), (4.5, 1), (5.5, -1) and (6, 0).
  std::vector<geom::PolyVertex> raw{geom::PolyVertex{p1 - f * extension}};
  for (const geom::PolyVertex& v : symbol) {
    const geom::Vec2 d = v.p - symbol.front().p;
    const double along = geom::dot(d, axis) * size, across = (axis.x * d.y - axis.y * d.x) * size;
    raw.push_back(geom::PolyVertex{s + f * along + n * across, v.bulge, 0, 0});
  }
  raw.push_back(geom::PolyVertex{p2 + f * extension});

  const double tol = length * 1e-12;
  std::vector<geom::PolyVertex> out;
  for (const geom::PolyVertex& v : raw) {
    if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return std::unexpected(fail("The breakline is too large."));
    // Without an extension, a symbol pushed against p1 starts on the line's first vertex. The two
    // merge, and the later bulge wins because it describes the piece that leaves this spot.
    if (!out.empty() && dist(out.back().p, v.p) <= tol) {
      out.back().bulge = v.bulge;
      continue;
    }
    out.push_back(v);
  }
  out.back().bulge = 0;
  return out;
}

HandlerResult breakline_api(Session& session, const Json& args) {
  std::expected<geom::Vec2, CommandError> p1 = require_point_arg(args, "p1", "breakline");
  if (!p1) return std::unexpected(p1.error());
  std::expected<geom::Vec2, CommandError> p2 = require_point_arg(args, "p2", "breakline");
  if (!p2) return std::unexpected(p2.error());
  // Size and extension may both be left out, standing for 1 and 0. DIMSCALE multiplies the size
  // only; the extension stays in drawing units.
  auto size = require_positive_number_arg(args, "size", "breakline", false);
  if (!size) return std::unexpected(size.error());
  auto extension = require_positive_number_arg(args, "extension", "breakline", true);
  if (!extension) return std::unexpected(extension.error());
  std::expected<std::vector<geom::PolyVertex>, CommandError> symbol = breakline_symbol(session, arg_str(args, "block"));
  if (!symbol) return std::unexpected(symbol.error());
  std::expected<std::vector<geom::PolyVertex>, CommandError> vertices =
      breakline_vertices(*symbol, *p1, *p2, arg_point(args, "at"), size->value_or(1.0) * session_dimscale(session),
                         extension->value_or(0.0));
  if (!vertices) return std::unexpected(vertices.error());
  doc::LwPolyline line;
  line.vertices = std::move(*vertices);
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(line));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

namespace {

// The characteristic of a row: none when absent, not a text, empty or "none"; else a
// name (any case, blanks, hyphens and low lines aside) or one symbol-font letter. A
// modifier (diameter, material conditions, projected zone) is no characteristic.
std::expected<std::optional<doc::GdtSymbol>, CommandError> frame_symbol_arg(const Json& line) {
  auto it = line.find("symbol");
  if (it == line.end() || !it->is_string()) return std::nullopt;
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty() || base::ascii_iequal(text, "none")) return std::nullopt;
  std::optional<doc::GdtSymbol> symbol = doc::gdt_symbol_by_name(text);
  // A font letter is tried only when the name is unknown and the text is one character long,
  // counted in code points and not in UTF-8 bytes.
  if (const std::u32string chars = base::utf8_to_u32(text); !symbol && chars.size() == 1)
    symbol = doc::gdt_symbol_by_font_letter(chars.front());
  // Relies on the order of the enumeration: the values from Diameter onward are the modifiers.
  if (!symbol || *symbol >= doc::GdtSymbol::Diameter)
    return std::unexpected(invalid_params("tolerance", fmt::format("unknown geometric characteristic `{}`", text)));
  return symbol;
}

// The pointer refers into `v` and is valid only as long as that value lives. A missing key gives
// null, which the callers test before looking at the type.
const Json* member(const Json& v, std::string_view key) {
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

// The tolerance value under `key`, or under its older name `alias`.
std::optional<doc::ToleranceValue> frame_value_arg(const Json& line, std::string_view key, std::string_view alias) {
  // The older name is looked up only when `key` is absent. A `key` that is present wins even if
  // its value turns out to be no tolerance.
  const Json* v = member(line, key);
  return parse_tolerance_json(v ? v : member(line, alias));
}

}  // namespace

std::expected<doc::FrameLine, CommandError> parse_frame_line_json(const Json& line) {
  doc::FrameLine row;
  if (!line.is_object()) return row;
  auto symbol = frame_symbol_arg(line);
  if (!symbol) return std::unexpected(symbol.error());
  row.symbol = *symbol;
  row.tol1 = frame_value_arg(line, "tol1", "tolerance1");
  row.tol2 = frame_value_arg(line, "tol2", "tolerance2");
  // A value that is not an array is treated like a missing one and gives no datums.
  if (const Json* datums = member(line, "datums"); datums && datums->is_array()) {
    // A frame has three datum cells: the first three elements fill them, and one that
    // is no datum leaves its cell out.
    for (std::size_t i = 0; i < std::min<std::size_t>(datums->size(), 3); ++i)
      if (std::optional<doc::Datum> d = datum_from_json((*datums)[i])) row.datums.push_back(std::move(*d));
  }
  return row;
}

std::expected<std::string, CommandError> tolerance_frame_text_arg(const Json& args) {
  if (const Json* text = member(args, "text"); text && text->is_string())
    return std::string(base::first_chars(text->get_ref<const std::string&>(), doc::kMaxToleranceChars));
  doc::FrameSpec frame;
  // The call's own fields form the first row, so a simple frame needs no nesting; only the second
  // row sits in an object of its own.
  auto first = parse_frame_line_json(args);
  if (!first) return std::unexpected(first.error());
  frame.lines.push_back(std::move(*first));
  if (const Json* line2 = member(args, "line2"); line2 && line2->is_object()) {
    auto second = parse_frame_line_json(*line2);
    if (!second) return std::unexpected(second.error());
    frame.lines.push_back(std::move(*second));
  }
  const Json* height = member(args, "height");
  if (height && height->is_string()) frame.height = height->get<std::string>();
  // An integer is written as it stands, so 5 becomes "5", while a fractional number goes through
  // the shared text form for reals.
  if (height && height->is_number())
    frame.height = height->is_number_float() ? base::json_real_text(height->get<double>()) : height->dump();
  // A zone height alone is only a height: the projected-zone symbol is asked for apart.
  const Json* projected = member(args, "projected");
  frame.projected = projected && projected->is_boolean() && projected->get<bool>();
  if (const Json* id = member(args, "datumId"); id && id->is_string()) frame.datum_id = id->get<std::string>();
  return doc::build_tolerance_text(frame);
}

HandlerResult tolerance_api(Session& session, const Json& args) {
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", "tolerance");
  if (!at) return std::unexpected(at.error());
  std::expected<std::string, CommandError> text = tolerance_frame_text_arg(args);
  if (!text) return std::unexpected(text.error());
  // The finished text is parsed back, so free text and structured rows pass the same test for
  // emptiness.
  if (!doc::frame_has_content(doc::parse_frame_text(*text)))
    return std::unexpected(invalid_params("tolerance", "the feature control frame is empty"));
  doc::Tolerance t;
  t.insert = doc::Vec3{at->x, at->y, 0};
  t.text = std::move(*text);
  const Json* rotation = member(args, "rotation");
  // The angle comes in degrees and is stored as a unit direction: 90 gives roughly (0, 1, 0). A
  // missing, non-numeric or non-finite rotation leaves the frame horizontal.
  const double degrees = rotation && rotation->is_number() ? rotation->get<double>() : 0.0;
  const double r = std::isfinite(degrees) ? degrees * std::numbers::pi / 180 : 0.0;
  t.dir = doc::Vec3{std::cos(r), std::sin(r), 0};
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The style named, else the current one; either must exist. The frame keeps the name
  // as it was given, whatever case the style table spells it in.
  const std::optional<std::string_view> named = arg_str(args, "style");
  std::string style = named ? std::string(*named) : current_dimstyle_name(session);
  if (!doc::dim_style_by_name(*slot->drawing, style))
    return std::unexpected(invalid_params("tolerance", fmt::format("no dimension style `{}`", style)));
  t.style = std::move(style);
  // The text is copied for the reply here because the entity is moved into the drawing on the next
  // step.
  Json result{{"text", t.text}};
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(t));
  if (!h) return std::unexpected(h.error());
  Json created = created_handle_json(*h);
  if (created.is_object()) created["text"] = std::move(result["text"]);
  return created;
}

}  // namespace quodra::engine
