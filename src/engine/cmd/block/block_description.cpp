// Block descriptions. The description travels with the block into files, so one rule
// (one line, at most 255 characters) guards every road that sets it.
#include "engine/cmd/block/block_description.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/blocks/block_reference_names.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kCommand = "blocks.description";
constexpr std::size_t kMaxChars = 255;

CommandError refusal(std::string message) { return CommandError::invalid_params(std::string(kCommand), std::move(message)); }

std::string in_quotes(std::string_view name) { return fmt::format("\"{}\"", name); }

// The block's entry in the map, matched ignoring ASCII case, first in name order.
doc::SharedBlock* block_entry(doc::Drawing& d, std::string_view name) {
  for (auto& [key, block] : d.blocks)
    if (base::ascii_iequal(key, name)) return &block;
  return nullptr;
}

// The block a description goes to when none is named: the one the Block Editor edits,
// else the block of the one selected reference.
std::optional<std::string> default_block(const Session& session) {
  if (auto editing = block_editor_block_name(session)) return editing;
  return selected_block_reference_name(session);
}

// The block as the drawing holds it or, while the Block Editor is open, as the drawing
// held it when the editor opened (a block the editor defines exists only there).
doc::SharedBlock template_block(const Session& session, std::string_view name) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return nullptr;
  if (doc::SharedBlock b = doc::block_by_name(*doc->drawing, name)) return b;
  if (auto state = block_editor_state(*doc); state && state->parent.drawing)
    return doc::block_by_name(*state->parent.drawing, name);
  return nullptr;
}

class BlockDescriptionCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BLOCKS.DESCRIPTION"; }

  StepResult start(Session& session) override {
    if (auto name = default_block(session)) return choose(session, *name);
    return Step::Continue;
  }

  Prompt prompt(Session& session) override {
    if (!block_) return new_prompt("Enter block name or select a block reference", false, false, true, true, true);
    Prompt p = new_prompt(fmt::format("Enter description for block {}", in_quotes(*block_)), false, false, true, false, true);
    p.literal_text = true;  // a description is words: a blank does not end it
    if (doc::SharedBlock b = template_block(session, *block_)) p = prompt_with_default(std::move(p), b->description);
    return p;
  }

  StepResult input(Session& session, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (block_) {
      const auto* t = std::get_if<CommandInput::Text>(&in.v);
      if (!t) return Step::Continue;
      auto r = set_block_description(session, *block_, std::string(base::trim_unicode(t->text)));
      if (!r) return std::unexpected(r.error());
      return Step::Done;
    }
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return choose(session, t->text);
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return choose(session, k->text);
    if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
      const DocumentSlot* doc = session.current_document();
      if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
      for (doc::Handle handle : h->handles)
        if (auto name = block_reference_name(*doc->drawing, handle)) return choose(session, *name);
      return std::unexpected(CommandError::message("Select a block reference."));
    }
    return Step::Continue;
  }

 private:
  StepResult choose(const Session& session, std::string_view name) {
    auto r = resolve_description_block(session, name);
    if (!r) return std::unexpected(r.error());
    block_ = std::move(*r);
    return Step::Continue;
  }

  std::optional<std::string> block_;
};

}  // namespace

std::expected<void, CommandError> validate_block_description(std::string_view command, std::string_view description) {
  if (description.find_first_of("\r\n") != std::string_view::npos)
    return std::unexpected(CommandError::invalid_params(std::string(command), "the description must be one line"));
  if (base::utf8_to_u32(description).size() > kMaxChars)
    return std::unexpected(CommandError::invalid_params(
        std::string(command), fmt::format("the description can be up to {} characters", kMaxChars)));
  return {};
}

std::expected<std::string, CommandError> resolve_description_block(const Session& session, std::string_view name) {
  const std::string_view wanted = base::trim_unicode(name);
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> editing = block_editor_block_name(session);
  if (editing && !base::ascii_iequal(wanted, *editing))
    return std::unexpected(refusal(fmt::format(
        "The Block Editor is editing {}; close it (BCLOSE) to change another block's description.", in_quotes(*editing))));
  const doc::SharedBlock block = doc::block_by_name(*doc->drawing, wanted);
  // A block being defined in the Block Editor may not exist yet.
  if (!block && editing) return *editing;
  if (!block) return std::unexpected(refusal(fmt::format("Block {} not found.", in_quotes(wanted))));
  if (block->xref_path)
    return std::unexpected(
        refusal(in_quotes(block->name) + " is an external reference; its description comes from its drawing."));
  if (block->anonymous || block->name.starts_with('*'))
    return std::unexpected(refusal(in_quotes(block->name) +
                                   " is an anonymous block made by another object; it has no description to change."));
  return block->name;
}

HandlerResult set_block_description(Session& session, const std::string& name, const std::string& description) {
  if (auto ok = validate_block_description(kCommand, description); !ok) return std::unexpected(ok.error());
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedBlock model = template_block(session, name);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  if (doc::SharedBlock* entry = block_entry(d, name)) {
    if ((*entry)->description != description) doc::make_block_unique(*entry).description = description;
  } else {
    // Only a block that is being defined can be missing here: it gets an entry (the
    // block as the drawing held it, or an empty one) so the description is not lost
    // before its objects arrive; BSAVE fills in the rest.
    auto block = std::make_shared<doc::BlockDefinition>(model ? *model : doc::new_block_definition(name));
    if (!model) block->anonymous = name.starts_with('*');
    block->description = description;
    d.blocks[name] = std::move(block);
  }
  session_echo(session, doc->block_editor_open
                            ? fmt::format("Description of block {} changed; BSAVE saves it into the drawing.", in_quotes(name))
                            : fmt::format("Description of block {} changed.", in_quotes(name)));
  return Json{{"block", name}, {"description", description}};
}

HandlerResult block_description_api(Session& session, const Json& args) {
  std::optional<std::string> name;
  if (args.is_object())
    if (auto it = args.find("name"); it != args.end() && it->is_string()) name = it->get<std::string>();
  if (!name) name = default_block(session);
  if (!name)
    return std::unexpected(
        refusal("`name` is required (or open the block in the Block Editor, or select one block reference)"));
  const auto description = args.is_object() ? args.find("description") : Json::const_iterator();
  if (!args.is_object() || description == args.end() || !description->is_string())
    return std::unexpected(refusal("`description` is required"));
  auto block = resolve_description_block(session, *name);
  if (!block) return std::unexpected(block.error());
  return set_block_description(session, *block, description->get<std::string>());
}

std::expected<CommandPtr, CommandError> block_description_command_factory(Session&) {
  return std::make_unique<BlockDescriptionCommand>();
}

}  // namespace quodra::engine
