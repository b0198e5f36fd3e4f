/*
 * Holds the Dimension Style Manager's logic apart from its widgets: which names are in use or
 * free, how values read as text, and how an edit becomes commands. An edit starts with equal
 * baseline and working objects; on OK their difference is queued and the entry to select is noted
 * as pending. Running the queue then either completes that selection and returns to the list, or
 * leaves the page open with the refusal as status. The drawing itself is only read here, and
 * changes go through the queued commands.
 */
#include "ui/managers/dimstyles/dimstyle_state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/dim_header_vars.h"
#include "doc/dim_overrides.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/dimstyle/dimstyle_common.h"
#include "engine/forms/style_json.h"
#include "engine/properties/dim_style_fields.h"
#include "ui/look/translation.h"

namespace quodra::ui {

using nlohmann::json;

namespace {

json ds_object_or_empty(json v) { return v.is_object() ? std::move(v) : json::object(); }

// Collects the style names of dimensions, leaders and tolerances; other entities carry none and
// are skipped. A name already listed in another case is not added again, so the first spelling
// found is kept.
void ds_add_used_names(const doc::EntityStore& store, std::vector<std::string>& names) {
  store.for_each([&](const doc::Entity& e) {
    const std::string* name = nullptr;
    if (const auto* d = e.kind.get_if<doc::Dimension>()) name = &d->style;
    else if (const auto* l = e.kind.get_if<doc::Leader>()) name = &l->style;
    else if (const auto* t = e.kind.get_if<doc::Tolerance>()) name = &t->style;
    if (name && !name_in(*name, names)) names.push_back(*name);
  });
}

const json& ds_json_of(const base::JsonValue& v) { return v.get(); }

}  // namespace

// Opens the edit page on `object`. The baseline is what `queue_edit_ok` later compares with, so it
// must stay untouched while the page changes the working copy.
void begin_style_edit(DimStyleManagerState& state, std::string name, DimStyleEditKind kind, nlohmann::json object) {
  state.edit_name = std::move(name);
  state.edit_kind = kind;
  // This copy has to come before the move in the next statement, which gives the object away.
  state.baseline = base::JsonValue(object);
  state.working = base::JsonValue(std::move(object));
  state.mode = DimStyleManagerMode::Edit;
}

std::string current_dim_style_name(const doc::Drawing& drawing) { return engine::dimstyles::current_dim_style_name(drawing); }

nlohmann::json dim_override_map(const doc::Drawing& drawing) {
  json out = json::object();
  for (const auto& [key, value] : doc::effective_dim_style(drawing)) out[key] = value.get();
  return out;
}

// Looks through model space, each layout and each block, since a style used only inside a block is
// in use as well. Block entries without a definition are passed over.
std::vector<std::string> used_dim_style_names(const doc::Drawing& drawing) {
  std::vector<std::string> names;
  ds_add_used_names(drawing.model, names);
  for (const doc::DrawingLayout& l : drawing.layouts) ds_add_used_names(l.entities, names);
  for (const auto& [name, block] : drawing.blocks)
    if (block) ds_add_used_names(block->entities, names);
  return names;
}

// ASCII case is ignored, so "arch" is found in a list holding "Arch".
bool name_in(std::string_view name, const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return base::ascii_iequal(n, name); });
}

// "Standard", the current style and styles in use are kept, whatever the case of their names.
bool can_delete_dim_style(std::string_view name, std::string_view current, const std::vector<std::string>& used) {
  return !base::ascii_iequal(name, "Standard") && !base::ascii_iequal(name, current) && !name_in(name, used);
}

bool has_dim_style(const doc::Drawing& drawing, std::string_view name) {
  return doc::dim_style_by_name(drawing, name) != nullptr;
}

// For "Arch" this tries "Copy of Arch", then "Copy of Arch (2)" up to "(999)". If all are taken it
// returns the plain form, which `new_style_name_ok` then refuses.
std::string proposed_copy_name(const doc::Drawing& drawing, std::string_view source) {
  const std::string base = fmt::format("Copy of {}", source);
  if (!has_dim_style(drawing, base)) return base;
  for (int n = 2; n <= 999; ++n) {
    std::string candidate = fmt::format("{} ({})", base, n);
    if (!has_dim_style(drawing, candidate)) return candidate;
  }
  return base;
}

// The overrides entry is not a stored style: it is resolved as the current style with the
// overrides laid over it. Any other name is looked up in the drawing, with Standard standing in
// for a missing one.
doc::DimStyle style_by_name(const doc::Drawing& drawing, std::string_view current, const nlohmann::json& overrides,
                            std::string_view name) {
  if (name == kStyleOverrides) {
    doc::DimOverrides map;
    for (const auto& [key, value] : overrides.items()) map.emplace(key, base::JsonValue(value));
    return doc::dim_style_with_overrides(engine::dimstyles::stored_dim_style_or_standard(drawing, current), map);
  }
  return engine::dimstyles::stored_dim_style_or_standard(drawing, name);
}

nlohmann::json style_json_by_name(const doc::Drawing& drawing, std::string_view current,
                                  const nlohmann::json& overrides, std::string_view name) {
  return ds_object_or_empty(engine::serialize_dim_style(style_by_name(drawing, current, overrides, name)).get());
}

// Choices are tried first, so a value with a label shows that label rather than its raw form.
// Otherwise null gives empty text, booleans Yes or No, strings their translation, and numbers
// their JSON text, such as 0.25.
std::string style_value_text(const engine::DimStyleField& field, const nlohmann::json& style) {
  const json value = engine::style_field_value(field, base::JsonValue(style)).get();
  // JSON equality compares numbers by value, so a stored 1.0 also finds a choice holding 1.
  for (const engine::PropertyChoice& c : engine::field_choices(field))
    if (c.value.get() == value) return std::string(tr(std::string_view(c.label)));
  if (value.is_null()) return {};
  if (value.is_boolean()) return tr(value.get<bool>() ? "Yes" : "No");
  if (value.is_string()) return std::string(tr(std::string_view(value.get_ref<const std::string&>())));
  return value.dump();
}

// With `same` set, each field is returned without comparing; otherwise only those whose values
// differ, in table order.
std::vector<const engine::DimStyleField*> differing_fields(bool same, const nlohmann::json& a, const nlohmann::json& b) {
  std::vector<const engine::DimStyleField*> out;
  const base::JsonValue ja(a), jb(b);
  for (const engine::DimStyleField& f : engine::DIM_STYLE_FIELDS)
    if (same || !(engine::style_field_value(f, ja) == engine::style_field_value(f, jb))) out.push_back(&f);
  return out;
}

// Turns the finished edit into at most one command. A baseline arrow size of 0.18 against a
// working 0.25 queues just that field for Modify, plus the style's name. The selection is noted
// even when nothing is queued, so that an OK without changes still closes the page.
void queue_edit_ok(DimStyleManagerState& state, const doc::Drawing& drawing, StyleCommandQueue& queue) {
  const json& working = ds_json_of(state.working);
  const json& baseline = ds_json_of(state.baseline);
  json differences = json::object();
  if (working.is_object())
    for (const auto& [key, value] : working.items()) {
      // The name is not compared as a field; Modify and New set it from `edit_name`.
      if (key == "name") continue;
      auto it = baseline.is_object() ? baseline.find(key) : baseline.end();
      if (!baseline.is_object() || it == baseline.end() || *it != value) differences[key] = value;
    }
  switch (state.edit_kind) {
    case DimStyleEditKind::Modify:
      if (!differences.empty()) {
        differences["name"] = state.edit_name;
        // Sent as false because modifying a style is not meant to make it current.
        differences["current"] = false;
        queue.push_back({"dimstyle", base::JsonValue(std::move(differences))});
      }
      break;
    case DimStyleEditKind::New: {
      // A new style sends its whole object: the baseline already holds the values copied from the
      // start style, so a difference would leave out those the user did not touch.
      json params = ds_object_or_empty(working);
      params.erase("name");
      params["name"] = state.edit_name;
      params["current"] = false;
      queue.push_back({"dimstyle", base::JsonValue(std::move(params))});
      break;
    }
    case DimStyleEditKind::Override:
      if (!differences.empty()) {
        // Sent along with the changed values, so the command carries the clearing and the new set
        // together.
        differences["clear"] = true;
        queue.push_back({"dimstyle.overrides", base::JsonValue(std::move(differences))});
      } else if (!doc::effective_dim_style(drawing).empty()) {
        // Without differences a lone clear is queued, and only if the drawing has overrides to
        // remove.
        queue.push_back({"dimstyle.overrides", base::JsonValue(json{{"clear", true}})});
      }
      break;
  }
  // The selection is not switched yet; `run_style_commands` does so once the commands have
  // succeeded.
  state.pending_selection = state.edit_kind == DimStyleEditKind::Override ? std::string(kStyleOverrides) : state.edit_name;
}

bool new_style_name_ok(const doc::Drawing& drawing, std::string_view trimmed) {
  return engine::dimstyles::is_valid_style_name(trimmed) && !has_dim_style(drawing, trimmed);
}

// Starts from the stored style named in `start_with`; if there is none, the object holds just the
// name and the annotative flag. The trimmed name is used both as the edit's name and inside the
// object.
void continue_new_style(DimStyleManagerState& state, const doc::Drawing& drawing) {
  const std::string name(base::trim_unicode(state.new_name));
  const doc::DimStyle* start = doc::dim_style_by_name(drawing, state.start_with);
  json object = start ? ds_object_or_empty(engine::serialize_dim_style(*start).get()) : json::object();
  object["name"] = name;
  object["annotative"] = state.new_annotative;
  begin_style_edit(state, name, DimStyleEditKind::New, std::move(object));
}

namespace {

// The refusal a result carries: its message, else the ignored keys joined.
std::optional<std::string> ds_ignored_refusal(const json& result) {
  // A message alone is no refusal: only a non-empty "ignored" array makes it one. Ignored keys "a"
  // and "b" without a message read as "a, b".
  if (!result.is_object()) return std::nullopt;
  auto it = result.find("ignored");
  if (it == result.end() || !it->is_array() || it->empty()) return std::nullopt;
  std::string joined;
  for (const json& item : *it) {
    if (!item.is_string()) continue;
    if (!joined.empty()) joined += ", ";
    joined += item.get<std::string>();
  }
  if (auto m = result.find("message"); m != result.end() && m->is_string()) return m->get<std::string>();
  return joined;
}

}  // namespace

// Runs the commands in order up to the first refusal, whether an error or a result with ignored
// keys, and drops the rest. The queue is being iterated meanwhile, so the runner must not append
// to it.
void run_style_commands(DimStyleManagerState& state, StyleCommandQueue& queue, const StyleCommandRunner& run) {
  bool clean = true;
  for (const StyleCommand& c : queue) {
    std::expected<json, std::string> r = run(c.id, c.params.get());
    std::optional<std::string> refusal = r ? ds_ignored_refusal(*r) : std::optional(r.error());
    if (refusal) {
      state.status = std::move(refusal);
      clean = false;
      break;
    }
  }
  queue.clear();
  // Without a pending selection, as after a row menu's command, mode and status stay as the loop
  // left them.
  if (!state.pending_selection) return;
  std::string pending = std::move(*state.pending_selection);
  // Cleared even after a refusal; otherwise the next successful command, though unrelated, would
  // complete the refused edit and close its page.
  state.pending_selection.reset();
  if (!clean) return;
  state.selected = std::move(pending);
  state.mode = DimStyleManagerMode::List;
  state.status.reset();
}

// Brings the state in line with the drawing before a frame uses it. The overrides entry stays
// selected only while there are overrides; a selected style that is gone gives way to the current
// one.
void settle_state_for_frame(DimStyleManagerState& state, const doc::Drawing& drawing, std::uint64_t document_id,
                            std::string_view current, const nlohmann::json& overrides) {
  // A page other than the list holds data from the document it was opened on, so another document
  // discards the whole state. The list holds none and is kept, its selection being checked below.
  if (state.mode != DimStyleManagerMode::List && state.document_id != document_id) state = DimStyleManagerState{};
  state.document_id = document_id;
  const bool overrides_entry = state.selected == kStyleOverrides && overrides.is_object() && !overrides.empty();
  if (!overrides_entry && !has_dim_style(drawing, state.selected)) state.selected = std::string(current);
}

}  // namespace quodra::ui
