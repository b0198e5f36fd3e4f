// Block attribute manager operations and the `battman` call.
#include "engine/cmd/attrib/battman.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/call_args.h"
#include "engine/cmd/attrib/attsync.h"
#include "engine/session/session.h"

namespace quodra::engine {

// The block's attribute definitions in its drawing order.
std::vector<AttDefEntry> attdef_entries(const doc::BlockDefinition& block) {
  // The entries point at the definitions inside the block, so they may be used only while that
  // block is alive and unchanged.
  std::vector<AttDefEntry> out;
  block.entities.for_each([&](const doc::Entity& e) {
    if (const auto* def = e.kind.get_if<doc::AttDef>()) out.push_back({def, e.handle, e.common.layer});
  });
  return out;
}

// The result points into `entries` and is null when no tag matches. If two definitions share a
// tag, the first in draw order is returned.
const AttDefEntry* find_attdef_by_tag_ci(const std::vector<AttDefEntry>& entries, std::string_view tag) {
  for (const AttDefEntry& a : entries)
    if (base::ascii_iequal(a.def->tag, tag)) return &a;
  return nullptr;
}

namespace {

// The std::unexpected returned here converts to an expected of any value type, so failure<void>
// also serves functions that return a block, a handle or a string.
template <class T>
std::unexpected<CommandError> failure(std::string text) {
  return std::unexpected(CommandError::message(std::move(text)));
}

// Fails without a document or with an unknown name, so callers may read through the pointer of a
// successful result without a test of their own.
std::expected<doc::SharedBlock, CommandError> find_block(const Session& session, std::string_view name) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  doc::SharedBlock block = doc::block_by_name(*slot->drawing, name);
  if (!block) return failure<void>(fmt::format("Block \"{}\" not found.", name));
  return block;
}

// Walks in the same order as attdef_entries. The positions in this list are the slots that
// battman_move swaps and apply_attribute_order fills.
std::vector<doc::Handle> attdef_handles(const doc::BlockDefinition& block) {
  std::vector<doc::Handle> out;
  block.entities.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::AttDef>()) out.push_back(e.handle);
  });
  return out;
}

// Finds a definition by its tag, ignoring ASCII case and surrounding spaces. The handle is
// returned by value because the entry it comes from lives in a local list.
std::expected<doc::Handle, CommandError> attribute_definition_by_tag(const doc::BlockDefinition& block,
                                                                     std::string_view tag) {
  const std::string_view t = base::trim_unicode(tag);
  const std::vector<AttDefEntry> entries = attdef_entries(block);
  const AttDefEntry* found = find_attdef_by_tag_ci(entries, t);
  if (!found) return failure<void>(fmt::format("Block \"{}\" has no attribute tagged \"{}\".", block.name, t));
  return found->handle;
}

// The attribute definitions trade places among their own slots; every other entity
// keeps its place in the draw order.
void apply_attribute_order(doc::BlockDefinition& block, const std::vector<doc::Handle>& order) {
  // With the entities A1, line, A2, circle and the order A2, A1, the new store is filled as A2,
  // line, A1, circle.
  doc::EntityStore out = doc::new_entity_store();
  std::size_t next = 0;
  block.entities.for_each([&](const doc::Entity& e) {
    doc::Handle take = e.handle;
    // The order has to name each definition of the block once. For A1 and A2, an order holding
    // just A2 would put A2 in both slots and lose A1.
    if (e.kind.is<doc::AttDef>() && next < order.size()) take = order[next++];
    if (const doc::SharedEntity* found = doc::store_entity_by_handle(block.entities, take))
      doc::store_upsert_entity(out, **found);
  });
  // The old store is replaced after the walk, because the loop is still reading entities from it
  // by handle.
  block.entities = std::move(out);
}

std::expected<void, CommandError> store_block_definition(Session& session, doc::BlockDefinition block) {
  // The current document is read without a test, so a caller must have made sure there is one;
  // change_block does so through find_block.
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  // The key falls back to the block's own name, but an entry that differs only in ASCII case keeps
  // its spelling. A block named "Door" held under "DOOR" thus replaces that entry instead of
  // adding a second one.
  std::string key = block.name;
  for (const auto& [name, held] : d.blocks)
    if (base::ascii_iequal(name, block.name)) {
      key = name;
      break;
    }
  // A new shared definition takes the place of the old one; whoever still holds the old pointer
  // goes on seeing the former content.
  d.blocks[key] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  return {};
}

// A changing operation on a copy of the block, stored only when it succeeds.
template <class F>
std::expected<void, CommandError> change_block(Session& session, std::string_view name, F&& change) {
  auto block = find_block(session, name);
  if (!block) return std::unexpected(block.error());
  doc::BlockDefinition copy = **block;
  // An error from the change returns before anything is stored, so a refused edit or order leaves
  // the drawing's definition as it was.
  auto done = change(copy);
  if (!done) return std::unexpected(done.error());
  return store_block_definition(session, std::move(copy));
}


// The List echo: tag, prompt and default, then the flags that are set.
std::vector<std::string> attdef_summary_lines(const std::vector<AttDefEntry>& entries) {
  std::vector<std::string> out;
  for (const AttDefEntry& a : entries) {
    std::string line =
        fmt::format("  {}  prompt \"{}\"  default \"{}\"", a.def->tag, a.def->prompt, a.def->text.value);
    std::vector<std::string_view> flags;
    if (a.def->invisible) flags.push_back("invisible");
    if (a.def->constant) flags.push_back("constant");
    // For the tag ROOM with prompt "Room?", default "101" and both flags set, the line reads: ROOM
    // prompt "Room?"  default "101" (invisible, constant). Without flags the parentheses are left
    // out.
    if (!flags.empty()) line += fmt::format(" ({})", fmt::join(flags, ", "));
    out.push_back(std::move(line));
  }
  return out;
}

// The same entries as JSON rows. A height that is infinite or not a number becomes null, since
// JSON has no numeral for it.
Json attdef_summary_objects(const std::vector<AttDefEntry>& entries) {
  Json rows = Json::array();
  for (const AttDefEntry& a : entries)
    rows.push_back({{"tag", a.def->tag},
                    {"prompt", a.def->prompt},
                    {"default", a.def->text.value},
                    {"invisible", a.def->invisible},
                    {"constant", a.def->constant},
                    {"height", std::isfinite(a.def->text.height) ? Json(a.def->text.height) : Json(nullptr)},
                    {"layer", a.layer}});
  return rows;
}

// The tags of an `order` array, as given (not trimmed); the first element that is not a
// text refuses the whole array.
std::expected<std::vector<std::string>, CommandError> battman_order_tags(const Json& order) {
  std::vector<std::string> tags;
  // An empty array gives an empty list, which battman_order accepts only for a block without
  // attribute definitions.
  for (const Json& t : order) {
    if (!t.is_string()) return std::unexpected(invalid_params("battman", "`order` must hold tags (strings)"));
    tags.push_back(t.get<std::string>());
  }
  return tags;
}

}  // namespace

std::expected<std::vector<std::string>, CommandError> battman_list_lines(const Session& session,
                                                                         std::string_view name) {
  auto block = find_block(session, name);
  if (!block) return std::unexpected(block.error());
  return attdef_summary_lines(attdef_entries(**block));
}

HandlerResult battman_list(const Session& session, std::string_view name) {
  auto block = find_block(session, name);
  if (!block) return std::unexpected(block.error());
  // The document can be read here without a test because find_block has already succeeded. The
  // count uses the stored name, not the one passed in.
  return Json{{"block", (*block)->name},
              {"attributes", attdef_summary_objects(attdef_entries(**block))},
              {"references", count_block_references(*session.current_document()->drawing, (*block)->name)}};
}

// Checks the new tag, height and layer before the block is touched, then applies the given fields
// to one definition. Returns the tag as stored afterwards, which battman_api needs to rename the
// tag in the references.
std::expected<std::string, CommandError> battman_edit(Session& session, std::string_view name, std::string_view tag,
                                                      const AttributeEdit& edit) {
  std::optional<std::string> new_tag;
  if (edit.tag) {
    const std::string_view t = base::trim_unicode(*edit.tag);
    // The tag is decoded to code points so that the space test also catches Unicode spaces, which
    // take several bytes in UTF-8.
    const std::u32string chars = base::utf8_to_u32(t);
    if (chars.empty() || std::any_of(chars.begin(), chars.end(), base::is_unicode_space))
      return failure<void>("A tag must be non-empty and without spaces.");
    // The tag is stored trimmed and in ASCII capitals: " room " becomes "ROOM".
    new_tag = base::ascii_to_upper(t);
  }
  // Refuses zero, negative, infinite and NaN heights; a height that was not given passes.
  if (edit.height && !(std::isfinite(*edit.height) && *edit.height > 0.0))
    return failure<void>("The text height must be a positive number.");
  std::optional<std::string> layer;
  if (edit.layer) {
    const DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    const std::string_view n = base::trim_unicode(*edit.layer);
    const doc::Layer* found = nullptr;
    for (const doc::Layer& l : slot->drawing->layers)
      if (!found && base::ascii_iequal(l.name, n)) found = &l;
    if (!found) return failure<void>(fmt::format("Layer \"{}\" not found.", n));
    // The layer's stored spelling is taken, so asking for "walls" puts the definition on "Walls".
    layer = found->name;
  }
  std::string result;
  auto done = change_block(session, name, [&](doc::BlockDefinition& block) -> std::expected<void, CommandError> {
    auto h = attribute_definition_by_tag(block, tag);
    if (!h) return std::unexpected(h.error());
    if (new_tag) {
      bool taken = false;
      block.entities.for_each([&](const doc::Entity& e) {
        const auto* def = e.kind.get_if<doc::AttDef>();
        // The definition being edited is left out of the comparison, so it may be given its own
        // tag again, as when "room" becomes "ROOM".
        taken = taken || (def && e.handle != *h && base::ascii_iequal(def->tag, *new_tag));
      });
      if (taken) return failure<void>(fmt::format("Block \"{}\" already has an attribute tagged \"{}\".", block.name, *new_tag));
    }
    // The handle was just found in this block, so the lookup cannot come back null. The edit works
    // on a copy of the entity, which replaces the stored one at the end.
    doc::Entity e = **doc::store_entity_by_handle(block.entities, *h);
    auto& def = *e.kind.get_if<doc::AttDef>();
    if (layer) e.common.layer = *layer;
    if (new_tag) def.tag = *new_tag;
    // From the layer to the height, a field that was not given leaves the stored value alone; an
    // empty prompt or default that was given does overwrite it.
    if (edit.prompt) def.prompt = *edit.prompt;
    if (edit.default_value) def.text.value = *edit.default_value;
    if (edit.invisible) def.invisible = *edit.invisible;
    if (edit.constant) def.constant = *edit.constant;
    if (edit.height) def.text.height = *edit.height;
    // `def` refers into `e`, so the tag must be read before `e` is moved into the store. Without a
    // new tag this gives the stored spelling of the old one.
    result = def.tag;
    doc::store_upsert_entity(block.entities, std::move(e));
    return {};
  });
  if (!done) return std::unexpected(done.error());
  return result;
}

// Takes the definition out of the block. The references are not touched here; they follow at the
// next sync.
std::expected<void, CommandError> battman_remove(Session& session, std::string_view name, std::string_view tag) {
  return change_block(session, name, [&](doc::BlockDefinition& block) -> std::expected<void, CommandError> {
    auto h = attribute_definition_by_tag(block, tag);
    if (!h) return std::unexpected(h.error());
    doc::store_remove_entity(block.entities, *h);
    return {};
  });
}

std::expected<void, CommandError> battman_move(Session& session, std::string_view name, std::string_view tag, int step) {
  return change_block(session, name, [&](doc::BlockDefinition& block) -> std::expected<void, CommandError> {
    auto h = attribute_definition_by_tag(block, tag);
    if (!h) return std::unexpected(h.error());
    std::vector<doc::Handle> order = attdef_handles(block);
    // The handle is sure to be in the list, since both come from the same block, so the index is
    // valid.
    const auto i = static_cast<long>(std::find(order.begin(), order.end(), *h) - order.begin());
    const long j = i + step;
    // With the order A, B, C, moving B by -1 gives B, A, C. Moving A by -1 gives index -1, and the
    // call then succeeds without changing the order.
    if (j >= 0 && j < static_cast<long>(order.size())) {
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      apply_attribute_order(block, order);
    }
    return {};
  });
}

std::expected<void, CommandError> battman_order(Session& session, std::string_view name,
                                                const std::vector<std::string>& tags) {
  return change_block(session, name, [&](doc::BlockDefinition& block) -> std::expected<void, CommandError> {
    const std::size_t n = attdef_handles(block).size();
    std::vector<doc::Handle> order;
    for (const std::string& tag : tags) {
      auto h = attribute_definition_by_tag(block, tag);
      if (!h) return std::unexpected(h.error());
      // Handles are compared instead of the texts, so "Room" and " ROOM " count as the same tag
      // listed twice.
      if (std::find(order.begin(), order.end(), *h) != order.end())
        return failure<void>(fmt::format("\"{}\" is listed twice.", tag));
      order.push_back(*h);
    }
    // With duplicates refused above, an equal count means every definition is listed, which is
    // what apply_attribute_order needs. Two tags for a block with three definitions are refused.
    if (order.size() != n) return failure<void>(fmt::format("The order must list each of the {} attribute tags once.", n));
    apply_attribute_order(block, order);
    return {};
  });
}

std::expected<std::size_t, CommandError> battman_sync(Session& session, std::string_view block,
                                                      const std::optional<std::pair<std::string, std::string>>& renamed) {
  // Tags that differ only in ASCII case need no renaming, because the references are matched
  // without case as well.
  if (renamed && !base::ascii_iequal(renamed->first, renamed->second)) {
    // The rename must come before the sync: the references then already carry the new tag when
    // they are rebuilt, and their values are kept. The old tag is trimmed here because the edit's
    // lookup trims it too.
    auto done = rename_attribute_tag_in_references(session, block, base::trim_unicode(renamed->first), renamed->second);
    if (!done) return std::unexpected(done.error());
  }
  auto synced = sync_block_attributes(session, block);
  if (!synced) return std::unexpected(synced.error());
  return synced->second;
}

HandlerResult battman_api(Session& session, const Json& args) {
  auto bad = [](std::string m) { return std::unexpected(invalid_params("battman", std::move(m))); };
  const auto name_arg = arg_str(args, "name");
  if (!name_arg) return bad("`name` is required");
  auto found = find_block(session, *name_arg);
  if (!found) return std::unexpected(found.error());
  // The stored name is copied and used from here on, so the answer shows the block's own spelling.
  const std::string name = (*found)->name;
  // The action is read without case and defaults to "list", which returns at once and never syncs.
  const std::string action = base::ascii_to_lower(arg_str(args, "action").value_or("list"));
  if (action == "list") return battman_list(session, name);
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    if (auto v = arg_str(args, key)) return std::string(*v);
    return std::nullopt;
  };
  auto flag = [&](std::string_view key) -> std::optional<bool> {
    const auto it = args.find(std::string(key));
    // A value that is not a boolean counts as not given, so "sync": "no" still syncs.
    if (it == args.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };
  auto tag_arg = [&]() -> std::expected<std::string, CommandError> {
    if (auto t = text("tag")) return *t;
    return bad(fmt::format("`tag` is required for \"{}\"", action));
  };
  // Set by the edit action alone; for the others it stays empty and battman_sync renames nothing.
  std::optional<std::pair<std::string, std::string>> renamed;
  // A default-made expected<void> holds success, so the branches that do not assign it pass the
  // check after the chain.
  std::expected<void, CommandError> done;
  // Nothing changes in the definition for this action; its work is done by the sync further down.
  if (action == "sync") {
  } else if (action == "edit") {
    AttributeEdit edit;
    // A missing or null height means no change, while any other value that is not a number is
    // refused.
    if (const auto h = args.find("height"); h != args.end() && !h->is_null()) {
      if (!h->is_number()) return bad("`height` must be a number");
      edit.height = h->get<double>();
    }
    edit.tag = text("newTag");
    edit.prompt = text("prompt");
    edit.default_value = text("default");
    edit.invisible = flag("invisible");
    edit.constant = flag("constant");
    edit.layer = text("layer");
    auto tag = tag_arg();
    if (!tag) return std::unexpected(tag.error());
    auto after = battman_edit(session, name, *tag, edit);
    if (!after) return std::unexpected(after.error());
    // The pair is set even if the tag was not edited. For "room" and "ROOM" battman_sync then sees
    // equal tags and skips the rename.
    renamed = std::pair{*tag, *after};
  } else if (action == "up" || action == "down") {
    auto tag = tag_arg();
    if (!tag) return std::unexpected(tag.error());
    done = battman_move(session, name, *tag, action == "up" ? -1 : 1);
  } else if (action == "order") {
    const auto o = args.find("order");
    if (o == args.end() || !o->is_array()) return bad("`order` (an array of tags) is required");
    std::expected<std::vector<std::string>, CommandError> tags = battman_order_tags(*o);
    if (!tags) return std::unexpected(tags.error());
    done = battman_order(session, name, *tags);
  } else if (action == "remove") {
    auto tag = tag_arg();
    if (!tag) return std::unexpected(tag.error());
    done = battman_remove(session, name, *tag);
  } else {
    return bad(fmt::format("unknown action \"{}\" (list, edit, remove, up, down, order or sync)", action));
  }
  if (!done) return std::unexpected(done.error());
  std::optional<std::size_t> synced;
  // The other changing actions sync too unless `sync` is false; then the definition changes and
  // the references keep their attributes. The sync action ignores the flag.
  if (action == "sync" || flag("sync").value_or(true)) {
    auto count = battman_sync(session, name, renamed);
    // The definition is already stored at this point, so an error here reports the failed sync and
    // does not undo the change.
    if (!count) return std::unexpected(count.error());
    synced = *count;
  }
  // The list is read again after the change, so it shows the new definitions. `synced` is added
  // only when a sync ran, which tells it apart from a sync that found 0 references.
  auto list = battman_list(session, name);
  if (list && synced) (*list)["synced"] = *synced;
  return list;
}

}  // namespace quodra::engine
