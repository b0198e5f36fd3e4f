// The text-style calls. Every check runs before the first change, so a refused call
// leaves the drawing as it was.
#include "engine/cmd/styles/text_styles.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/text_style.h"
#include "engine/annotation/text_style_references.h"
#include "engine/args/call_args.h"
#include "engine/session/session.h"
#include "text/font_catalog.h"
#include "text/stroke_font.h"

namespace quodra::engine {

namespace {

// Reads, creates, changes, renames and deletes the text styles of the current document's drawing.
// Each call checks its arguments against the read-only drawing from open_drawing, and asks
// writable for one it may change only once nothing can be refused any more. A style's name lives
// in the style list, in the TEXTSTYLE header variable and in the objects that refer to it, so a
// rename has to reach all three. Names are matched without regard to ASCII letter case.
const doc::Drawing* open_drawing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot ? slot->drawing.get() : nullptr;
}

// Dereferences the slot unchecked, so a caller must first have had a non-null answer from
// open_drawing.
doc::Drawing& writable(Session& session) { return doc::drawing_make_mut(session.current_document()->drawing); }

std::string current_text_style(const doc::Drawing& d) { return doc::header_text_or(d.header, "TEXTSTYLE", "Standard"); }

// Answers an index, not a pointer, so a position found in the read-only drawing can be used on the
// writable one. The name is compared untrimmed: " Notes " does not find "Notes".
std::optional<std::size_t> find_style(const doc::Drawing& d, std::string_view name) {
  for (std::size_t i = 0; i < d.text_styles.size(); ++i)
    if (base::ascii_iequal(d.text_styles[i].name, name)) return i;
  return std::nullopt;
}

// JSON has no form for NaN or infinity, so such a stored value is answered as null.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// `oblique` goes out in radians, as stored, though apply_settings takes degrees: 30 given comes
// back as about 0.5236.
Json text_style_row(const doc::TextStyle& s, std::string_view current) {
  return Json{{"annotative", s.annotative},
              {"backwards", s.backwards},
              {"bigFont", s.big_font},
              {"current", base::ascii_iequal(s.name, current)},
              {"font", s.font},
              {"height", finite_or_null(s.height)},
              {"name", s.name},
              {"oblique", finite_or_null(s.oblique)},
              {"trueType", text::resolve_font(s.font).has_value()},
              {"upsideDown", s.upside_down},
              {"vertical", s.vertical},
              {"widthFactor", finite_or_null(s.width_factor)}};
}

Json text_styles_result(const doc::Drawing& d) {
  const std::string current = current_text_style(d);
  // Starts as an array so that a drawing with no styles answers [] and not null.
  Json styles = Json::array();
  for (const doc::TextStyle& s : d.text_styles) styles.push_back(text_style_row(s, current));
  return Json{{"current", current}, {"styles", std::move(styles)}};
}

// Absent, not a number and not finite all give nullopt; apply_settings tells an absent key from a
// bad one with `given`.
std::optional<double> number(const Json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// Applies the settings that are in range; the keys given with a value of the wrong kind
// or out of range are answered as ignored, so the caller learns they did not take.
std::vector<std::string> apply_settings(doc::TextStyle& s, const Json& args) {
  std::vector<std::string> ignored;
  const auto given = [&](const char* key) { return args.contains(key); };
  if (std::optional<std::string_view> font = arg_str(args, "font")) {
    // A blank font keeps the old one, and any name recognised as the stroke font is stored under
    // its single built-in spelling.
    const std::string_view f = base::trim_unicode(*font);
    if (!f.empty()) s.font = text::is_stroke_font_name(f) ? std::string(doc::kBuiltinStrokeFont) : std::string(f);
  }
  // Taken as it stands, even when empty, so a big font can be cleared.
  if (std::optional<std::string_view> big = arg_str(args, "bigFont")) s.big_font = *big;
  // Zero is a valid height; only negative values are ignored.
  if (std::optional<double> h = number(args, "height"); h && *h >= 0) s.height = *h;
  else if (given("height")) ignored.emplace_back("height");
  if (std::optional<double> w = number(args, "widthFactor"); w && *w > 0 && *w <= 100) s.width_factor = *w;
  else if (given("widthFactor")) ignored.emplace_back("widthFactor");
  // The limit is tested in degrees, before the conversion: 30 is stored as pi/6, while 86 is
  // ignored.
  if (std::optional<double> o = number(args, "oblique"); o && std::fabs(*o) <= 85)
    s.oblique = *o * std::numbers::pi / 180.0;
  else if (given("oblique")) ignored.emplace_back("oblique");
  for (auto [key, field] : {std::pair{"backwards", &s.backwards}, {"upsideDown", &s.upside_down},
                            {"vertical", &s.vertical}, {"annotative", &s.annotative}})
    if (auto it = args.find(key); it != args.end() && it->is_boolean()) *field = it->get<bool>();
    else if (it != args.end()) ignored.emplace_back(key);
  return ignored;
}

}  // namespace

HandlerResult style_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "style";
  // Arguments that are no object count as having no name, so an array gets the same refusal as a
  // missing key.
  const std::optional<std::string_view> given = args.is_object() ? arg_str(args, "name") : std::nullopt;
  if (!given) return std::unexpected(invalid_params(kName, "`name` is required"));
  const std::string name(base::trim_unicode(*given));
  // The size is in bytes, so 255 is the longest name and a non-ASCII letter uses up more than one.
  if (name.empty() || name.size() >= 256) return std::unexpected(invalid_params(kName, "bad style name"));
  if (!open_drawing(session)) return std::unexpected(CommandError::no_active_document());

  const doc::Drawing& before = *open_drawing(session);
  const std::optional<std::size_t> found = find_style(before, name);
  // The settings go into a copy, which can then be compared with the stored style to see whether
  // anything changed.
  doc::TextStyle style = found ? before.text_styles[*found] : doc::standard_text_style();
  // Only a new style takes the typed name; changing "Wide" through "WIDE" keeps the stored
  // spelling.
  if (!found) style.name = name;
  const std::vector<std::string> ignored = apply_settings(style, args);
  const bool changed = !found || style != before.text_styles[*found];
  const bool make_current = arg_bool(args, "current", true);
  // With no change and `current` false, the writable drawing is never asked for.
  if (changed || make_current) {
    doc::Drawing& d = writable(session);
    if (found) d.text_styles[*found] = style;
    else d.text_styles.push_back(style);
    // `changed` is also true for a new style, so dimensions are refreshed then too.
    if (changed) refresh_dimensions_of_text_style(d, style.name);
    // Stores the name as typed, which may differ in letter case from the list; text_style_row
    // still marks the right row.
    if (make_current) doc::set_header_text(d.header, "TEXTSTYLE", name);
  }
  // Asks for the drawing again, because writable may have put another one in the slot than
  // `before` refers to.
  Json result = text_styles_result(*open_drawing(session));
  if (!ignored.empty()) result["ignored"] = ignored;
  return result;
}

HandlerResult style_list_api(Session& session, const Json&) {
  const doc::Drawing* d = open_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  return text_styles_result(*d);
}

HandlerResult style_rename_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "style.rename";
  const std::optional<std::string_view> from = arg_str(args, "from");
  if (!from) return std::unexpected(invalid_params(kName, "`from` is required"));
  const std::optional<std::string_view> to_arg = arg_str(args, "to");
  const std::string to(to_arg ? base::trim_unicode(*to_arg) : std::string_view());
  if (to.empty()) return std::unexpected(invalid_params(kName, "`to` is required"));
  const doc::Drawing* d = open_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  if (base::ascii_iequal(*from, "Standard"))
    return std::unexpected(invalid_params(kName, "the Standard style cannot be renamed"));
  // A match that is the style itself is no clash, so "Labels" can become "LABELS".
  if (find_style(*d, to) && !base::ascii_iequal(to, *from))
    return std::unexpected(invalid_params(kName, fmt::format("a text style `{}` already exists", to)));
  const std::optional<std::size_t> i = find_style(*d, *from);
  if (!i) return std::unexpected(invalid_params(kName, "no such style"));

  // Has to be read before TEXTSTYLE and the style's name are changed.
  const bool was_current = base::ascii_iequal(current_text_style(*d), *from);
  const std::string old(*from);
  doc::Drawing& w = writable(session);
  w.text_styles[*i].name = to;
  if (was_current) doc::set_header_text(w.header, "TEXTSTYLE", to);
  rename_text_style_references(w, old, to);
  return text_styles_result(w);
}

// A name that fails several checks gets the message of the first: Standard, then current, then in
// use, then not found.
HandlerResult style_delete_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "style.delete";
  const std::optional<std::string_view> name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params(kName, "`name` is required"));
  const doc::Drawing* d = open_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  if (base::ascii_iequal(*name, "Standard"))
    return std::unexpected(invalid_params(kName, "the Standard style cannot be deleted"));
  if (base::ascii_iequal(*name, current_text_style(*d)))
    return std::unexpected(invalid_params(kName, "the current text style cannot be deleted"));
  if (text_style_in_use(*d, *name))
    return std::unexpected(invalid_params(kName, fmt::format("text style `{}` is in use", *name)));
  if (!find_style(*d, *name)) return std::unexpected(invalid_params(kName, fmt::format("no text style `{}`", *name)));
  const std::string target(*name);
  doc::Drawing& w = writable(session);
  // Removes each entry whose name matches in any letter case, not just the first one find_style
  // would give.
  std::erase_if(w.text_styles, [&](const doc::TextStyle& s) { return base::ascii_iequal(s.name, target); });
  return text_styles_result(w);
}

HandlerResult style_current_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "style.current";
  const std::optional<std::string_view> name = arg_str(args, "name");
  if (!name) return std::unexpected(invalid_params(kName, "`name` is required"));
  const doc::Drawing* d = open_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::size_t> i = find_style(*d, *name);
  if (!i) return std::unexpected(invalid_params(kName, fmt::format("no text style `{}`", *name)));
  // Sets the list's spelling, not the typed one: "notes" makes "Notes" current. It is copied out
  // before writable may replace the drawing it comes from.
  const std::string stored = d->text_styles[*i].name;
  doc::set_header_text(writable(session).header, "TEXTSTYLE", stored);
  return Json(nullptr);
}

}  // namespace quodra::engine
