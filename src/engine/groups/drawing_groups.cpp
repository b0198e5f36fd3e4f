/*
 * Keeps the drawing's list of object groups: checks names, finds groups, edits them, lists them
 * and drops members that are gone. Groups are addressed by their position in the list, so deleting
 * one shifts the positions of those after it. An edit first obtains the current document's slot,
 * then finishes its checks against the stored drawing, and only then asks for a writable group
 * list, so a refused call or one that changes nothing leaves the drawing as it was. Members are
 * plain handles that can outlive their objects, which is why several functions test whether each
 * handle still names an entity. Pruning compares the drawing pointer with the one held before a
 * command to see whether there is anything to check.
 */
#include "engine/groups/drawing_groups.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/names/unique_block_names.h"
#include "engine/names/wildcard.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using Json = nlohmann::json;

// Only the search text is expected to be trimmed; the stored name is compared as it stands.
// Letters outside ASCII must match exactly.
bool name_matches(std::string_view stored, std::string_view trimmed) { return base::ascii_iequal(stored, trimmed); }

// Counts stored entries, so a handle stored twice counts twice.
std::size_t existing_count(const doc::Drawing& d, const doc::DrawingGroup& g) {
  return static_cast<std::size_t>(
      std::count_if(g.members.begin(), g.members.end(), [&](doc::Handle h) { return group_member_exists(d, h); }));
}

std::string selectable_text(const doc::DrawingGroup& g) { return g.selectable ? "selectable" : "not selectable"; }

Json handle_texts(const std::vector<doc::Handle>& handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

// An empty pattern list means no filter, so each name passes.
bool matches_any(const std::vector<std::string>& patterns, std::string_view name) {
  if (patterns.empty()) return true;
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcard_match(p, name); });
}

// The active document's drawing, or the no-document error.
std::expected<DocumentSlot*, CommandError> active_slot(Session& session) {
  // On success both the slot and its drawing are non-null, so callers dereference them without
  // another check.
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  return doc;
}

// Success also guarantees that the index is in range, which lets callers subscript the group list
// directly. The command name only labels the error for a bad index; a missing document is reported
// first.
std::expected<DocumentSlot*, CommandError> slot_with_group(Session& session, std::size_t index,
                                                           std::string_view command) {
  auto doc = active_slot(session);
  if (!doc) return doc;
  if (index >= (*doc)->drawing->groups.size())
    return std::unexpected(CommandError::invalid_params(std::string(command), "no such group"));
  return doc;
}

// Call this only once the edit is certain to go ahead. Finish reading through references taken
// from the drawing earlier, because the writable drawing need not be the same object.
std::vector<doc::DrawingGroup>& groups_mut(DocumentSlot& doc) { return doc::drawing_make_mut(doc.drawing).groups; }

// The handles that exist, in order, each at its first occurrence, leaving out `skip`.
std::vector<doc::Handle> existing_unique(const doc::Drawing& d, const std::vector<doc::Handle>& handles,
                                         const std::vector<doc::Handle>& skip = {}) {
  std::unordered_set<std::uint64_t> seen;
  // Seeding the set with the skipped handles lets one test reject both repeats and existing
  // members. With handles 5, 5, 9, 7, a skip list of 7 and no entity 9, the result is just 5.
  for (doc::Handle h : skip) seen.insert(h.value);
  std::vector<doc::Handle> out;
  for (doc::Handle h : handles)
    if (!seen.contains(h.value) && group_member_exists(d, h)) {
      seen.insert(h.value);
      out.push_back(h);
    }
  return out;
}

// Gives the lowest unused number, so gaps are filled: with *A1 and *A3 taken the result is *A2.
// The taken names are gathered in upper case so that a stored "*a2" also blocks "*A2".
std::string anonymous_group_name(const std::vector<doc::DrawingGroup>& groups) {
  std::unordered_set<std::string> taken;
  add_group_names_upper(taken, groups);
  // With n groups one of *A1 … *A(n+1) is always free.
  for (std::size_t n = 1;; ++n) {
    std::string name = "*A" + std::to_string(n);
    if (!taken.contains(name)) return name;
  }
}

}  // namespace

bool is_valid_group_name(std::string_view name) {
  // The emptiness test must come first, since front() needs at least one character. The length is
  // counted in bytes of the text as passed, so outer white space counts unless the caller has
  // trimmed it.
  if (base::trim_unicode(name).empty() || name.size() > 255 || name.front() == '*') return false;
  constexpr std::string_view kRefused = "<>/\\\":;?*|,=`";
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the 0x20 test.
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || kRefused.find(char(c)) != std::string_view::npos) return false;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::optional<std::size_t> find_group_by_name(const std::vector<doc::DrawingGroup>& groups, std::string_view name) {
  const std::string_view trimmed = base::trim_unicode(name);
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (name_matches(groups[i].name, trimmed)) return i;
  return std::nullopt;
}

const std::vector<doc::DrawingGroup>& active_groups(const Session& session) {
  // Static, so the returned reference stays valid when there is no drawing. Otherwise the
  // reference points into the drawing and should not be kept across an edit.
  static const std::vector<doc::DrawingGroup> kNone;
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing->groups : kNone;
}

bool group_member_exists(const doc::Drawing& d, doc::Handle h) { return doc::entity_by_handle(d, h) != nullptr; }

std::expected<std::string, CommandError> create_group(Session& session, std::optional<std::string_view> name,
                                                      std::string description,
                                                      const std::vector<doc::Handle>& handles, bool selectable) {
  auto doc = active_slot(session);
  if (!doc) return std::unexpected(doc.error());
  const doc::Drawing& d = *(*doc)->drawing;
  std::vector<doc::Handle> members = existing_unique(d, handles);
  // Objects are checked before the group limit and the name, so a call with several problems
  // reports the lack of objects.
  if (members.empty()) return std::unexpected(CommandError::invalid_params("group", "no objects to group"));
  if (d.groups.size() >= kMaxDrawingGroups)
    return std::unexpected(CommandError::invalid_params("group", "the drawing has too many groups"));
  // A missing name and one of only white space both become empty here and lead to an automatic
  // name. Typed names cannot take the "*A" form, because the name rule refuses the asterisk.
  const std::string_view trimmed = name ? base::trim_unicode(*name) : std::string_view{};
  std::string stored;
  if (!trimmed.empty()) {
    if (!is_valid_group_name(trimmed))
      return std::unexpected(
          CommandError::invalid_params("group", fmt::format("\"{}\" is not a valid group name", trimmed)));
    if (find_group_by_name(d.groups, trimmed))
      return std::unexpected(
          CommandError::invalid_params("group", fmt::format("a group named \"{}\" already exists", trimmed)));
    stored = std::string(trimmed);
  } else {
    stored = anonymous_group_name(d.groups);
  }
  groups_mut(**doc).push_back(doc::DrawingGroup{stored, std::move(description), std::move(members), selectable});
  return stored;
}

std::expected<void, CommandError> rename_group(Session& session, std::size_t index, std::string_view new_name) {
  auto doc = slot_with_group(session, index, "groupedit");
  if (!doc) return std::unexpected(doc.error());
  const std::string_view trimmed = base::trim_unicode(new_name);
  if (!is_valid_group_name(trimmed))
    return std::unexpected(
        CommandError::invalid_params("groupedit", fmt::format("\"{}\" is not a valid group name", trimmed)));
  const auto& groups = (*doc)->drawing->groups;
  // The group itself is left out of the search; otherwise changing "doors" to "Doors" would clash
  // with its own old name.
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (i != index && name_matches(groups[i].name, trimmed))
      return std::unexpected(
          CommandError::invalid_params("groupedit", fmt::format("a group named \"{}\" already exists", trimmed)));
  // The comparison is exact, so a change of case is stored but an identical name does not touch
  // the drawing.
  if (groups[index].name != trimmed) groups_mut(**doc)[index].name = std::string(trimmed);
  return {};
}

std::expected<std::size_t, CommandError> add_group_members(Session& session, std::size_t index,
                                                           const std::vector<doc::Handle>& handles) {
  auto doc = slot_with_group(session, index, "groupedit");
  if (!doc) return std::unexpected(doc.error());
  const doc::Drawing& d = *(*doc)->drawing;
  // The current members serve as the skip list. With members 3 and 4, adding 4, 8, 8 appends a
  // single 8 and returns 1, provided entity 8 exists.
  std::vector<doc::Handle> added = existing_unique(d, handles, d.groups[index].members);
  if (added.empty()) return 0;
  auto& members = groups_mut(**doc)[index].members;
  members.insert(members.end(), added.begin(), added.end());
  return added.size();
}

std::expected<RemovedMembers, CommandError> remove_group_members(Session& session, std::size_t index,
                                                                 const std::vector<doc::Handle>& handles) {
  auto doc = slot_with_group(session, index, "groupedit");
  if (!doc) return std::unexpected(doc.error());
  // Existence is not tested here, so handles whose objects are gone can be removed too.
  std::unordered_set<std::uint64_t> listed;
  for (doc::Handle h : handles) listed.insert(h.value);
  const auto& current = (*doc)->drawing->groups[index].members;
  // A set, so the reported number is of distinct handles: removing 5 from 5, 5, 7 erases both
  // entries but reports 1.
  std::unordered_set<std::uint64_t> counted;
  for (doc::Handle h : current)
    if (listed.contains(h.value)) counted.insert(h.value);
  if (counted.empty()) return RemovedMembers{};
  auto& groups = groups_mut(**doc);
  std::erase_if(groups[index].members, [&](doc::Handle h) { return listed.contains(h.value); });
  const bool deleted = groups[index].members.empty();
  // Groups after this one move down by one position, so indices the caller still holds for them
  // are out of date.
  if (deleted) groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(index));
  return RemovedMembers{counted.size(), deleted};
}

std::expected<std::vector<std::string>, CommandError> delete_groups(Session& session,
                                                                    const std::vector<std::size_t>& indices) {
  auto doc = active_slot(session);
  if (!doc) return std::unexpected(doc.error());
  const auto& groups = (*doc)->drawing->groups;
  // Marks are set first and the erasing is done in one go, so the given indices all refer to the
  // list before any deletion. An index given twice yields its name once, and names follow the
  // order of the indices.
  std::vector<bool> gone(groups.size(), false);
  std::vector<std::string> names;
  for (std::size_t i : indices)
    if (i < groups.size() && !gone[i]) {
      gone[i] = true;
      names.push_back(groups[i].name);
    }
  if (names.empty()) return names;
  auto& list = groups_mut(**doc);
  std::size_t i = 0;
  // The counter is captured by reference so that copies of the predicate share it; it pairs each
  // group with its mark as the list is walked from the front.
  std::erase_if(list, [&](const doc::DrawingGroup&) { return gone[i++]; });
  return names;
}

std::expected<void, CommandError> reorder_group_members(Session& session, std::size_t index, std::uint64_t from,
                                                        std::uint64_t to, std::uint64_t count) {
  auto doc = active_slot(session);
  if (!doc) return std::unexpected(doc.error());
  const auto& groups = (*doc)->drawing->groups;
  // A bad group index is treated as a group with no members, so the range check below refuses it
  // with the same positions message.
  const std::uint64_t n = index < groups.size() ? groups[index].members.size() : 0;
  const std::uint64_t last = n == 0 ? 0 : n - 1;
  // Testing from > n before computing n - from keeps the unsigned subtraction from wrapping;
  // comparing count with the remainder also avoids an overflowing from + count.
  if (count == 0 || from > n || count > n - from || to >= n)
    return std::unexpected(CommandError::invalid_params("-group", fmt::format("positions must be within 0-{}", last)));
  auto& members = groups_mut(**doc)[index].members;
  const auto first = members.begin() + static_cast<std::ptrdiff_t>(from);
  std::vector<doc::Handle> moved(first, first + static_cast<std::ptrdiff_t>(count));
  members.erase(first, first + static_cast<std::ptrdiff_t>(count));
  // The target is a position in the list after the block was taken out, capped at its end. For A B
  // C D E with from 1, count 2 and to 3, the rest is A D E and the result A D E B C; to 4 gives
  // the same.
  const std::size_t at = std::min<std::size_t>(to, members.size());
  members.insert(members.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
  return {};
}

std::expected<void, CommandError> set_group_selectable(Session& session, std::size_t index, bool selectable) {
  auto doc = slot_with_group(session, index, "-group");
  if (!doc) return std::unexpected(doc.error());
  if ((*doc)->drawing->groups[index].selectable != selectable) groups_mut(**doc)[index].selectable = selectable;
  return {};
}

std::optional<std::size_t> find_group_of_objects(const std::vector<doc::DrawingGroup>& groups,
                                                 const std::vector<doc::Handle>& handles) {
  // Handle order outranks group order: if the first handle is only in group 0 and the second in
  // group 2, the answer is 0. Within one handle the search runs from the last group back.
  for (doc::Handle h : handles)
    for (std::size_t i = groups.size(); i-- > 0;)
      if (std::find(groups[i].members.begin(), groups[i].members.end(), h) != groups[i].members.end()) return i;
  return std::nullopt;
}

std::vector<std::size_t> groups_containing_handles(const std::vector<doc::DrawingGroup>& groups,
                                                   const std::vector<doc::Handle>& handles) {
  // One pass over the members: for each handle, the groups holding it, latest first.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> holders;
  // Entering each requested handle up front lets the scan ignore other members and guarantees that
  // the later at() lookup finds its key.
  for (doc::Handle h : handles) holders.try_emplace(h.value);
  for (std::size_t i = groups.size(); i-- > 0;)
    for (doc::Handle m : groups[i].members)
      if (auto it = holders.find(m.value); it != holders.end() && (it->second.empty() || it->second.back() != i))
        it->second.push_back(i);
  std::vector<std::size_t> out;
  // With group 0 holding 5, group 1 holding 5 twice and group 2 holding 8, the handles 5, 8 give
  // 1, 0, 2. Comparing with the last index noted is enough to drop the repeat, as a group's
  // members are scanned together.
  for (doc::Handle h : handles) {
    const std::vector<std::size_t>& in = holders.at(h.value);
    out.insert(out.end(), in.begin(), in.end());
  }
  return out;
}

std::vector<doc::DrawingGroup> live_groups(const doc::Drawing& d) {
  std::vector<doc::DrawingGroup> out;
  for (const doc::DrawingGroup& g : d.groups) {
    // Starts with an empty member list, so only handles that pass the test are copied.
    doc::DrawingGroup kept{g.name, g.description, {}, g.selectable};
    for (doc::Handle h : g.members)
      if (group_member_exists(d, h)) kept.members.push_back(h);
    if (!kept.members.empty()) out.push_back(std::move(kept));
  }
  return out;
}

// A group whose objects are all gone is still listed here, with 0 objects.
std::vector<std::string> group_list_lines(const doc::Drawing& d) {
  std::vector<std::string> out;
  const std::size_t n = std::min(d.groups.size(), kMaxDrawingGroups);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::DrawingGroup& g = d.groups[i];
    const std::size_t count = existing_count(d, g);
    out.push_back(g.description.empty()
                      ? fmt::format("{}: {} object(s), {}", g.name, count, selectable_text(g))
                      : fmt::format("{}: {}, {} object(s), {}", g.name, g.description, count, selectable_text(g)));
  }
  return out;
}

std::expected<void, CommandError> echo_group_list(Session& session) {
  auto doc = active_slot(session);
  if (!doc) return std::unexpected(doc.error());
  const DrawingPtr drawing = (*doc)->drawing;
  if (drawing->groups.empty()) {
    session_echo(session, "No groups defined.");
    return {};
  }
  for (const std::string& line : group_list_lines(*drawing)) session_echo(session, line);
  return {};
}

// Unlike the text listing this has no cap on the number of groups. One without existing members
// appears with an empty array, and a leading asterisk marks it as unnamed.
Json group_list_json(const doc::Drawing& d) {
  Json out = Json::array();
  for (const doc::DrawingGroup& g : d.groups) {
    std::vector<doc::Handle> existing;
    for (doc::Handle h : g.members)
      if (group_member_exists(d, h)) existing.push_back(h);
    out.push_back(Json{{"name", g.name},
                       {"description", g.description},
                       {"selectable", g.selectable},
                       {"unnamed", !g.name.empty() && g.name.front() == '*'},
                       {"members", handle_texts(existing)}});
  }
  return out;
}

std::vector<std::string> split_group_patterns(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The condition includes start equal to the size, which substr allows, so empty text and a
  // trailing comma just give an empty part that is dropped. "A,, B" gives "A" and "B"; text of
  // commas alone gives no patterns, which then match every group.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = base::trim_unicode(text.substr(start, end - start));
    if (!part.empty()) out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

// Takes a bare group list, so it has no drawing to test members against; the count is of stored
// handles.
std::vector<std::string> group_line_matching(const std::vector<doc::DrawingGroup>& groups,
                                             const std::vector<std::string>& patterns) {
  std::vector<std::string> out;
  for (const doc::DrawingGroup& g : groups)
    if (matches_any(patterns, g.name))
      out.push_back(fmt::format("{}: {}{} object(s), {}", g.name, g.description.empty() ? "" : g.description + ", ",
                                g.members.size(), selectable_text(g)));
  return out;
}

Json group_json_matching(const std::vector<doc::DrawingGroup>& groups, const std::vector<std::string>& patterns) {
  Json out = Json::array();
  for (const doc::DrawingGroup& g : groups)
    if (matches_any(patterns, g.name))
      out.push_back(Json{{"name", g.name},
                         {"description", g.description},
                         {"selectable", g.selectable},
                         {"members", handle_texts(g.members)}});
  return out;
}

std::expected<doc::Handle, CommandError> groupedit_handle_value(std::string_view key, const Json& value) {
  // Text and numbers are read in different bases: "10" is handle 16, while the number 10 is handle
  // 10. Text that does not parse falls through to the error at the end.
  if (value.is_string()) {
    if (auto h = doc::parse_hex_handle(value.get_ref<const std::string&>())) return *h;
  } else if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    return doc::Handle{value.get<std::uint64_t>()};
  }
  return std::unexpected(
      CommandError::invalid_params("groupedit", fmt::format("`{}`: {} is not an object handle", key, value.dump())));
}

// Blank text is not an error here; it comes back as an empty string.
std::expected<std::string, CommandError> ungroup_name_value(const Json& value) {
  if (!value.is_string()) return std::unexpected(CommandError::invalid_params("ungroup", "`name` must hold group names"));
  return std::string(base::trim_unicode(value.get_ref<const std::string&>()));
}

void prune_group_members(Session& session, const DrawingPtr& before) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || doc->drawing == before || doc->drawing->groups.empty()) return;
  // While the Block Editor shows a block in place of model space, the members lie in the
  // spaces it keeps aside: they are not gone.
  if (doc->block_editor_open) return;
  const doc::Drawing& d = *doc->drawing;
  // A read-only pass first, so the usual case with nothing missing does not open the drawing for
  // writing. A group with no members counts as whole.
  const bool whole = std::all_of(d.groups.begin(), d.groups.end(), [&](const doc::DrawingGroup& g) {
    return std::all_of(g.members.begin(), g.members.end(), [&](doc::Handle h) { return group_member_exists(d, h); });
  });
  if (whole) return;
  // The new list is built in full from the stored drawing before write access is requested, so
  // nothing reads the old reference afterwards.
  std::vector<doc::DrawingGroup> kept = live_groups(d);
  doc::drawing_make_mut(doc->drawing).groups = std::move(kept);
}

}  // namespace quodra::engine
