// Table and multileader styles by call. Settings of the wrong kind or out of range are
// skipped rather than refused, so that one bad value in a script does not lose the rest;
// the answer names them under "ignored".
#include "engine/cmd/styles/table_mleader_styles.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/forms/style_json.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

std::optional<double> finite_number(const Json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// The keys a call gave with a value of the wrong kind or out of range: skipped, and named
// in the answer so that the caller learns they did not take.
using IgnoredKeys = std::vector<std::string>;

void set_bool(const Json& args, const char* key, bool& field, IgnoredKeys& ignored) {
  if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
  else if (it != args.end()) ignored.emplace_back(key);
}

// Sets `field` from a finite number the check accepts.
template <class Accept>
void set_number(const Json& args, const char* key, double& field, Accept accept, IgnoredKeys& ignored) {
  if (std::optional<double> v = finite_number(args, key); v && accept(*v)) field = *v;
  else if (args.contains(key)) ignored.emplace_back(key);
}

bool above_zero(double v) { return v > 0; }
bool not_negative(double v) { return v >= 0; }

Json with_ignored(Json result, IgnoredKeys ignored) {
  if (!ignored.empty()) result["ignored"] = std::move(ignored);
  return result;
}

// The trimmed name of a create-or-change call; none when the call only lists.
std::optional<std::string> style_name(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  const std::optional<std::string_view> name = arg_str(args, "name");
  if (!name) return std::nullopt;
  const std::string_view trimmed = base::trim_unicode(*name);
  return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

template <class Style>
Style& find_or_append(std::vector<Style>& styles, const std::string& name, Style fresh) {
  for (Style& s : styles)
    if (base::ascii_iequal(s.name, name)) return s;
  fresh.name = name;
  styles.push_back(std::move(fresh));
  return styles.back();
}

template <class Style, class ToJson>
Json styles_result(const doc::Drawing& d, std::string_view variable, const std::vector<Style>& styles, ToJson to_json) {
  Json list = Json::array();
  for (const Style& s : styles) list.push_back(to_json(s).get());
  return Json{{"current", doc::header_text_or(d.header, variable, "Standard")}, {"styles", std::move(list)}};
}

}  // namespace

HandlerResult tablestyle_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  IgnoredKeys ignored;
  if (const std::optional<std::string> name = style_name(args)) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::TableStyle& style = find_or_append(d.table_styles, *name, doc::TableStyle{});
    set_number(args, "textHeight", style.text_height, above_zero, ignored);
    set_number(args, "margin", style.margin, not_negative, ignored);
    set_bool(args, "title", style.title, ignored);
    set_bool(args, "header", style.header, ignored);
    if (auto it = args.find("cellStyle"); it != args.end() && it->is_object()) {
      Json cell = *it;
      cell["style"] = *name;
      const CommandSpec* entry = find_command(command_catalog(), "tablestyle.cellstyle");
      // A refused cell style is the answer, but the table style made or changed above
      // stays: the caller asked for it and can see it in the next list.
      if (!entry || !entry->handler) return std::unexpected(CommandError::unknown_command("tablestyle.cellstyle"));
      if (HandlerResult r = entry->handler(session, cell); !r) return std::unexpected(r.error());
    }
    if (arg_bool(args, "current", true)) doc::set_header_text(doc::drawing_make_mut(slot->drawing).header, "CTABLESTYLE", *name);
  }
  const doc::Drawing& d = *slot->drawing;
  return with_ignored(styles_result(d, "CTABLESTYLE", d.table_styles, table_style_to_json_value), std::move(ignored));
}

HandlerResult mleaderstyle_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  IgnoredKeys ignored;
  if (const std::optional<std::string> name = style_name(args)) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::MLeaderStyle& style = find_or_append(d.mleader_styles, *name, doc::standard_mleader_style());
    set_number(args, "arrowSize", style.arrow_size, not_negative, ignored);
    set_number(args, "textHeight", style.text_height, above_zero, ignored);
    set_number(args, "landingGap", style.landing_gap, not_negative, ignored);
    set_number(args, "dogleg", style.dogleg, not_negative, ignored);
    if (auto it = args.find("textStyle"); it != args.end() && it->is_string()) style.text_style = it->get<std::string>();
    else if (it != args.end() && !it->is_null()) ignored.emplace_back("textStyle");
    set_bool(args, "annotative", style.annotative, ignored);
    if (arg_bool(args, "current", true)) doc::set_header_text(d.header, "CMLEADERSTYLE", *name);
  }
  const doc::Drawing& d = *slot->drawing;
  return with_ignored(styles_result(d, "CMLEADERSTYLE", d.mleader_styles, mleader_style_to_json_value), std::move(ignored));
}

}  // namespace quodra::engine
