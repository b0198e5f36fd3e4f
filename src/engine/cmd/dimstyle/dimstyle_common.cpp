// The current dimension style and settings, the style-name rule and style users.
#include "engine/cmd/dimstyle/dimstyle_common.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/block_definition.h"
#include "doc/dim_header_vars.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/names/purge_names.h"
#include "engine/session/session.h"

namespace quodra::engine::dimstyles {

// Gives null both when there is no current document and when the document holds no drawing, so
// callers need one test only. The pointer owns nothing: once writable_drawing has run, the session
// may hold a different copy.
const doc::Drawing* current_drawing(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? doc->drawing.get() : nullptr;
}

// Dereferences the current document without a test, so current_drawing must have returned non-null
// first. Go on with the returned reference afterwards, since an earlier pointer may still show the
// shared copy.
doc::Drawing& writable_drawing(Session& session) { return doc::drawing_make_mut(session.current_document()->drawing); }

// The name is not looked up, so it may name a style that the drawing does not have.
std::string current_dim_style_name(const doc::Drawing& d) { return doc::header_text_or(d.header, "DIMSTYLE", "Standard"); }

// The result is a copy, so callers can lay overrides over it without touching the stored style.
doc::DimStyle stored_dim_style_or_standard(const doc::Drawing& d, std::string_view name) {
  const doc::DimStyle* s = doc::dim_style_by_name(d, name);
  return s ? doc::clone_dim_style(*s) : doc::standard_dim_style();
}

doc::DimStyle current_dim_settings(const doc::Drawing& d) {
  const std::string name = current_dim_style_name(d);
  // Two layers: the stored style is the base, and the values by which the header variables differ
  // from it go on top.
  doc::DimStyle s = doc::dim_style_with_overrides(stored_dim_style_or_standard(d, name), doc::effective_dim_style(d));
  // The lookup ignores case and may fall back to the defaults, so the base can bear another name.
  // With DIMSTYLE "iso-25" and a stored "ISO-25", the result is named "iso-25".
  s.name = name;
  return s;
}

bool is_valid_style_name(std::string_view name) {
  name = base::trim_unicode(name);
  // The limit counts bytes after trimming, not letters: 128 letters of two bytes each make 256 and
  // are refused. Spaces inside the name are allowed.
  return !name.empty() && name.size() <= 255 && name.find_first_of("/<>\\:;?*|,=~\"`") == std::string_view::npos;
}

std::expected<std::string, CommandError> valid_dim_style_name(std::string_view name, std::string_view id) {
  if (!is_valid_style_name(name)) return std::unexpected(dimstyle_refusal(id, "bad style name"));
  // Trimmed again because the check above trims its own view only.
  return std::string(base::trim_unicode(name));
}

bool uses_dim_style(const doc::EntityKind& kind, std::string_view style) {
  const std::string* name = entity_dim_style_name(kind);
  // For a leader, its own style field decides, whatever the lookup above gave. Entities without a
  // style name leave the pointer null and count as not using the style.
  if (const auto* l = kind.get_if<doc::Leader>()) name = &l->style;
  return name && base::ascii_iequal(*name, style);
}

namespace {

bool store_uses(const doc::EntityStore& store, std::string_view style) {
  bool found = false;
  // for_each visits the whole store, but after the first hit the `||` skips the comparison.
  store.for_each([&](const doc::Entity& e) { found = found || uses_dim_style(e.kind, style); });
  return found;
}

// A dimension with no generated block has nothing to clear, so it is neither edited nor counted.
bool needs_refresh(const doc::Entity& e, std::string_view style) {
  const auto* dim = e.kind.get_if<doc::Dimension>();
  return dim && dim->block && base::ascii_iequal(dim->style, style);
}

// The handles must come from to_refresh on the same store: the edit dereferences the dimension
// without testing that the entity is one.
std::size_t refresh_store(doc::EntityStore& store, const std::vector<doc::Handle>& handles) {
  std::size_t n = 0;
  for (doc::Handle h : handles)
    n += doc::store_edit_entity(store, h, [](doc::Entity& e) { e.kind.get_if<doc::Dimension>()->block.reset(); });
  return n;
}

// Collecting the handles first keeps the walk over the store apart from the edits, and lets the
// caller see that there is nothing to do before it copies anything.
std::vector<doc::Handle> to_refresh(const doc::EntityStore& store, std::string_view style) {
  std::vector<doc::Handle> out;
  store.for_each([&](const doc::Entity& e) {
    if (needs_refresh(e, style)) out.push_back(e.handle);
  });
  return out;
}

}  // namespace

// Looks at entities only. A current style that nothing is drawn with gives false, so being current
// needs its own test.
bool dim_style_in_use(const doc::Drawing& d, std::string_view style) {
  if (store_uses(d.model, style)) return true;
  for (const doc::DrawingLayout& l : d.layouts)
    if (store_uses(l.entities, style)) return true;
  for (const auto& [name, block] : d.blocks)
    if (block && store_uses(block->entities, style)) return true;
  return false;
}

std::size_t refresh_dimensions_of_style(doc::Drawing& d, std::string_view style) {
  std::size_t n = refresh_store(d.model, to_refresh(d.model, style));
  for (doc::DrawingLayout& l : d.layouts) n += refresh_store(l.entities, to_refresh(l.entities, style));
  for (auto& [name, block] : d.blocks) {
    if (!block) continue;
    // Searched before make_block_unique, so that a definition without such dimensions stays shared
    // instead of being copied for nothing.
    const std::vector<doc::Handle> handles = to_refresh(block->entities, style);
    if (!handles.empty()) n += refresh_store(doc::make_block_unique(block).entities, handles);
  }
  return n;
}

nlohmann::json dim_styles_result(const doc::Drawing& d) {
  nlohmann::json styles = nlohmann::json::array();
  for (const doc::DimStyle& s : d.dim_styles) styles.push_back(s.name);
  return {{"current", current_dim_style_name(d)}, {"styles", std::move(styles)}};
}

const doc::Dimension* dimension_in_spaces(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
}

// The pointer leads into `args`, so it is valid only while `args` lives and is not changed.
const std::string* text_member(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(std::string(key));
  return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

CommandError dimstyle_refusal(std::string_view id, std::string message) {
  return CommandError::invalid_params(std::string(id), std::move(message));
}

}  // namespace quodra::engine::dimstyles
