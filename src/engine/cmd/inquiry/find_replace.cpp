// Find and replace over the text fields of the current space.
#include "engine/cmd/inquiry/find_replace.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_edits.h"
#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/forms/entity_names.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "text/text_match.h"

namespace quodra::engine {

namespace {

// Serves both finding and replacing with one scan of the current space. find_handler reads the
// arguments into a FindQuery, and visit_fields runs that query over a copy of each entity's
// geometry, so the scan itself does not write to the drawing. A find turns the match list back
// into handles and selects those objects. A replace keeps the changed copies and writes them one
// after another once the scan is over.
constexpr std::string_view kFindName = "find";

struct FindQuery {
  std::string find;
  std::optional<std::string> replace;  // set: replace mode
  bool match_case = false;
  bool whole_word = false;

  // The occurrences in one field; in replace mode the field takes the new text.
  std::uint64_t visit(std::string& field) const {
    // Without a replacement the search text stands in for it, so one call serves both modes. The
    // rewritten text is then dropped, as the field is assigned only in replace mode.
    auto [text, count] =
        text::find_replace_in_text(field, find, replace ? std::string_view(*replace) : std::string_view(find),
                                   match_case, whole_word);
    if (replace && count > 0) field = std::move(text);
    return count;
  }
};

// The occurrences in the searched fields of a copy of the geometry.
std::uint64_t visit_fields(const FindQuery& q, doc::EntityKind& kind) {
  std::uint64_t count = 0;
  if (auto* t = kind.get_if<doc::Text>()) {
    count += q.visit(t->value);
  } else if (auto* m = kind.get_if<doc::MText>()) {
    count += q.visit(m->contents);
  } else if (auto* ins = kind.get_if<doc::Insert>()) {
    // Attribute values are searched whether or not the attribute is visible; tags are left alone.
    for (doc::Attrib& a : ins->attribs) count += q.visit(a.text.value);
  } else if (auto* dim = kind.get_if<doc::Dimension>()) {
    count += q.visit(dim->text);
  } else if (auto* ml = kind.get_if<doc::MLeader>()) {
    if (ml->text) count += q.visit(ml->text->contents);
  } else if (auto* table = kind.get_if<doc::Table>()) {
    for (auto& row : table->cells)
      for (doc::TableCell& cell : row) count += q.visit(cell.text);
  }
  return count;
}

// Must name the same kinds as visit_fields: find_handler skips an entity that fails this test
// before copying it, so a kind missing here is not searched.
bool has_text_fields(const doc::EntityKind& k) {
  return k.get_if<doc::Text>() || k.get_if<doc::MText>() || k.get_if<doc::Insert>() || k.get_if<doc::Dimension>() ||
         k.get_if<doc::MLeader>() || k.get_if<doc::Table>();
}

// Expects args to be an object. A value that is not a boolean reads as false and raises no error.
bool flag(const Json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::vector<doc::Handle> match_object_handles(const Json& matches) {
  std::vector<doc::Handle> handles;
  if (!matches.is_array()) return handles;
  for (const Json& m : matches) {
    if (!m.is_object()) continue;
    const auto it = m.find("handle");
    if (it == m.end() || !it->is_string()) continue;
    // A text that does not parse, such as "zz", is dropped without an error, while "1F" gives
    // handle 0x1F.
    if (const auto h = doc::parse_hex_handle(it->get_ref<const std::string&>())) handles.push_back(*h);
  }
  return handles;
}

HandlerResult find_handler(Session& session, const Json& args) {
  // The contains test has to come first, because nlohmann does not allow indexing a const object
  // with an absent key.
  if (!args.is_object() || !args.contains("find") || !args["find"].is_string())
    return std::unexpected(invalid_params(kFindName, "`find` is required"));
  FindQuery q;
  q.find = args["find"].get<std::string>();
  // The optional tells an empty replacement from no replacement, which the length of the text
  // could not.
  if (const auto it = args.find("replace"); it != args.end() && it->is_string()) q.replace = it->get<std::string>();
  q.match_case = flag(args, "matchCase");
  q.whole_word = flag(args, "wholeWord");

  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());

  Json matches = Json::array();
  std::uint64_t total = 0;
  std::size_t found = 0;
  // Edits wait here until the scan ends, so the store is not changed while for_each walks it.
  std::vector<std::pair<doc::Handle, doc::EntityKind>> edits;
  if (const doc::EntityStore* store = current_space_store(session)) {
    store->for_each([&](const doc::Entity& e) {
      if (!has_text_fields(e.kind)) return;
      doc::EntityKind copy = e.kind;
      const std::uint64_t count = visit_fields(q, copy);
      if (count == 0) return;
      // Counts occurrences, not objects: "old old" searched for "old" adds 2 here and 1 to found.
      total += count;
      matches.push_back({{"count", count}, {"handle", doc::handle_hex(e.handle)},
                         {"type", std::string(entity_display_name(e.kind))}});
      ++found;
      if (q.replace) edits.emplace_back(e.handle, std::move(copy));
    });
  }

  std::string message;
  if (!q.replace) {
    // Runs without matches too, and then leaves the selection empty.
    set_selection(session, match_object_handles(matches));
    message = fmt::format("{} match(es) in {} object(s)", total, found);
  } else {
    if (!edits.empty()) {
      // All replacements or none: a write that fails puts the drawing back as it was.
      const DrawingPtr before = slot->drawing;
      // Must come after `before` is taken, since that pointer leads back to the unedited drawing
      // if a write fails. With no edits this is not reached, and the drawing pointer stays the
      // same.
      doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
      for (auto& [handle, kind] : edits) {
        auto written = doc::edit_entity(d, handle, doc::replace_entity_geometry(std::move(kind)));
        if (!written) {
          slot->drawing = before;
          return std::unexpected(command_error_from_display(written.error()));
        }
      }
    }
    message = fmt::format("{} replacement(s) in {} object(s)", total, edits.size());
  }
  return Json{{"matches", std::move(matches)}, {"message", std::move(message)}, {"total", total}};
}

QUODRA_CATALOG_LIST CommandSpec find_entry() {
  CommandSpec s;
  s.id = "find";
  s.title = "Find...";
  s.menu_path = {"Edit", "Find..."};
  s.argument_text = "{find, replace?, matchCase?: bool, wholeWord?: bool}";
  s.precondition = &require_document;
  s.handler = &find_handler;
  // Holds for the command as a whole, although a call without `replace` changes only the
  // selection.
  s.edits_drawing = true;
  return s;
}

}  // namespace quodra::engine
