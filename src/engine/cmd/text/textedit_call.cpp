// Text edit operations and the structured `textedit` call.
#include "engine/cmd/text/textedit_call.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/blocks/attdef_property_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "text/mtext_edit_doc.h"
#include "text/unicode.h"

namespace quodra::engine {

namespace {

// The text limit is in bytes and the prompt limit in code points, so a prompt of 256 accented
// letters still fits although it takes more bytes.
constexpr std::size_t kMaxEditTextBytes = 1000000;
constexpr std::size_t kMaxPromptChars = 256;

// Replaces from left to right without searching the inserted text again. `from` must not be empty:
// find would then match at i each time and the loop would never end.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t i = 0;
  while (true) {
    const std::size_t at = s.find(from, i);
    out.append(s.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
    if (at == std::string_view::npos) return out;
    out.append(to);
    i = at + from.size();
  }
}

std::size_t char_count(std::string_view s) { return base::utf8_to_u32(s).size(); }

}  // namespace

// Turns the stored form into what the user edits: a paragraph mark in an MText becomes a newline,
// and a dimension without an override reads "<>". apply_entity_text maps both back, so a change to
// one needs the matching change in the other.
std::optional<std::string> editable_text(const doc::EntityKind& kind) {
  if (const auto* t = kind.get_if<doc::Text>()) return t->value;
  if (const auto* m = kind.get_if<doc::MText>()) return replace_all(m->contents, "\\P", "\n");
  if (const auto* a = kind.get_if<doc::AttDef>()) return a->text.value;
  if (const auto* d = kind.get_if<doc::Dimension>()) return d->text.empty() ? std::string("<>") : d->text;
  return std::nullopt;
}

// The change is made on a copy of the entity's kind and handed over in the last call, so an early
// return leaves the drawing as it was. Length and encoding are not checked here; textedit_api does
// that before calling.
std::expected<void, CommandError> apply_entity_text(Session& session, doc::Handle handle, std::string_view text) {
  if (entity_is_locked(session, handle)) return std::unexpected(locked_layer_message(1));
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  doc::EntityKind kind = e->kind;
  if (auto* t = kind.get_if<doc::Text>()) {
    t->value = std::string(text);
  } else if (auto* m = kind.get_if<doc::MText>()) {
    m->contents = replace_all(text, "\n", "\\P");
  } else if (auto* a = kind.get_if<doc::AttDef>()) {
    a->text.value = std::string(text);
  } else if (auto* d = kind.get_if<doc::Dimension>()) {
    // "<>" alone means no override and is stored as an empty string. Within a longer text, such as
    // "<> mm", it is kept as typed.
    d->text = text == "<>" ? std::string() : std::string(text);
    // Cleared with each write of the text, even when the new text equals the old one.
    d->block.reset();
  } else {
    return std::unexpected(CommandError::message("Select a text, mtext, attribute definition or dimension."));
  }
  return active_doc_set_entity_geometry(session, handle, std::move(kind));
}

// Validates first and then puts the tag in upper case by Unicode rules, so "größe" is not limited
// to ASCII letters. The error is plain text, which the caller wraps in its own error type.
std::expected<std::string, std::string> normalize_attribute_tag(std::string_view tag) {
  auto valid = validate_attribute_tag(tag);
  if (!valid) return std::unexpected(valid.error().text());
  return text::unicode_upper(*valid);
}

// An argument without a value leaves its field alone, while an empty string for the prompt or the
// default replaces it. Every value is checked before the first field is written, so a bad tag also
// keeps a good prompt from being applied.
std::expected<void, CommandError> edit_attribute_definition(Session& session, doc::Handle handle,
                                                            const std::optional<std::string>& tag,
                                                            const std::optional<std::string>& prompt,
                                                            const std::optional<std::string>& value) {
  if (entity_is_locked(session, handle)) return std::unexpected(locked_layer_message(1));
  std::optional<std::string> new_tag;
  if (tag) {
    auto t = normalize_attribute_tag(*tag);
    if (!t) return std::unexpected(CommandError::message(t.error()));
    new_tag = std::move(*t);
  }
  if (prompt && char_count(*prompt) > kMaxPromptChars)
    return std::unexpected(CommandError::message("An attribute prompt can't be longer than 256 characters."));
  if (value && value->size() > kMaxEditTextBytes)
    return std::unexpected(CommandError::message("The default value is too long."));
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  doc::EntityKind kind = e->kind;
  auto* a = kind.get_if<doc::AttDef>();
  if (!a) return std::unexpected(CommandError::message("Select an attribute definition."));
  if (new_tag) a->tag = std::move(*new_tag);
  if (prompt) a->prompt = *prompt;
  if (value) a->text.value = *value;
  return active_doc_set_entity_geometry(session, handle, std::move(kind));
}

// An MText qualifies when parsing isn't cut short and the parsed text has as many characters as
// the contents show; a different count means the editor's text would not match what is visible. A
// Text qualifies when an editor document accepts its value. Attribute definitions and dimensions
// give false, though textedit_api can change them.
bool text_editable_in_place(const doc::EntityKind& kind) {
  if (const auto* m = kind.get_if<doc::MText>()) {
    const text::ParsedEditDoc parsed = text::parse_mtext_edit_doc(m->contents);
    return !parsed.truncated && char_count(parsed.doc.text) == text::mtext_visible_length(m->contents);
  }
  if (const auto* t = kind.get_if<doc::Text>()) {
    text::MTextEditDoc doc = text::mtext_edit_doc_default();
    return text::mtext_edit_doc_set_text(doc, t->value, {});
  }
  return false;
}

// Uses the first handle and ignores further ones. The object's kind decides which arguments are
// read, so the entity is looked up before them.
HandlerResult textedit_api(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("textedit", "`handle` is required"));
  const doc::Handle handle = handles->front();
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  // Copies the argument into an owned string, because edit_attribute_definition takes optional
  // strings; a missing key gives nullopt, which there means no change.
  auto str = [&](std::string_view key) -> std::optional<std::string> {
    auto v = arg_str(args, key);
    return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
  };
  if (!e->kind.is<doc::AttDef>()) {
    const auto text = arg_str(args, "text");
    if (!text) return std::unexpected(invalid_params("textedit", "`text` is required"));
    if (text->size() > kMaxEditTextBytes) return std::unexpected(invalid_params("textedit", "text is too long"));
    if (!base::is_valid_utf8(*text)) return std::unexpected(invalid_params("textedit", "text is not valid UTF-8"));
    if (auto r = apply_entity_text(session, handle, *text); !r) return std::unexpected(r.error());
  } else {
    const auto tag = str("tag"), prompt = str("prompt");
    auto value = str("default");
    // `default` wins when both are given: {default: "A", text: "B"} stores "A".
    if (!value) value = str("text");
    if (!tag && !prompt && !value)
      return std::unexpected(invalid_params("textedit", "`tag`, `prompt` or `default` is required"));
    // Refusals of an attribute edit are wrapped as invalid parameters of `textedit`, whereas those
    // of apply_entity_text above pass through unchanged.
    if (auto r = edit_attribute_definition(session, handle, tag, prompt, value); !r)
      return std::unexpected(invalid_params("textedit", r.error().text()));
  }
  return created_handle_json(handle);
}

}  // namespace quodra::engine
