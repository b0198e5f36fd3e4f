// Attribute value edits of block references and the global find and replace.
#include "engine/cmd/attrib/attedit_call.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/block_ref_edits.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/entities/current_space_edits.h"
#include "engine/names/wildcard.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// Finds attributes by block, tag and value patterns and rewrites their text.
// collect_matching_attributes turns handles into pairs of handle and index, and
// replace_in_attributes looks each pair up again before editing, since a pair holds no pointer and
// may outlive what it names. Its writes go through edit_reference_attribute, which changes a copy
// and stores that whole. attedit_handler takes another path: it passes a complete {TAG: value}
// object for one reference to the document code.
constexpr std::size_t kMaxValueBytes = 65536;

// Null both for an unknown handle and for an entity that is not a block reference. The pointer
// reaches into the drawing's own entity, so read through it before an edit, not after.
const doc::Insert* reference_in(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? (*e)->kind.get_if<doc::Insert>() : nullptr;
}

}  // namespace

// Tries the items from left to right and stops at the first match. With the pattern "A*, \" and an
// empty text, "A*" is tried as a wildcard and then the trimmed backslash matches because the text
// is empty.
bool pattern_list_match(std::string_view pattern, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = pattern.find(',', start);
    const std::string_view item =
        base::trim_ascii(pattern.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (item == "\\" ? text.empty() : wildcard_match(item, text)) return true;
    // The last item has no comma behind it, so the list is used up here; an empty pattern still
    // goes through the loop once, as one empty item.
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

std::expected<std::vector<doc::Handle>, CommandError> current_space_entity_handles(const Session& session) {
  const doc::EntityStore* store = current_space_store(session);
  if (!store) return std::unexpected(CommandError::no_active_document());
  std::vector<doc::Handle> out;
  // The handles are copied out, so callers can edit entities later without changing the store
  // while it is being walked.
  store->for_each([&](const doc::Entity& e) { out.push_back(e.handle); });
  return out;
}

std::expected<std::vector<MatchedAttribute>, CommandError> collect_matching_attributes(
    const Session& session, const std::vector<doc::Handle>& handles, std::string_view block_pattern,
    std::string_view tag_pattern, std::string_view value_pattern, bool include_invisible) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;
  if (!include_invisible) {
    const doc::HeaderValue* mode = doc::header_var(d.header, "ATTMODE");
    // A missing ATTMODE counts as not 2, and invisible attributes then stay out.
    include_invisible = mode && doc::header_value_as_int(*mode) == 2;
  }
  std::vector<MatchedAttribute> out;
  for (doc::Handle h : handles) {
    const doc::Insert* ref = reference_in(d, h);
    if (!ref || !pattern_list_match(block_pattern, ref->block)) continue;
    for (std::size_t i = 0; i < ref->attribs.size(); ++i) {
      const doc::Attrib& a = ref->attribs[i];
      if (a.constant || (a.invisible && !include_invisible)) continue;
      // The position in the full attribute list is kept rather than the tag, so two attributes
      // with the same tag stay apart.
      if (pattern_list_match(tag_pattern, a.tag) && pattern_list_match(value_pattern, a.text.value)) out.push_back({h, i});
    }
  }
  return out;
}

std::optional<std::string> replace_all_bounded(std::string_view text, std::string_view find, std::string_view replace) {
  if (find.empty()) return std::nullopt;
  std::size_t count = 0;
  // Stepping by the length of `find` counts matches that do not overlap: "aa" occurs once in
  // "aaa". The copying loop below steps the same way, so the size worked out from this count is
  // exact.
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + find.size())) ++count;
  if (count == 0) return std::nullopt;
  // Worked out in floating point because the difference is negative when the replacement is
  // shorter, which would wrap in an unsigned type. Ten bytes with three matches, 3 bytes replaced
  // by 1, give 10 + 3 * (1 - 3) = 4.
  const long double size = static_cast<long double>(text.size()) +
                           static_cast<long double>(count) *
                               (static_cast<long double>(replace.size()) - static_cast<long double>(find.size()));
  if (size > static_cast<long double>(kMaxValueBytes)) return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  std::size_t i = 0;
  // The search goes on in the source text behind the match, so inserted text is not searched
  // again: "a" to "aa" turns "aba" into "aabaa" and ends.
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, i)) {
    out.append(text.substr(i, at - i)).append(replace);
    i = at + find.size();
  }
  out.append(text.substr(i));
  return out;
}

std::optional<doc::Attrib> matched_attribute(const Session& session, const MatchedAttribute& m) {
  const DocumentSlot* slot = session.current_document();
  const doc::Insert* ref = slot ? reference_in(*slot->drawing, m.reference) : nullptr;
  if (!ref || m.index >= ref->attribs.size()) return std::nullopt;
  return ref->attribs[m.index];
}

std::expected<void, CommandError> edit_reference_attribute(Session& session, const MatchedAttribute& m,
                                                           const std::function<void(doc::Attrib&)>& edit) {
  auto e = require_current_entity(session, m.reference);
  if (!e) return std::unexpected(e.error());
  // The edit works on a copy of the geometry; the drawing changes only when the copy is stored at
  // the end.
  doc::EntityKind kind = e->kind;
  doc::Insert* ref = kind.get_if<doc::Insert>();
  if (!ref || m.index >= ref->attribs.size()) return {};
  const doc::Attrib before = ref->attribs[m.index];
  edit(ref->attribs[m.index]);
  // An edit that leaves the record equal to what it was counts as success but writes nothing to
  // the drawing.
  if (ref->attribs[m.index] == before) return {};
  return active_doc_set_entity_geometry(session, m.reference, std::move(kind));
}

std::expected<std::size_t, CommandError> replace_in_attributes(Session& session,
                                                               const std::vector<MatchedAttribute>& matched,
                                                               std::string_view find, std::string_view replace) {
  std::size_t changed = 0;
  for (const MatchedAttribute& m : matched) {
    if (entity_is_locked(session, m.reference)) continue;
    if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
    const std::optional<doc::Attrib> a = matched_attribute(session, m);
    // Two cases are told apart here: a reference that can no longer be fetched ends the run with
    // its error, while one that has merely lost this attribute is passed over.
    if (!a) {
      auto missing = require_current_entity(session, m.reference);
      if (!missing) return std::unexpected(missing.error());
      continue;
    }
    std::optional<std::string> text = replace_all_bounded(a->text.value, find, replace);
    // No match, a result over the size limit and a replacement equal to the old text all leave the
    // attribute alone and uncounted.
    if (!text || *text == a->text.value) continue;
    // The reference is fetched anew for each attribute, so a second match in the same reference
    // builds on the first change instead of overwriting it.
    auto done = edit_reference_attribute(session, m, [&](doc::Attrib& r) { doc::set_attrib_value_text(r, *text); });
    if (!done) return std::unexpected(done.error());
    ++changed;
  }
  return changed;
}

HandlerResult attedit_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("attedit", "`handle` is required"));
  // Only the first handle is edited, even when several are given.
  const doc::Handle h = handles->front();
  if (entity_is_locked(session, h)) return std::unexpected(CommandError::message("The object is on a locked layer."));
  const Json no_values = Json::object();
  // `no_values` is a named object because `values` is a reference and needs something that lives
  // as long as the function. Missing or non-object values change nothing.
  const Json& values = args.is_object() && args.contains("values") && args["values"].is_object() ? args["values"] : no_values;
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  auto e = require_current_entity(session, h);
  if (!e) return std::unexpected(e.error());
  std::int32_t count = 0;
  std::vector<std::string> tags;
  if (const doc::Insert* ref = e->kind.get_if<doc::Insert>()) {
    bool writes = false;  // the drawing is not copied for a call that changes nothing
    // The tags are gathered even when nothing is written, since the check for unknown tags below
    // needs them.
    for (const doc::Attrib& a : ref->attribs) {
      tags.push_back(a.tag);
      writes = writes || doc::json_field_text_ci(values, a.tag);
    }
    if (writes) {
      DocumentSlot* slot = session.current_document();
      if (auto done = doc::set_block_attribute_values(doc::drawing_make_mut(slot->drawing), h, values, count); !done)
        return std::unexpected(command_error_from_display(done.error()));
    }
  }
  Json result{{"changed", count}};
  Json unknown = Json::array();
  for (auto it = values.begin(); it != values.end(); ++it) {
    bool known = false;
    // Case is ignored for ASCII letters: with the tag NO, the keys "no" and "X" report only "X".
    // For an entity that is not a block reference the tag list is empty, so every key is reported.
    for (const std::string& t : tags) known = known || base::ascii_iequal(t, it.key());
    if (!known) unknown.push_back(it.key());
  }
  if (!unknown.empty()) result["unknownTags"] = std::move(unknown);
  return result;
}

HandlerResult attedit_global_handler(Session& session, const Json& args) {
  // The order of the tests matters: get<std::string> throws on a value that is not a string, so
  // the type is checked first.
  if (!args.is_object() || !args.contains("find") || !args["find"].is_string() || args["find"].get<std::string>().empty())
    return std::unexpected(invalid_params("-attedit", "`find` (a non-empty string) is required"));
  const std::string find = args["find"].get<std::string>();
  const std::string replace = std::string(arg_str(args, "replace").value_or(""));
  auto pattern = [&](std::string_view key) { return std::string(arg_str(args, key).value_or("*")); };
  std::expected<std::vector<doc::Handle>, CommandError> handles =
      args.contains("handles") || args.contains("handle") ? args_handles(session, args)
                                                          : current_space_entity_handles(session);
  if (!handles) return std::unexpected(handles.error());
  // Invisible attributes are included here whatever ATTMODE says.
  auto matched = collect_matching_attributes(session, *handles, pattern("block"), pattern("tag"), pattern("value"), true);
  if (!matched) return std::unexpected(matched.error());
  auto changed = replace_in_attributes(session, *matched, find, replace);
  if (!changed) return std::unexpected(changed.error());
  return Json{{"changed", *changed}};
}

}  // namespace quodra::engine
