// Prompt construction, keyword matching and the prompt line.
#include "engine/session/prompt.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::engine {

// Five adjacent bools follow the text, in the order point, number, text, selection, Enter, so a
// swapped pair still compiles. The other fields keep their defaults until the caller sets them on
// the returned value.
Prompt new_prompt(std::string_view text, bool point, bool number, bool text_input, bool select, bool enter) {
  Prompt p;
  p.text = std::string(text);
  p.point = point;
  p.number = number;
  p.text_input = text_input;
  p.select = select;
  p.enter = enter;
  return p;
}

Prompt prompt_with_keywords(Prompt prompt, const std::vector<std::string>& keywords) {
  prompt.keywords = keywords;
  return prompt;
}

Prompt prompt_with_default(Prompt prompt, std::string_view keyword) {
  prompt.default_keyword = std::string(keyword);
  return prompt;
}

namespace {

bool is_abbrev_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// The short form is the keyword's capitals and digits, lowercased: "Close" gives "c", "eXit" gives
// "x".
KeywordForms keyword_forms(std::string_view keyword) {
  KeywordForms forms{base::ascii_to_lower(keyword), {}};
  for (char c : keyword)
    if (is_abbrev_char(c)) forms.short_form += base::ascii_lower(c);
  // A keyword without capitals or digits falls back to its first letter, so a non-empty keyword
  // always has a short form.
  if (forms.short_form.empty() && !keyword.empty()) forms.short_form += base::ascii_lower(keyword.front());
  return forms;
}

// Returns the option as listed, not as typed. Exact forms are tried over the whole list before
// partial words, so an abbreviation can't take input that is another option's short form.
std::optional<std::string> match_prompt_keyword(const Prompt& prompt, std::string_view typed) {
  std::string folded = base::ascii_to_lower(base::trim_unicode(typed));
  if (folded.empty()) return std::nullopt;
  // One pass in list order: the first option whose whole word or short form is typed
  // wins, so an option listed later never takes an earlier option's short form.
  for (const std::string& k : prompt.keywords) {
    const KeywordForms forms = keyword_forms(k);
    if (!k.empty() && (folded == forms.whole || (!prompt.spelled_keywords && folded == forms.short_form))) return k;
  }
  if (prompt.whole_keywords || prompt.spelled_keywords) return std::nullopt;
  for (const std::string& k : prompt.keywords) {
    if (k.empty()) continue;
    // A partial word must reach past the last capital or digit: for "eXit" need is 2, so "ex"
    // matches and "e" doesn't. Without capitals need stays 0 and any leading part matches.
    std::size_t need = 0;
    for (std::size_t i = 0; i < k.size(); ++i)
      if (is_abbrev_char(k[i])) need = i + 1;
    if (folded.size() < need || folded.size() > k.size()) continue;
    if (base::ascii_to_lower(k).compare(0, folded.size(), folded) == 0) return k;
  }
  return std::nullopt;
}

// Stricter than the prompt match: the whole word must have the listed case, while the short form
// may have either. For "Close", "Close" and "c" pass but "close" doesn't.
bool keyword_spelled_as_listed(std::string_view keyword, std::string_view typed) {
  const std::string_view t = base::trim_unicode(typed);
  return !t.empty() && (t == keyword || base::ascii_to_lower(t) == keyword_forms(keyword).short_form);
}

std::string_view without_trailing_line_breaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool prompt_text_is_whole_line(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text.ends_with(':');
}

std::string listed_keywords(const std::vector<std::string>& keywords) {
  std::string listed = "[";
  for (std::size_t i = 0; i < keywords.size(); ++i) listed += (i ? "/" : "") + keywords[i];
  return listed + "]";
}

std::string prompt_line_text(const Prompt& prompt) {
  // Such a text is shown without its options or default, even when the prompt has them.
  if (prompt.verbatim || prompt_text_is_whole_line(prompt.text)) {
    std::string_view t = without_trailing_line_breaks(prompt.text);
    while (!t.empty() && (t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    if (!prompt.verbatim)
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  }
  std::string line = prompt.text;
  const std::string listed = listed_keywords(prompt.keywords);
  // A text that already shows its options where they read best keeps them there, once.
  if (!prompt.keywords.empty() && line.find(listed) == std::string::npos) {
    // An empty text gets the list with no joining word before it.
    if (!line.empty()) line += line.back() == '?' || line.ends_with(" or") ? " " : " or ";  // "Select polyline or [Multiple]"
    line += listed;
  }
  if (prompt.default_keyword) line += " <" + *prompt.default_keyword + ">";
  line += ":";
  return line;
}

Prompt prompt_as_clicked(Prompt prompt) {
  prompt.as_clicked = true;
  return prompt;
}

// The test for "Select" is case-sensitive and looks only at the first six characters, so rewording
// a prompt can change how typed words are taken.
bool point_modifiers_apply(const Prompt& prompt) {
  return prompt.point && !prompt.no_modifiers && !prompt.select &&
         (prompt.modifiers_at_select || prompt.text.compare(0, 6, "Select") != 0);
}

bool prompt_accepts_object_pick(const Prompt& prompt) {
  if (prompt.select || prompt.accepts_pick || prompt.single_object) return true;
  // At a point prompt beginning with "Select", modifiers_at_select trades this implied pick for
  // modifiers; the flags tested above allow picks regardless.
  return prompt.point && !prompt.modifiers_at_select && prompt.text.starts_with("Select");
}

}  // namespace quodra::engine
