// Dimension styles by structured call. Every check runs before the first change, so a
// refused call leaves the drawing as it was.
#include "engine/cmd/dimstyle/dimstyle_calls.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_header_vars.h"
#include "doc/dim_overrides.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/cmd/dimstyle/dim_style_vars.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/dimensions/dimension_overrides.h"
#include "engine/names/name_references.h"
#include "engine/session/session.h"

namespace quodra::engine {

using namespace dimstyles;

namespace {

// Creates, edits, renames, deletes, lists and selects the dimension styles of the current drawing.
// The changing calls check their arguments against the read-only drawing, ask for the writable one
// only when nothing is left to refuse, and return the refreshed list of styles. `style_index`
// ignores ASCII case and returns the number of styles when none matches, which callers test as
// "not found". Styles are referred to by name, in the DIMSTYLE header variable and in the
// entities, so a rename has to update both.
std::size_t style_index(const doc::Drawing& d, std::string_view name) {
  const auto it = std::find_if(d.dim_styles.begin(), d.dim_styles.end(),
                               [&](const doc::DimStyle& s) { return base::ascii_iequal(s.name, name); });
  return static_cast<std::size_t>(it - d.dim_styles.begin());
}

}  // namespace

HandlerResult dimstyle_api(Session& session, const Json& args) {
  constexpr std::string_view id = "dimstyle";
  const std::string* raw = text_member(args, "name");
  if (!raw) return std::unexpected(dimstyle_refusal(id, "`name` is required"));
  const std::string name(base::trim_unicode(*raw));
  // The length is counted in bytes after trimming, so 255 is the longest name accepted, and fewer
  // characters fit when some are not ASCII.
  if (name.empty() || name.size() >= 256) return std::unexpected(dimstyle_refusal(id, "bad style name"));
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  // For a new style this equals the number of styles, which is also the place where push_back puts
  // it, so the same index serves both cases below.
  std::size_t index = style_index(*d0, name);
  const bool is_new = index == d0->dim_styles.size();
  // An existing style is found in any letter case and its name is not checked again.
  if (is_new && !is_valid_style_name(name)) return std::unexpected(dimstyle_refusal(id, "bad style name"));

  const doc::DimOverrides settings = dim_style_args_map(args);

  doc::Drawing& d = writable_drawing(session);
  doc::DimStyle kept;
  if (is_new) {
    // A new style starts from the current one, not from "Standard".
    doc::DimStyle created = stored_dim_style_or_standard(d, current_dim_style_name(d));
    // The copy still carries the name of the style it came from, so it is renamed before it joins
    // the list.
    created.name = name;
    d.dim_styles.push_back(std::move(created));
  } else {
    // A copy of the state before the edit, needed only to tell afterwards whether anything
    // changed.
    kept = doc::clone_dim_style(d.dim_styles[index]);
  }
  // Taken after the push_back, which can move the whole vector and would leave an earlier
  // reference dangling.
  doc::DimStyle& style = d.dim_styles[index];
  // A setting with an invalid value does not fail the call: the others are applied and its name is
  // reported in the result.
  const std::vector<std::string> ignored = doc::apply_dim_style_overrides(style, settings);
  // Setting values that the style already has leaves its dimensions alone.
  if (is_new || !(style == kept)) refresh_dimensions_of_style(d, name);
  const auto current = args.find("current");
  // The style becomes current unless `current` is exactly false: leaving it out, or giving
  // something like "no" or 0, still selects it.
  if (current == args.end() || !current->is_boolean() || current->get<bool>())
    doc::set_header_text(d.header, "DIMSTYLE", name);
  // Tested after the header was written, so it covers a style just made current as well as one
  // that already was and is edited with `current` false.
  if (base::ascii_iequal(current_dim_style_name(d), name)) doc::sync_dim_header_vars(d);

  Json result = dim_styles_result(d);
  if (!ignored.empty()) {
    result["ignored"] = ignored;
    result["message"] = "Ignored invalid value for: " + joined_names(ignored);
  }
  return result;
}

HandlerResult dimstyle_list_api(Session& session, const Json& args) {
  const doc::Drawing* d = current_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  Json result = dim_styles_result(*d);
  // Without a name just the list is returned. An unknown name refuses the call instead of falling
  // back to the list.
  if (const std::string* name = text_member(args, "name")) {
    const doc::DimStyle* s = doc::dim_style_by_name(*d, *name);
    if (!s) return std::unexpected(dimstyle_refusal("dimstyle.list", fmt::format("no dimension style `{}`", *name)));
    result["style"] = doc::dim_style_to_value(*s);
    result["variables"] = dim_style_vars_json(*s);
  }
  return result;
}

HandlerResult dimstyle_rename_api(Session& session, const Json& args) {
  constexpr std::string_view id = "dimstyle.rename";
  const std::string* from = text_member(args, "from");
  if (!from) return std::unexpected(dimstyle_refusal(id, "`from` is required"));
  const std::string* to = text_member(args, "to");
  if (!to || base::trim_unicode(*to).empty()) return std::unexpected(dimstyle_refusal(id, "`to` is required"));
  const std::string target(base::trim_unicode(*to));
  if (!is_valid_style_name(target)) return std::unexpected(dimstyle_refusal(id, "bad style name"));
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  if (base::ascii_iequal(*from, "Standard"))
    return std::unexpected(dimstyle_refusal(id, "the Standard style cannot be renamed"));
  // Skipped when the two names differ only in case, as the style would then collide with itself.
  // Renaming "iso" to "ISO" therefore goes through.
  if (!base::ascii_iequal(target, *from) && style_index(*d0, target) < d0->dim_styles.size())
    return std::unexpected(dimstyle_refusal(id, fmt::format("a dimension style `{}` already exists", target)));
  // An index is kept rather than a pointer, because the style is changed in the writable drawing
  // and not in the one searched here.
  const std::size_t index = style_index(*d0, *from);
  if (index == d0->dim_styles.size()) return std::unexpected(dimstyle_refusal(id, "no such dimension style"));
  doc::Drawing& d = writable_drawing(session);
  const bool current = base::ascii_iequal(current_dim_style_name(d), *from);
  d.dim_styles[index].name = target;
  // Without this the header would go on naming a style that is no longer in the list.
  if (current) doc::set_header_text(d.header, "DIMSTYLE", target);
  // Dimensions, leaders and tolerances name their style; they follow, in blocks too.
  auto style_of = [](auto& kind) -> auto* {
    using Name = std::conditional_t<std::is_const_v<std::remove_reference_t<decltype(kind)>>, const std::string, std::string>;
    // Every return must have the same pointer type for `auto*` to be deduced, which a bare nullptr
    // would not give. The constness follows the entity passed in.
    Name* none = nullptr;
    if (auto* x = kind.template get_if<doc::Dimension>()) return &x->style;
    if (auto* x = kind.template get_if<doc::Leader>()) return &x->style;
    if (auto* x = kind.template get_if<doc::Tolerance>()) return &x->style;
    return none;
  };
  rewrite_entity_references(
      d,
      [&](const doc::Entity& e) {
        // Null for any other kind of entity, which is then left as it is. The comparison uses the
        // caller's `from`, since the style in the list already has its new name.
        const std::string* s = style_of(e.kind);
        return s && base::ascii_iequal(*s, *from);
      },
      doc::set_entity_dim_style(target));
  return dim_styles_result(d);
}

HandlerResult dimstyle_delete_api(Session& session, const Json& args) {
  constexpr std::string_view id = "dimstyle.delete";
  const std::string* name = text_member(args, "name");
  if (!name) return std::unexpected(dimstyle_refusal(id, "`name` is required"));
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  if (base::ascii_iequal(*name, "Standard"))
    return std::unexpected(dimstyle_refusal(id, "the Standard style cannot be deleted"));
  // The current style has to be kept even when no entity uses it, because the header names it.
  if (base::ascii_iequal(*name, current_dim_style_name(*d0)))
    return std::unexpected(dimstyle_refusal(id, "the current dimension style cannot be deleted"));
  if (dim_style_in_use(*d0, *name))
    return std::unexpected(dimstyle_refusal(id, fmt::format("dimension style `{}` is in use", *name)));
  if (style_index(*d0, *name) == d0->dim_styles.size())
    return std::unexpected(dimstyle_refusal(id, fmt::format("no dimension style `{}`", *name)));
  doc::Drawing& d = writable_drawing(session);
  // Removes every style whose name matches in any case, not just the first one that `style_index`
  // finds.
  std::erase_if(d.dim_styles, [&](const doc::DimStyle& s) { return base::ascii_iequal(s.name, *name); });
  return dim_styles_result(d);
}

HandlerResult dimstyle_current_api(Session& session, const Json& args) {
  const std::string* name = text_member(args, "name");
  if (!name) return std::unexpected(dimstyle_refusal("dimstyle.current", "`name` is required"));
  const doc::Drawing* d0 = current_drawing(session);
  if (!d0) return std::unexpected(CommandError::no_active_document());
  const doc::DimStyle* s = doc::dim_style_by_name(*d0, *name);
  if (!s) return std::unexpected(dimstyle_refusal("dimstyle.current", fmt::format("no dimension style `{}`", *name)));
  // Copied, so that nothing below relies on a pointer into the read-only drawing once the writable
  // one is requested. The header thus gets the spelling of the list and not the caller's.
  const std::string stored = s->name;
  doc::Drawing& d = writable_drawing(session);
  doc::set_header_text(d.header, "DIMSTYLE", stored);
  // Has to follow the header change: it is given only the drawing, so DIMSTYLE must already name
  // the new style.
  doc::sync_dim_header_vars(d);
  return dim_styles_result(d);
}

}  // namespace quodra::engine
