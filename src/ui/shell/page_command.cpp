/*
 * Keeps the pages' texts in one map that lasts as long as the process, and builds the number field
 * and the command runner on it. The field parks its unfinished edit there while active and turns
 * it into an entry when it is left; the runner parks a refusal there until a later run succeeds or
 * the page clears it. All of them share one key space, so page keys, field ids and refusal keys
 * must differ.
 */
#include "ui/look/small_rows.h"
#include "ui/shell/page_command.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <unordered_map>

#include "base/number_syntax.h"
#include "base/utf8.h"
#include "ui/look/translation.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Together with std::equal_to<>, is_transparent lets find take a string_view without building a
// string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The pages run on the interface thread only, so one map serves them all.
std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>& kept_texts() {
  static std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> texts;
  return texts;
}


std::string refusal_key(std::string_view command_id) { return std::string(command_id) + "_err"; }

}  // namespace

// The returned reference survives later insertions, since an unordered_map does not move its
// elements, but not the erasing of its key or forget_page_texts.
std::string& page_text(std::string_view key) {
  auto& texts = kept_texts();
  auto it = texts.find(key);
  if (it == texts.end()) it = texts.emplace(std::string(key), std::string()).first;
  return it->second;
}

void forget_page_texts() { kept_texts().clear(); }

std::string format_field_number(double value) {
  if (!std::isfinite(value)) return fmt::format("{}", value);
  // Four decimals always leave a point, where the stripping of zeros stops: 100 goes from
  // "100.0000" to "100." to "100".
  std::string text = fmt::format("{:.4f}", value);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

NumberEntry number_entry_from_text(std::string_view typed, std::string_view shown) {
  const std::string_view trimmed = base::trim_unicode(typed);
  // Texts are compared, not numbers: a third is shown as 0.3333, and leaving that field untouched
  // must not report the rounded value as a change.
  if (trimmed == shown || trimmed.empty()) return {};
  const std::optional<double> v = base::parse_decimal_real(trimmed);
  if (!v || !std::isfinite(*v)) return {NumberEntry::Kind::Invalid, 0};
  return {NumberEntry::Kind::Value, *v};
}

NumberEntry number_field(const char* id, double value, float width) {
  const std::string shown = format_field_number(value);
  auto& texts = kept_texts();
  auto kept = texts.find(std::string_view(id));
  // A kept edit wins over `value`, so a value that changes meanwhile does not disturb the typing.
  std::string text = kept != texts.end() ? kept->second : shown;
  ImGui::SetNextItemWidth(width);
  // The whole value is selected on the first click, so that typing replaces it.
  edit_text_field(id, text, ImGuiInputTextFlags_AutoSelectAll);
  if (ImGui::IsItemActive()) {
    page_text(id) = text;
    return {};
  }
  // Without the kept text the next frame shows `value` again; `text` is a copy and can still be
  // read below.
  if (kept != texts.end()) texts.erase(std::string(id));
  if (!ImGui::IsItemDeactivated()) return {};
  return number_entry_from_text(text, shown);
}

std::optional<std::string> ignored_notice(const nlohmann::json& result) {
  if (!result.is_object()) return std::nullopt;
  auto it = result.find("ignored");
  if (it == result.end() || !it->is_array() || it->empty()) return std::nullopt;
  std::string joined;
  for (const nlohmann::json& item : *it) {
    if (!item.is_string()) continue;
    // Testing `joined` rather than the position avoids a leading comma when the first item is
    // skipped.
    if (!joined.empty()) joined += ", ";
    joined += item.get<std::string>();
  }
  return std::string(tr(std::string_view("Ignored invalid value for: "))) + joined;
}

void run_page_command(AppState& app, const PageCommandSlot& slot) {
  // Returns before touching the texts, so a frame without a command keeps the earlier refusal.
  if (!slot) return;
  auto& texts = kept_texts();
  const std::string key = refusal_key(slot->id);
  std::expected<base::JsonValue, std::string> result = run_command_from_ui(app, slot->id, slot->params);
  std::optional<std::string> refusal = result ? ignored_notice(result->get()) : std::optional(result.error());
  if (refusal)
    texts[key] = std::move(*refusal);
  else
    texts.erase(key);
}

std::optional<std::string> page_refusal(std::string_view command_id) {
  auto& texts = kept_texts();
  auto it = texts.find(std::string_view(refusal_key(command_id)));
  if (it == texts.end()) return std::nullopt;
  return it->second;
}

void clear_page_refusal(std::string_view command_id) { kept_texts().erase(refusal_key(command_id)); }

void show_page_refusal(std::string_view command_id) {
  if (std::optional<std::string> text = page_refusal(command_id))
    ImGui::TextColored({0.9f, 0.35f, 0.3f, 1}, "%s", text->c_str());
}

}  // namespace quodra::ui
