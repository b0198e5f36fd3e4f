/*
 * Turns a tool call's name, JSON input and result blocks into short texts for display. Labels and
 * summaries end in one_line, which bounds them by characters, while details go through
 * cut_with_ellipsis, which bounds them by bytes. Input of an unexpected shape is passed over
 * rather than reported: a label falls back to the call's name and a summary to a fixed text.
 */
#include "assistant/display_texts.h"

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::assistant {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

const std::string* blank_free_text(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string() || is_blank(it->get_ref<const std::string&>())) return nullptr;
  return &it->get_ref<const std::string&>();
}

}  // namespace

std::string one_line(std::string_view text) {
  // Only the first 320 characters take part, so the cost of folding stays bounded however long the
  // text is.
  std::string folded = base::fold_unicode_spaces(base::first_chars(text, 320));
  if (base::first_chars(folded, 80).size() == folded.size()) return folded;
  std::string out(base::first_chars(folded, 79));
  out += kEllipsis;
  return out;
}

std::string cut_with_ellipsis(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // Three bytes are kept back for the ellipsis, and the loop then steps back off UTF-8
  // continuation bytes. With ten € signs and a limit of 10 the cut moves from 7 to 6, giving two
  // signs and the ellipsis in 9 bytes.
  std::size_t cut = max_bytes >= 3 ? max_bytes - 3 : 0;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out(text.substr(0, cut));
  out += kEllipsis;
  return out;
}

std::string call_label(std::string_view name, const Json& input) {
  if (input.is_object()) {
    if (name == "routine")
      if (const std::string* n = blank_free_text(input, "name")) {
        std::string label = base::ascii_to_upper(first_chars(base::trim_unicode(*n), 80));
        if (const std::string* does = blank_free_text(input, "does"))
          label += ": " + first_chars(base::trim_unicode(*does), 80);
        return one_line(label);
      }
    // The order decides: the first of these members with a non-blank text wins, so an empty filter
    // gives way to the layer.
    for (const char* key : {"text", "command", "filter", "contains", "type", "layer"})
      if (const std::string* t = blank_free_text(input, key)) return one_line(*t);
  }
  return one_line(name);
}

std::string result_text(const Json& content) {
  if (!content.is_array()) return {};
  std::string out;
  bool first = true;
  for (const Json& b : content) {
    if (!first) out += '\n';
    first = false;
    if (!b.is_object()) continue;
    if (b.value("type", Json()) == "image") out += "[image]";
    else if (auto t = b.find("text"); t != b.end() && t->is_string()) out += t->get_ref<const std::string&>();
  }
  return out;
}

std::string call_summary(const Json& content) {
  std::string text = result_text(content);
  std::string_view rest = text;
  for (;;) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!is_blank(line)) return one_line(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return one_line("(no output)");
}

std::optional<std::string> call_code(std::string_view name, const Json& input) {
  const char* key = name == "routine" ? "code" : name == "script" ? "text" : nullptr;
  if (!key || !input.is_object()) return std::nullopt;
  const auto it = input.find(key);
  if (it == input.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string call_detail(std::string_view name, const Json& input, const Json& content) {
  std::string j = compact(input);
  // The input is capped on its own first, so a long one can't crowd the result out of the 4096
  // bytes.
  std::string whole = std::string(name) + " " + cut_with_ellipsis(j, 1024) + "\n" + result_text(content);
  return cut_with_ellipsis(whole, 4096);
}

}  // namespace quodra::assistant
