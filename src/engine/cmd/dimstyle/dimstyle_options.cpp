// -DIMSTYLE's operations on the current settings: the style DIMSTYLE names together
// with the header variables that differ from it.
#include "engine/cmd/dimstyle/dimstyle_options.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/dim_header_vars.h"
#include "doc/dim_overrides.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dimstyle/dim_style_vars.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/forms/json_helpers.h"
#include "engine/names/wildcard.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_access.h"

namespace quodra::engine {

using namespace dimstyles;

namespace {

// The shared operations below put this id into their refusals whichever caller runs them.
constexpr std::string_view kId = "-dimstyle";

// A hexadecimal text or an unsigned integer; anything else counts as no handle.
std::optional<doc::Handle> handle_arg(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("handle");
  if (it == args.end()) return std::nullopt;
  if (it->is_string()) return doc::parse_hex_handle(it->get_ref<const std::string&>());
  // The JSON library keeps signed and unsigned integers apart, and a value built in code from an
  // int is signed. Both are taken as long as they are not negative: 42 is a handle, -5 is none.
  if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0))
    return doc::Handle{it->get<std::uint64_t>()};
  return std::nullopt;
}

// Another type counts as a missing member, not as false or an error: "yes" or 1 gives none, and
// the caller's default applies.
std::optional<bool> bool_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(std::string(key));
  return it != args.end() && it->is_boolean() ? std::optional<bool>(it->get<bool>()) : std::nullopt;
}

std::vector<std::string> matching_names(const doc::Drawing& d, std::string_view pattern) {
  // Trimmed first, so a pattern of blanks counts as empty and matches every style.
  pattern = base::trim_unicode(pattern);
  std::vector<std::string> out;
  for (const doc::DimStyle& s : d.dim_styles)
    if (pattern.empty() || wildcard_match(pattern, s.name)) out.push_back(s.name);
  return out;
}

// Unlike stored_dim_style_or_standard, a missing style is an error here. The copy stays usable
// after the drawing has been made writable, which restore_dim_style relies on.
std::expected<doc::DimStyle, CommandError> style_by_name_or_refuse(const doc::Drawing& d, std::string_view name) {
  const doc::DimStyle* s = doc::dim_style_by_name(d, name);
  if (!s) return std::unexpected(dimstyle_refusal(kId, fmt::format("no dimension style `{}`", name)));
  return doc::clone_dim_style(*s);
}

// Colour variables hold colour numbers: 0 ByBlock, 256 ByLayer, else 1-255.
std::optional<std::int64_t> colour_number(const Json& value) {
  std::optional<doc::Color> c;
  if (value.is_object()) {
    if (auto read = doc::color_from_value(value)) c = *read;
  } else if (value.is_string()) {
    c = doc::parse_color(value.get_ref<const std::string&>());
  }
  // A JSON number gets here with no colour read, and the empty result tells the caller to keep the
  // value as it is.
  if (!c) return std::nullopt;
  return doc::color_to_aci(*c);
}

}  // namespace

std::expected<doc::DimStyle, CommandError> dim_style_of_dimension(Session& session, doc::Handle handle) {
  const doc::Drawing* d = current_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const doc::Dimension* dim = dimension_in_spaces(*d, handle);
  if (!dim) return std::unexpected(dimstyle_refusal(kId, "not a dimension"));
  // A dimension whose style is missing from the drawing still gives a result: the defaults with
  // its own overrides on top.
  return doc::dim_style_with_overrides(stored_dim_style_or_standard(*d, dim->style), dim->overrides);
}

HandlerResult restore_dim_style(Session& session, std::string_view name) {
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  auto style = style_by_name_or_refuse(*d0, name);
  if (!style) return std::unexpected(style.error());
  // Taken only after the style has been found, so a refused call does not copy the drawing.
  doc::Drawing& d = writable_drawing(session);
  // Writes the stored spelling: asking for "iso-25" makes "ISO-25" current if the style is listed
  // so.
  doc::set_header_text(d.header, "DIMSTYLE", style->name);
  // Must follow the new DIMSTYLE, because the variables are set from the style that the header
  // names. This is also what drops the overrides.
  doc::sync_dim_header_vars(d);
  return Json{{"current", style->name}};
}

HandlerResult save_dim_style(Session& session, std::string_view raw, std::optional<bool> annotative, bool replace) {
  auto name = valid_dim_style_name(raw, kId);
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // The lookup ignores ASCII case, so "iso-25" collides with "ISO-25" unless `replace` is given.
  if (!replace && doc::dim_style_by_name(*d0, *name))
    return std::unexpected(dimstyle_refusal(kId, fmt::format("a dimension style `{}` already exists", *name)));
  doc::Drawing& d = writable_drawing(session);
  // Read before the list or DIMSTYLE changes, as both feed the result. If style A has DIMASZ 2.5
  // and the header holds 5, saving as B stores 5 in B while A keeps 2.5.
  doc::DimStyle settings = current_dim_settings(d);
  // With no value, the flag of the current settings is kept.
  if (annotative) settings.annotative = *annotative;
  std::string final_name = *name;
  auto it = std::find_if(d.dim_styles.begin(), d.dim_styles.end(),
                         [&](const doc::DimStyle& s) { return base::ascii_iequal(s.name, *name); });
  if (it != d.dim_styles.end()) {
    // A redefined style keeps its place in the list and its old spelling, so the text of existing
    // references still matches it.
    final_name = it->name;
    settings.name = final_name;
    *it = std::move(settings);
  } else {
    settings.name = final_name;
    d.dim_styles.push_back(std::move(settings));
  }
  doc::set_header_text(d.header, "DIMSTYLE", final_name);
  // The overrides are now part of the saved style, so setting the variables from it leaves none
  // over.
  doc::sync_dim_header_vars(d);
  // Dimensions that named the style before it existed draw with it from now on.
  refresh_dimensions_of_style(d, final_name);
  return Json{{"style", final_name}};
}

HandlerResult apply_dim_settings(Session& session, const std::vector<doc::Handle>& handles) {
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // The handles are narrowed twice: those that are no dimension of model space or a layout drop
  // out silently, then locked ones are set aside and counted. Of five handles with one line and
  // one locked dimension, three are changed and one is reported as locked.
  std::vector<doc::Handle> dims;
  for (doc::Handle h : handles)
    if (dimension_in_spaces(*d0, h)) dims.push_back(h);
  // No dimension at all is a plain result of 0, whereas dimensions that are all locked give an
  // error below.
  if (dims.empty()) return Json{{"changed", 0}};
  std::vector<doc::Handle> open;
  for (doc::Handle h : dims)
    if (!entity_is_locked(session, h)) open.push_back(h);
  const std::uint64_t locked = dims.size() - open.size();
  if (open.empty()) return std::unexpected(locked_layer_message(locked));
  doc::Drawing& d = writable_drawing(session);
  // The style name and overrides are read once, before the loop, so each dimension gets the same
  // settings.
  const std::string style = current_dim_style_name(d);
  const doc::DimOverrides overrides = doc::effective_dim_style(d);
  std::uint64_t changed = 0;
  for (doc::Handle h : open) {
    auto edited = doc::edit_entity(d, h, [&](doc::Entity& e) {
      // Not null here, because the handles were filtered to dimensions above.
      doc::Dimension* dim = e.kind.get_if<doc::Dimension>();
      dim->style = style;
      // With no differences from the style the member is emptied instead of holding an empty map,
      // which also removes any overrides the dimension had before.
      dim->overrides = overrides.empty() ? std::nullopt : std::optional<doc::DimOverrides>(overrides);
      // The generated block shows the old settings, so it is cleared to be built again.
      dim->block.reset();
    });
    if (!edited) return std::unexpected(command_error_from_display(edited.error()));
    ++changed;
  }
  return json_set_locked_count(Json{{"changed", changed}}, locked);
}

std::expected<void, CommandError> echo_dim_style_names(Session& session, std::string_view pattern) {
  const doc::Drawing* d = current_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  const std::vector<std::string> names = matching_names(*d, pattern);
  session_echo(session, "Named dimension styles: " + (names.empty() ? std::string("none") : joined_names(names)));
  return {};
}

HandlerResult dimstyle_cli_api(Session& session, const Json& args) {
  const std::string* given = text_member(args, "option");
  // Case and outer blanks do not matter, so " Save " works. A missing option, or one that is not
  // text, means restore.
  const std::string option = base::ascii_to_lower(base::trim_unicode(given ? std::string_view(*given) : "restore"));
  // A handle that cannot be read counts as not given, so `restore` and `variables` then fall back
  // to `name`.
  const std::optional<doc::Handle> handle = handle_arg(args);
  const std::string* name = text_member(args, "name");

  if (option == "?" || option == "list") {
    const doc::Drawing* d = current_drawing(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    const std::string* pattern = text_member(args, "pattern");
    return Json{{"styles", matching_names(*d, pattern ? std::string_view(*pattern) : "*")}};
  }
  if (option == "save" || option == "annotative") {
    if (!name) return std::unexpected(dimstyle_refusal(kId, "`name` is required"));
    // `annotative` forces the flag on. `save` takes it from the argument of that name: true sets
    // it, false clears it, and a missing one keeps the current setting.
    const std::optional<bool> annotative = option == "annotative" ? std::optional<bool>(true) : bool_arg(args, "annotative");
    return save_dim_style(session, *name, annotative, bool_arg(args, "replace").value_or(false));
  }
  if (option == "restore") {
    if (handle) {
      auto style = dim_style_of_dimension(session, *handle);
      if (!style) return std::unexpected(style.error());
      // Only the name is passed on. The dimension's own overrides do not become current, since
      // restoring sets the variables from the stored style.
      return restore_dim_style(session, style->name);
    }
    if (name) return restore_dim_style(session, *name);
    return std::unexpected(dimstyle_refusal(kId, "`name` or `handle` is required"));
  }
  if (option == "status") {
    const doc::Drawing* d = current_drawing(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    return Json{{"variables", dim_style_vars_json(current_dim_settings(*d))}};
  }
  if (option == "variables") {
    // Starts as the no-document error, which stays in place when `name` is given but there is no
    // drawing.
    std::expected<doc::DimStyle, CommandError> style = std::unexpected(CommandError::no_active_document());
    if (handle) {
      // The handle wins when both are given, as it does for `restore`.
      style = dim_style_of_dimension(session, *handle);
    } else if (name) {
      if (const doc::Drawing* d = current_drawing(session)) style = style_by_name_or_refuse(*d, *name);
    } else {
      return std::unexpected(dimstyle_refusal(kId, "`name` or `handle` is required"));
    }
    if (!style) return std::unexpected(style.error());
    return Json{{"style", style->name}, {"variables", dim_style_vars_json(*style)}};
  }
  if (option == "apply") {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    return apply_dim_settings(session, *handles);
  }
  return std::unexpected(
      dimstyle_refusal(kId, "`option` is save, annotative, restore, status, variables, apply or list"));
}

HandlerResult dimstyle_overrides_api(Session& session, const Json& args) {
  constexpr std::string_view id = "dimstyle.overrides";
  bool clear = false;
  // Field name → value; keys visited in byte order, so a later spelling of one field wins.
  doc::DimOverrides wanted;
  if (args.is_object()) {
    for (const auto& [key, value] : args.items()) {
      if (key == "clear") {
        // A `clear` that is not a boolean counts as false, but the key is still taken here and
        // never looked up as a variable.
        clear = value.is_boolean() && value.get<bool>();
        continue;
      }
      const std::optional<std::string_view> field = doc::dim_style_field_name(key);
      // Both are fields of a style but cannot be overridden, so they are refused like unknown
      // keys.
      if (!field || *field == "name" || *field == "annotative")
        return std::unexpected(dimstyle_refusal(id, fmt::format("`{}` is not a dimension variable", key)));
      // DIMASZ and arrowSize share one slot. Capitals sort before small letters, so when both are
      // given, arrowSize is visited last and its value stays.
      wanted[std::string(*field)] = base::JsonValue(value);
    }
  }
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // The trial copy starts from what will be in force: the bare style when clearing, else the style
  // with its present overrides.
  doc::DimStyle start = clear ? stored_dim_style_or_standard(*d0, current_dim_style_name(*d0)) : current_dim_settings(*d0);
  // Every value is checked before the first is written.
  const std::vector<std::string> unusable = doc::apply_dim_style_overrides(start, wanted);
  if (!unusable.empty()) {
    return std::unexpected(dimstyle_refusal(id, "unusable values for " + joined_names(unusable)));
  }
  const Json form = doc::dim_style_to_value(start);
  // Clearing waits until the values have passed the check, and comes before the writes because it
  // would wipe them out.
  if (clear) doc::sync_dim_header_vars(writable_drawing(session));
  for (const auto& [field, value] : wanted) {
    const std::optional<std::string_view> variable = doc::dim_variable_of_field(field);
    if (!variable) continue;
    const auto held = form.find(field);
    // The value is taken from the checked style, in the form the style gives it. The caller's own
    // value is used only when that form lacks the field.
    Json v = held != form.end() ? *held : value.get();
    if (field.ends_with("Color"))
      if (auto n = colour_number(v)) v = *n;
    if (auto set = set_system_variable(session, *variable, v); !set) return std::unexpected(set.error());
  }
  // The drawing is fetched again because the writes may have put a new copy in the session. The
  // result lists what differs from the style, so a variable set to the style's own value does not
  // appear.
  return Json{{"overrides", std::move(string_map_to_json_object(doc::effective_dim_style(*current_drawing(session))).get())}};
}

}  // namespace quodra::engine
