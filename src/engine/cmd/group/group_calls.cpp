// Structured group calls: every argument is checked before the first change, and the
// group operations do the work.
#include "engine/cmd/group/group_calls.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/entities/handle_checks.h"
#include "engine/groups/drawing_groups.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// An array reader never takes more than this many elements of a handle list.
constexpr std::size_t kMaxHandleElements = 1000000;
// The same kind of limit for the `name` array of `ungroup`: later elements are not read, and no
// error tells of them.
constexpr std::size_t kMaxNameElements = 100000;

// Returns the unexpected wrapper and not a bare error, so one `return invalid(...)` fits every
// result type in use here, whatever value it would carry.
std::unexpected<CommandError> invalid(std::string_view command, std::string message) {
  return std::unexpected(CommandError::invalid_params(std::string(command), std::move(message)));
}

// Null means either no current document or a slot without a drawing. The pointer is borrowed from
// the slot, so the calls below fetch it again after an edit when they build the reply.
const doc::Drawing* active_drawing(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing.get() : nullptr;
}

// Keeps the stored member order, which is what the reply to an `order` call has to show.
Json member_texts(const std::vector<doc::Handle>& members) {
  Json out = Json::array();
  for (doc::Handle h : members) out.push_back(doc::handle_hex(h));
  return out;
}

// Missing and null both give an empty list, so `groupedit` treats them as nothing to add or
// remove. One bad element fails the whole list, before any change is made. The errors carry the
// name `groupedit`, so another command cannot reuse this as it stands.
std::expected<std::vector<doc::Handle>, CommandError> read_handle_list_arg(const Json& args, std::string_view key) {
  std::vector<doc::Handle> out;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array())
    return invalid("groupedit", fmt::format("`{}` must be an array of object handles, got {}", key, it->dump()));
  const std::size_t n = std::min(it->size(), kMaxHandleElements);
  for (std::size_t i = 0; i < n; ++i) {
    auto h = groupedit_handle_value(key, (*it)[i]);
    if (!h) return std::unexpected(h.error());
    out.push_back(*h);
  }
  return out;
}

// The group a -group option works on, by its `name` argument.
std::expected<std::size_t, CommandError> find_named_group_arg(const Session& session, const Json& args) {
  auto name = arg_str(args, "name");
  if (!name) return invalid("-group", "`name` is required");
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  // The index is a position in `groups`; it stops being valid once a group before it, or the group
  // itself, is deleted.
  auto index = find_group_by_name(d->groups, *name);
  if (!index) return invalid("-group", fmt::format("no group named \"{}\"", *name));
  return *index;
}

// Has three outcomes: an error for a wrong value, an empty optional for a missing or null one, and
// the number. Callers therefore test twice, first the expected and then the optional inside it.
std::expected<std::optional<std::uint64_t>, CommandError> read_whole_number_arg(const Json& args,
                                                                                std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  // The unsigned test comes first because a value above the signed 64-bit maximum would read as
  // negative in the second one. The second admits a non-negative number stored as signed. So 3
  // passes, while -1, 2.0 and "3" are refused.
  if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0))
    return it->get<std::uint64_t>();
  return invalid("-group", fmt::format("`{}` must be a whole number from 0", key));
}

HandlerResult dash_order(Session& session, const Json& args, std::size_t index) {
  auto from = read_whole_number_arg(args, "from");
  if (!from) return std::unexpected(from.error());
  if (!*from) return invalid("-group", "`from` is required");
  auto to = read_whole_number_arg(args, "to");
  if (!to) return std::unexpected(to.error());
  if (!*to) return invalid("-group", "`to` is required");
  auto count = read_whole_number_arg(args, "count");
  if (!count) return std::unexpected(count.error());
  // A missing `count` moves one member. This function checks just the form of the numbers; whether
  // they fit the group is not tested here, and an error from the reorder is passed on.
  if (auto r = reorder_group_members(session, index, **from, **to, count->value_or(1)); !r)
    return std::unexpected(r.error());
  const doc::DrawingGroup& g = active_drawing(session)->groups[index];
  return Json{{"name", g.name}, {"members", member_texts(g.members)}};
}

}  // namespace

HandlerResult group_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::optional<std::string_view> name = arg_str(args, "name");
  std::string description(arg_str(args, "description").value_or(""));
  // A missing name stays an empty optional, which asks for an unnamed group; a missing description
  // becomes an empty text.
  auto made = create_group(session, name, std::move(description), *handles, arg_bool(args, "selectable", true));
  if (!made) return std::unexpected(made.error());
  const doc::Drawing& d = *active_drawing(session);
  // Reading the last group relies on create_group appending the new one at the end of the list.
  return Json{{"name", *made}, {"members", d.groups.back().members.size()}};
}

// Groups are chosen by `name` if it is given and not null, otherwise by the objects in them;
// `handles` is not looked at when there is a name. Both ways end in one list of indices that is
// deleted in a single call.
HandlerResult ungroup_api(Session& session, const Json& args) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  std::vector<std::size_t> indices;
  auto name = args.find("name");
  if (name != args.end() && !name->is_null()) {
    std::vector<std::string> wanted;
    if (name->is_string()) {
      // One string may hold several names: "G1,G2" gives two entries, each looked up by itself
      // below.
      wanted = split_group_patterns(name->get_ref<const std::string&>());
    } else if (name->is_array()) {
      const std::size_t n = std::min(name->size(), kMaxNameElements);
      for (std::size_t i = 0; i < n; ++i) {
        auto one = ungroup_name_value((*name)[i]);
        if (!one) return std::unexpected(one.error());
        wanted.push_back(std::move(*one));
      }
    } else {
      return invalid("ungroup", fmt::format("`name` must be a group name or an array of names, got {}", name->dump()));
    }
    // Every name is resolved before anything is deleted, so one unknown name leaves all the groups
    // in place.
    for (const std::string& one : wanted) {
      auto index = find_group_by_name(d->groups, one);
      if (!index) return invalid("ungroup", fmt::format("no group named \"{}\"", one));
      indices.push_back(*index);
    }
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    indices = groups_containing_handles(d->groups, *handles);
  }
  // `unique` drops equal neighbours only, hence the sort. The names "G2,G1,G2" at positions 1 and
  // 0 give {1, 0, 1}, then {0, 1, 1}, then {0, 1}; otherwise the same group would be handed over
  // for deletion twice.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  if (indices.empty()) return invalid("ungroup", "the objects are not in a group");
  auto names = delete_groups(session, indices);
  if (!names) return std::unexpected(names.error());
  return Json{{"ungrouped", *names}};
}

// Reads and checks all the arguments first, then adds, removes and renames in that order. Adding
// before removing matters for a full swap of members: the other way round, the group could run
// empty and be deleted before the new ones arrive.
HandlerResult groupedit_api(Session& session, const Json& args) {
  auto name = arg_str(args, "name");
  if (!name) return invalid("groupedit", "`name` is required");
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  auto index = find_group_by_name(d->groups, *name);
  if (!index) return invalid("groupedit", fmt::format("no group named \"{}\"", *name));
  auto add = read_handle_list_arg(args, "add");
  if (!add) return std::unexpected(add.error());
  auto remove = read_handle_list_arg(args, "remove");
  if (!remove) return std::unexpected(remove.error());
  // Only `add` is tested against the drawing here; the handles in `remove` go on as they were
  // read. The message names the first missing handle.
  if (const std::vector<doc::Handle> missing = handles_in_no_space(session, *add); !missing.empty())
    return invalid("groupedit", fmt::format("`add`: no object with handle {}", doc::handle_hex(missing.front())));
  std::optional<std::string_view> rename = arg_str(args, "rename");
  if (rename) {
    const std::string_view trimmed = base::trim_unicode(*rename);
    // The group itself is left out by comparing addresses, so a change of case such as "wall" to
    // "WALL" is allowed. The comparison ignores case for ASCII letters alone.
    auto other = std::find_if(d->groups.begin(), d->groups.end(), [&](const doc::DrawingGroup& g) {
      return &g != &d->groups[*index] && base::ascii_iequal(g.name, trimmed);
    });
    if (!is_valid_group_name(trimmed) || other != d->groups.end())
      return invalid("groupedit",
                     fmt::format("\"{}\" is not a valid new group name, or a group of that name exists", trimmed));
  }
  // Kept for the reply after a deletion, when no group is left to read the name from. It shows the
  // caller's own spelling.
  const std::string passed(*name);
  if (auto r = add_group_members(session, *index, *add); !r) return std::unexpected(r.error());
  auto removed = remove_group_members(session, *index, *remove);
  if (!removed) return std::unexpected(removed.error());
  // Has to return before the index is used again: with the group gone, `*index` means the next
  // group or lies past the end. A `rename` in the same call is thus not carried out.
  if (removed->deleted) return Json{{"name", passed}, {"members", 0}, {"deleted", true}};
  if (rename)
    if (auto r = rename_group(session, *index, *rename); !r) return std::unexpected(r.error());
  const doc::DrawingGroup& g = active_drawing(session)->groups[*index];
  return Json{{"name", g.name}, {"members", g.members.size()}};
}

HandlerResult groups_list_api(Session& session, const Json&) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(CommandError::no_active_document());
  return Json{{"groups", group_list_json(*d)}};
}

// Serves all the options in one call. `create` and the listing come first because they need no
// existing group; the rest share one lookup by `name`.
HandlerResult dash_group_api(Session& session, const Json& args) {
  // A missing option means `create`, and " Add " is read as `add`.
  const std::string option = base::ascii_to_lower(base::trim_unicode(arg_str(args, "option").value_or("create")));
  static constexpr std::string_view kOptions[] = {"create", "?",      "list",    "add",       "remove",
                                                  "order",  "rename", "explode", "selectable"};
  // This list and the branches below must agree: an option added here without a branch of its own
  // would end up in dash_order.
  if (std::find(std::begin(kOptions), std::end(kOptions), option) == std::end(kOptions))
    return invalid("-group", fmt::format("unknown option `{}`", option));

  if (option == "create") {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    auto made = create_group(session, arg_str(args, "name"), std::string(arg_str(args, "description").value_or("")),
                             *handles, arg_bool(args, "selectable", true));
    if (!made) return std::unexpected(made.error());
    return Json{{"name", *made}};
  }
  if (option == "?" || option == "list") {
    const doc::Drawing* d = active_drawing(session);
    if (!d) return std::unexpected(CommandError::no_active_document());
    return Json{{"groups", group_json_matching(d->groups, split_group_patterns(arg_str(args, "name").value_or("*")))}};
  }

  auto index = find_named_group_arg(session, args);
  if (!index) return std::unexpected(index.error());
  if (option == "add" || option == "remove") {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (option == "add") {
      auto added = add_group_members(session, *index, *handles);
      if (!added) return std::unexpected(added.error());
      return Json{{"added", *added}};
    }
    auto removed = remove_group_members(session, *index, *handles);
    if (!removed) return std::unexpected(removed.error());
    return Json{{"removed", removed->removed}, {"deleted", removed->deleted}};
  }
  if (option == "rename") {
    auto new_name = arg_str(args, "newName");
    if (!new_name) return invalid("-group", "`newName` is required");
    if (auto r = rename_group(session, *index, *new_name); !r) return std::unexpected(r.error());
    // The name is trimmed from the argument again, not read back from the group.
    return Json{{"name", std::string(base::trim_unicode(*new_name))}};
  }
  if (option == "explode") {
    auto names = delete_groups(session, {*index});
    if (!names) return std::unexpected(names.error());
    return Json{{"ungrouped", *names}};
  }
  if (option == "selectable") {
    // Without a `selectable` argument the state flips: a group that is selectable becomes
    // unselectable. An explicit value wins, even if it equals the present state. The drawing needs
    // no null test, since the lookup above has already found a group in it.
    const bool now = !active_drawing(session)->groups[*index].selectable;
    const bool wanted = arg_bool(args, "selectable", now);
    if (auto r = set_group_selectable(session, *index, wanted); !r) return std::unexpected(r.error());
    return Json{{"selectable", wanted}};
  }
  // `order` is the one option left at this point.
  return dash_order(session, args, *index);
}

}  // namespace quodra::engine
