// The structured `mtext` call and the MText geometry of a settings record.
#include "engine/cmd/text/mtext_call.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/text/mtext_args.h"
#include "engine/cmd/text/text_call.h"
#include "engine/cmd/text/text_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

MTextSettings current_mtext_settings(const Session& session) {
  MTextSettings s;
  if (!session.current_document()) return s;
  s.style = current_textstyle_name(session);
  s.height = current_text_height(session);
  return s;
}

doc::MText build_mtext_geometry(const MTextSettings& settings, geom::Vec2 first,
                                std::optional<geom::Vec2> opposite, std::string contents) {
  geom::Vec2 insert = first;
  double width = settings.width.value_or(0.0);
  const std::uint8_t attach = std::clamp<std::uint8_t>(settings.attach, 1, 9);
  if (opposite) {
    const double r = settings.rotation, c = std::cos(r), s = std::sin(r);
    const double dx = opposite->x - first.x, dy = opposite->y - first.y;
    const double u = dx * c + dy * s, v = dy * c - dx * s;
    width = std::fabs(u);
    const int col = (attach - 1) % 3, row = (attach - 1) / 3;
    const double lo_u = std::min(u, 0.0), hi_u = std::max(u, 0.0);
    const double lo_v = std::min(v, 0.0), hi_v = std::max(v, 0.0);
    const double x = col == 0 ? lo_u : col == 1 ? (lo_u + hi_u) / 2 : hi_u;
    const double y = row == 0 ? hi_v : row == 1 ? (lo_v + hi_v) / 2 : lo_v;
    insert = {first.x + x * c - y * s, first.y + x * s + y * c};
  }
  doc::MText m;
  m.insert = {insert.x, insert.y, 0.0};
  m.height = settings.height;
  m.width = width;
  m.attach = attach;
  m.rotation = settings.rotation;
  m.style = settings.style;
  m.contents = std::move(contents);
  m.line_spacing = settings.line_spacing;
  m.line_spacing_exact = settings.line_spacing_exact;
  if (width > 0.0) m.columns = settings.columns;
  return m;
}

CommandError mtext_unknown_style_error(std::string_view name) {
  return invalid_params("mtext", "no text style \"" + std::string(name) + "\"");
}

namespace {

using text_detail::mtext_invalid;

// Line feeds written as paragraph breaks. A CR LF is one line end, so its CR goes into the
// break too: left in, it would not survive a DXF save, whose lines cannot carry one.
std::string with_mtext_breaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') {
      out += "\\P";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<double> finite_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number() || !std::isfinite(it->get<double>())) return std::nullopt;
  return it->get<double>();
}

}  // namespace

HandlerResult mtext_api(Session& session, const Json& args) {
  auto at = require_point_arg(args, "at", "mtext");
  if (!at) return std::unexpected(at.error());
  auto source = text_arg_or_file("mtext", args, "text", "file");
  if (!source) return std::unexpected(source.error());
  if (!*source) return mtext_invalid("`text` is required");
  const std::string& raw = (*source)->text;
  if (raw.size() > kMaxTextCallBytes) return mtext_invalid("text is too long");
  if (!base::is_valid_utf8(raw)) return mtext_invalid("text is not valid UTF-8");
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());

  MTextSettings settings = current_mtext_settings(session);
  if (auto h = finite_arg(args, "height")) settings.height = *h;
  // A drawing whose TEXTSIZE is 0 would otherwise make text no one can see.
  if (!(settings.height > 0.0)) return mtext_invalid("height must be positive");
  if (auto style = arg_str(args, "style")) {
    const doc::TextStyle* found = doc::text_style_by_name(*slot->drawing, *style);
    if (!found) return std::unexpected(mtext_unknown_style_error(*style));
    settings.style = found->name;
  }
  if (auto j = arg_str(args, "justify")) {
    const auto a = parse_attach_keyword(*j);
    if (!a) return mtext_invalid("`justify` must be TL, TC, TR, ML, MC, MR, BL, BC or BR");
    settings.attach = *a;
  } else if (auto it = args.find("attach"); it != args.end()) {
    // The attachment number counts 1 (top left) to 9 (bottom right); a larger one means
    // the last, and anything that is not a whole number the first.
    if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0))
      settings.attach = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(it->get<std::uint64_t>(), 1, 9));
    else
      settings.attach = 1;
  }
  // No wrapping width is written as 0, whatever negative value stands for it.
  if (auto w = finite_arg(args, "width")) settings.width = std::max(*w, 0.0);
  if (auto r = finite_arg(args, "rotation")) settings.rotation = *r * std::numbers::pi / 180.0;
  auto contents = mtext_paragraph_args(args, with_mtext_breaks(raw), settings.height);
  if (!contents) return std::unexpected(contents.error());
  if (auto ls = finite_arg(args, "lineSpacing")) settings.line_spacing = *ls;
  // `exact` is the older spelling of the key; callers may still send it.
  settings.line_spacing_exact = arg_bool(args, "lineSpacingExact", arg_bool(args, "exact", false));
  const std::optional<geom::Vec2> corner = arg_point(args, "corner");
  const double width = corner ? build_mtext_geometry(settings, *at, corner, {}).width : settings.width.value_or(0.0);
  auto columns = mtext_columns_arg(args, settings.height, width);
  if (!columns) return std::unexpected(columns.error());
  settings.columns = *columns;
  auto h = add_entity_to_current_space(session, build_mtext_geometry(settings, *at, corner, std::move(*contents)));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
