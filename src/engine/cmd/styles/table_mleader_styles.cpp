// Table and multileader styles by call. Settings of the wrong kind or out of range are
// skipped rather than refused, so that one bad value in a script does not lose the rest.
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

void set_bool(const Json& args, std::string_view key, bool& field) {
  if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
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
  if (const std::optional<std::string> name = style_name(args)) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::TableStyle& style = find_or_append(d.table_styles, *name, doc::TableStyle{});
    if (std::optional<double> h = finite_number(args, "textHeight"); h && *h > 0) style.text_height = *h;
    if (std::optional<double> m = finite_number(args, "margin"); m && *m >= 0) style.margin = *m;
    set_bool(args, "title", style.title);
    set_bool(args, "header", style.header);
    if (auto it = args.find("cellStyle"); it != args.end() && it->is_object()) {
      Json cell = *it;
      cell["style"] = *name;
      const CommandSpec* entry = find_command(command_catalog(), "tablestyle.cellstyle");
      if (!entry || !entry->handler) return std::unexpected(CommandError::unknown_command("tablestyle.cellstyle"));
      if (HandlerResult r = entry->handler(session, cell); !r) return std::unexpected(r.error());
    }
    if (arg_bool(args, "current", true)) doc::set_header_text(doc::drawing_make_mut(slot->drawing).header, "CTABLESTYLE", *name);
  }
  const doc::Drawing& d = *slot->drawing;
  return styles_result(d, "CTABLESTYLE", d.table_styles, table_style_to_json_value);
}

HandlerResult mleaderstyle_api(Session& session, const Json& args) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (const std::optional<std::string> name = style_name(args)) {
    doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
    doc::MLeaderStyle& style = find_or_append(d.mleader_styles, *name, doc::standard_mleader_style());
    if (std::optional<double> v = finite_number(args, "arrowSize"); v && *v >= 0) style.arrow_size = *v;
    if (std::optional<double> v = finite_number(args, "textHeight"); v && *v > 0) style.text_height = *v;
    if (std::optional<double> v = finite_number(args, "landingGap"); v && *v >= 0) style.landing_gap = *v;
    if (std::optional<double> v = finite_number(args, "dogleg"); v && *v >= 0) style.dogleg = *v;
    if (std::optional<std::string_view> t = arg_str(args, "textStyle")) style.text_style = *t;
    set_bool(args, "annotative", style.annotative);
    if (arg_bool(args, "current", true)) doc::set_header_text(d.header, "CMLEADERSTYLE", *name);
  }
  const doc::Drawing& d = *slot->drawing;
  return styles_result(d, "CMLEADERSTYLE", d.mleader_styles, mleader_style_to_json_value);
}

}  // namespace quodra::engine
