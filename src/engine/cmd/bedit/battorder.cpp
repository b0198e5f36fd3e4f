/*
 * Reads and changes the order of the attribute definitions in the current drawing's model, for
 * both an interactive command and a Json call. Each way in turns its input into a list of tags,
 * which match_attribute_order resolves to handles and apply_attribute_order then writes back.
 * Matching changes nothing, so a bad list is refused before the drawing is touched. Handles carry
 * the order between the two steps because several definitions may share a tag.
 */
#include "engine/cmd/bedit/battorder.h"

#include <deque>
#include <map>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/cmd/bedit/bedit_internal.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using bedit_detail::trimmed;

// Used on the Json path only; the interactive command wraps the same matching errors with
// CommandError::message.
CommandError battorder_error(std::string message) {
  return CommandError::invalid_params("battorder", std::move(message));
}

std::string joined_tags(const AttDefTags& order) {
  std::string out;
  for (const auto& [h, tag] : order) out += (out.empty() ? "" : ", ") + tag;
  return out;
}

std::string count_message(std::size_t n) {
  return "The order must list each of the " + std::to_string(n) + " attribute tags once.";
}

}  // namespace

// Returns the reason for a refusal, or no value when the order may be set. A block without
// definitions passes here and is refused later, in BattorderCommand::start.
std::optional<std::string> battorder_precondition(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return CommandError::no_active_document().text();
  if (!doc->block_editor_open) return "Attribute order is set in the Block Editor; open the block with BEDIT first.";
  return std::nullopt;
}

// Walks the chunks and their entities in stored order, so the position in the result is the
// definition's place among the definitions.
AttDefTags block_attdef_tags(const doc::EntityStore& store) {
  AttDefTags out;
  for (const doc::SharedChunk& c : store.chunks())
    for (const doc::SharedEntity& e : c->entities)
      if (const auto* def = e->kind.get_if<doc::AttDef>()) out.emplace_back(e->handle, def->tag);
  return out;
}

std::expected<AttDefTags, CommandError> attribute_definition_order(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  return block_attdef_tags(doc->drawing->model);
}

// Tags are compared trimmed and without regard to ASCII case. Each match uses up one handle, and
// the counts are equal, so a successful result holds every definition exactly once.
std::expected<std::vector<doc::Handle>, std::string> match_attribute_order(const Session& session,
                                                                           const std::vector<std::string>& tags) {
  auto current = attribute_definition_order(session);
  if (!current) return std::unexpected(current.error().text());
  if (tags.size() != current->size()) return std::unexpected(count_message(current->size()));
  std::map<std::string, std::deque<doc::Handle>> by_tag;
  // Equal tags queue in their present order. With A, B, A stored as handles 1, 2, 3, the list "a,
  // A, b" gives 1, 3, 2.
  for (const auto& [h, tag] : *current) by_tag[base::ascii_to_upper(trimmed(tag))].push_back(h);
  std::vector<doc::Handle> out;
  for (const std::string& given : tags) {
    const std::string tag = trimmed(given);
    auto it = by_tag.find(base::ascii_to_upper(tag));
    if (it == by_tag.end()) return std::unexpected("The block has no attribute tagged \"" + tag + "\".");
    // A used-up tag keeps its empty queue in the map, which sets a repeated tag apart from an
    // unknown one.
    if (it->second.empty()) return std::unexpected("\"" + tag + "\" is listed twice.");
    out.push_back(it->second.front());
    it->second.pop_front();
  }
  return out;
}

// Empty pieces are kept, so "A,,B" gives three and empty text gives one. Reading stops at `limit`:
// "A,B,C,D" with a limit of 3 yields A, B and C.
std::vector<std::string> split_tag_list(std::string_view text, std::size_t limit) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0; pieces.size() < limit;) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(trimmed(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

// `order` must be a permutation of the model's definition handles, as match_attribute_order
// returns it; the handles are looked up here without a check.
std::expected<void, CommandError> apply_attribute_order(Session& session, const std::vector<doc::Handle>& order) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto current = attribute_definition_order(session);
  // `current` needs no check, since its one failure, no document, was ruled out above. An
  // unchanged order returns early and leaves the drawing untouched.
  bool same = current->size() == order.size();
  for (std::size_t i = 0; same && i < order.size(); ++i) same = (*current)[i].first == order[i];
  if (same) return {};
  const doc::EntityStore& model = doc->drawing->model;
  doc::EntityStore rebuilt = doc::new_entity_store();
  std::size_t next = 0;
  for (const doc::SharedChunk& c : model.chunks())
    for (const doc::SharedEntity& e : c->entities) {
      // Only the places held by definitions are refilled. A model of line, A, circle, B with the
      // order B, A becomes line, B, circle, A.
      if (e->kind.is<doc::AttDef>() && next < order.size())
        doc::store_upsert_entity(rebuilt, *doc::store_entity_by_handle(model, order[next++]));
      else
        doc::store_upsert_entity(rebuilt, e);
    }
  // `model` refers into the drawing that is made mutable here, so the rebuild has to finish first
  // and `model` must not be read afterwards.
  doc::drawing_make_mut(doc->drawing).model = std::move(rebuilt);
  return {};
}

std::expected<std::string, CommandError> order_tags_arg(const Json& value) {
  if (!value.is_string()) return std::unexpected(battorder_error("`order` must hold tags (text)"));
  return value.get<std::string>();
}

HandlerResult battorder_api(Session& session, const Json& raw) {
  // Arguments that are not an object count as empty, and a missing or null `order` only reads the
  // present one.
  const Json args = raw.is_object() ? raw : Json::object();
  if (args.contains("order") && !args["order"].is_null()) {
    const Json& given = args["order"];
    if (!given.is_array()) return std::unexpected(battorder_error("`order` must be an array of tags"));
    auto current = attribute_definition_order(session);
    if (!current) return std::unexpected(current.error());
    // The count is checked before the element types, so a list of the wrong length gets this
    // message even if it also holds numbers.
    if (given.size() != current->size())
      return std::unexpected(
          battorder_error("`order` must list each of the " + std::to_string(current->size()) + " attribute tags once"));
    std::vector<std::string> tags;
    for (const Json& t : given) {
      auto tag = order_tags_arg(t);
      if (!tag) return std::unexpected(tag.error());
      tags.push_back(std::move(*tag));
    }
    auto matched = match_attribute_order(session, tags);
    if (!matched) return std::unexpected(battorder_error(matched.error()));
    if (auto applied = apply_attribute_order(session, *matched); !applied) return std::unexpected(applied.error());
  }
  // Read again after the change, so the reply shows the stored order and the definitions' own
  // spelling of the tags.
  auto order = attribute_definition_order(session);
  if (!order) return std::unexpected(order.error());
  Json tags = Json::array();
  for (const auto& [h, tag] : *order) tags.push_back(tag);
  return Json{{"attributes", tags}};
}

Prompt BattorderCommand::prompt(Session&) {
  return prompt_with_default(
      new_prompt("Enter the attribute tags in the new order, separated by commas", false, false, true, false, true),
      "keep");
}

StepResult BattorderCommand::start(Session& session) {
  auto order = attribute_definition_order(session);
  if (!order) return std::unexpected(order.error());
  if (order->empty()) {
    return finish_refused(session, "The block has no attribute definitions.");
  }
  session_echo(session, "Attribute order: " + joined_tags(*order));
  return Step::Continue;
}

StepResult BattorderCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  const auto* t = std::get_if<CommandInput::Text>(&in.v);
  if (!t) return Step::Continue;
  // Blank text acts like Enter and keeps the order; otherwise it would be split into one empty
  // tag.
  if (trimmed(t->text).empty()) return Step::Done;
  auto current = attribute_definition_order(session);
  if (!current) return std::unexpected(current.error());
  // One piece more than there are definitions is enough to fail the count.
  const std::vector<std::string> pieces = split_tag_list(t->text, current->size() + 1);
  auto matched = match_attribute_order(session, pieces);
  if (!matched) return std::unexpected(CommandError::message(matched.error()));
  if (auto applied = apply_attribute_order(session, *matched); !applied) return std::unexpected(applied.error());
  session_echo(session, "Attribute order: " + joined_tags(*attribute_definition_order(session)));
  return Step::Done;
}

}  // namespace quodra::engine
