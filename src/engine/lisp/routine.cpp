/*
 * Converts a routine between its record in memory, its JSON form and its text file, and decides
 * which routines are acceptable. Reading a file ends in validate_routine; building from JSON and
 * renaming end in check_routine_size, which runs the same checks and then measures the file that
 * would be written. The code of a routine is parsed by the LISP reader here but not evaluated. No
 * state is kept between calls, and a failure comes back as a finished message. The file's writer
 * and reader share the key words, the bars and the two marker lines, so they must change together.
 */
#include "engine/lisp/routine.h"

#include <ctime>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/routine_files.h"
#include "engine/lisp/interpreter.h"
#include "engine/lisp/reader.h"

namespace quodra::lisp {

namespace {

using engine::truncate_with_ellipsis;

// Counts UTF-8 code points by leaving out continuation bytes, those of the form 10xxxxxx: "é" is
// the bytes C3 A9 and counts as 1. Limits in characters use this count, limits in KiB use the byte
// size.
std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The file reader compares this line whole, so a different text here would make files already
// written unreadable.
constexpr std::string_view kFirstLine = ";; Quodra routine 1";
constexpr std::string_view kEndLine = ";; ---";

// One message serves every structural failure in check_routine_code: unreadable source, a form
// that is no defun, a special name, or no function named after the routine.
std::string code_error(std::string_view name) {
  return fmt::format("routine {}: the code must hold only defun forms, and one must be named {}", name, name);
}

// PAUSE, PI and T are tested apart from the table of built-ins. Case is ignored throughout, so
// "pi" counts as taken too.
bool is_builtin_name(std::string_view name) {
  if (base::ascii_iequal(name, "PAUSE") || base::ascii_iequal(name, "PI") || base::ascii_iequal(name, "T")) return true;
  for (const LispBuiltin& b : lisp_builtin_table())
    if (base::ascii_iequal(name, b.name)) return true;
  return false;
}

// The symbol tokens of LISP source, with their places; strings and comments are skipped.
struct Token {
  // A half-open range of byte offsets into the scanned text; it holds only while that text stays
  // unchanged.
  std::size_t begin, end;
};
// A scanner of its own rather than the LISP reader, because rename_routine needs byte offsets to
// leave spacing and comments as they were. Tokens come out in ascending order without overlap.
// Numbers count as tokens too: "(+ 1 x)" gives "+", "1" and "x".
std::vector<Token> symbol_tokens(std::string_view code) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '"') {
      ++i;
      while (i < code.size() && code[i] != '"') i += code[i] == '\\' ? 2 : 1;
      // Steps over the closing quote. In an unclosed string the index may end past the size, which
      // the outer loop's test takes as the end.
      ++i;
    } else if (c == ';') {
      if (i + 1 < code.size() && code[i + 1] == '|') {
        // The search starts after ";|", so the bar of the opening mark cannot also serve as the
        // closing one: ";|;" is still open. An unclosed block comment runs to the end of the text.
        std::size_t close = code.find("|;", i + 2);
        i = close == std::string_view::npos ? code.size() : close + 2;
      } else {
        std::size_t nl = code.find('\n', i);
        i = nl == std::string_view::npos ? code.size() : nl + 1;
      }
    } else if (c == '(' || c == ')' || c == '\'') {
      ++i;
    } else {
      // A copy of the index is advanced here, so that a character which is not a space is still
      // there to begin the token.
      std::size_t at = i;
      if (base::is_unicode_space(base::next_code_point(code, at))) {
        i = at;
        continue;
      }
      const std::size_t begin = i;
      // The first character has already been found to be neither delimiter nor space, so each
      // token takes at least one character and the outer loop moves on.
      while (i < code.size()) {
        const char d = code[i];
        if (d == '(' || d == ')' || d == '\'' || d == '"' || d == ';') break;
        // Moving by whole code points keeps a token from ending inside a multi-byte character and
        // lets non-ASCII spaces end it.
        std::size_t next = i;
        if (base::is_unicode_space(base::next_code_point(code, next))) break;
        i = next;
      }
      out.push_back({begin, i});
    }
  }
  return out;
}

// Lets a file with CRLF line ends compare equal to the marker lines, which hold no carriage
// return.
std::string_view strip_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// These words are stored in files and JSON, and parse_routine_input_kind matches against them, so
// changing one breaks routines already kept.
std::string_view routine_kind_word(RoutineInputKind kind) {
  switch (kind) {
    case RoutineInputKind::Integer: return "integer";
    case RoutineInputKind::Number: return "number";
    case RoutineInputKind::Text: return "text";
    case RoutineInputKind::Point: return "point";
    case RoutineInputKind::Objects: return "objects";
  }
  // Reached only by a value outside the enumeration.
  return "text";
}

// The match is exact, so "Integer" is not found. A new kind must be added to this list as well as
// to the switch above, or its word could be written but not read back.
std::optional<RoutineInputKind> parse_routine_input_kind(std::string_view word) {
  for (RoutineInputKind k : {RoutineInputKind::Integer, RoutineInputKind::Number, RoutineInputKind::Text,
                             RoutineInputKind::Point, RoutineInputKind::Objects})
    if (routine_kind_word(k) == word) return k;
  return std::nullopt;
}

// The index loop starts at 1 because the first character has the stricter test, and it stops at
// the first bad one. Accepted names are pure ASCII, so upper-casing cannot change their length.
std::expected<std::string, std::string> validate_routine_name(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  bool ok = !name.empty() && letter(name[0]) && char_count(name) <= 24;
  for (std::size_t i = 1; ok && i < name.size(); ++i)
    ok = letter(name[i]) || (name[i] >= '0' && name[i] <= '9') || name[i] == '_';
  if (!ok)
    return std::unexpected(fmt::format("routine name \"{}\": use 1 to 24 letters, digits and _, starting with a letter",
                                       truncate_with_ellipsis(name, 25)));
  std::string upper = base::ascii_to_upper(name);
  // Tested on the upper-case form, so "con" is refused as well. COM1 to COM9 and LPT1 to LPT9 are
  // refused, while COM0 and COM10 pass.
  const bool device = upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" ||
                      (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
                       upper[3] <= '9');
  if (device) return std::unexpected(fmt::format("routine name \"{}\": Windows keeps that name for a device", upper));
  return upper;
}

// Tests the shape, not the calendar. The size comes first, which keeps the fixed positions 4 and 7
// in range.
bool is_day_text(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (std::size_t i = 0; i < 10; ++i)
    if (i != 4 && i != 7 && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

// A returned value is the complaint and nullopt means the text passed, as in the other checks here
// that return an optional string.
std::optional<std::string> check_routine_text(std::string_view routine, std::string_view what, std::string_view text,
                                               std::size_t max_chars) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    return fmt::format("routine {}: {} must be one line", routine, what);
  if (char_count(text) > max_chars) return fmt::format("routine {}: {} is over {} characters", routine, what, max_chars);
  return std::nullopt;
}

// Allowing nothing but defun forms at the top level means that evaluating the code defines
// functions and does no other work. "(defun FOO () 1) (FOO)" is refused, because its second form
// is a call.
std::optional<std::string> check_routine_code(std::string_view routine, std::string_view code) {
  auto exprs = lisp_read_all(code);
  if (!exprs) return code_error(routine);
  bool found = false;
  for (const LispValue& e : *exprs) {
    // A dotted list is turned away before its elements are taken out as a vector.
    if (!e.is_list() || !lisp_is_proper_list(e)) return code_error(routine);
    std::vector<LispValue> parts = lisp_list_to_values(e);
    // Three parts are the least: "(defun FOO ())" has the word, the name and the argument list,
    // while "(defun FOO)" stops at two. The argument list may be nil.
    if (parts.size() < 3 || !lisp_is_symbol(parts[0], "DEFUN") || parts[1].tag() != LispTag::Sym ||
        !(parts[2].is_list() || parts[2].is_nil()))
      return code_error(routine);
    const std::string_view fn = parts[1].text();
    if (engine::is_special_lisp_name(fn)) return code_error(routine);
    // This holds for helper functions too, not just for the one named after the routine.
    if (is_builtin_name(fn))
      return fmt::format("routine {}: {} is the name of a built-in function", routine, truncate_with_ellipsis(fn, 24));
    // No early return here: the forms after the matching one still have to pass the same tests.
    if (base::ascii_iequal(fn, routine)) found = true;
  }
  if (!found) return code_error(routine);
  return std::nullopt;
}

// The name is checked first because the later messages quote it.
std::optional<std::string> validate_routine(const Routine& r) {
  auto name = validate_routine_name(r.name);
  if (!name) return name.error();
  // The validator gives back the upper-case form, so "Foo" differs from it and is refused here;
  // callers that take outside names store the validated form.
  if (*name != r.name) return fmt::format("routine {}: the name must be upper case", r.name);
  if (auto e = check_routine_text(r.name, "does", r.does, 120)) return e;
  if (r.asks.size() > kMaxRoutineAsks)
    return fmt::format("routine {}: it asks for {} values; the most is {}", r.name, r.asks.size(), kMaxRoutineAsks);
  for (std::size_t i = 0; i < r.asks.size(); ++i)
    if (auto e = check_routine_text(r.name, fmt::format("ask {}", i + 1), r.asks[i].label, 60)) return e;
  // An empty day is accepted, since a routine built from JSON has none until it is kept.
  if (!r.kept.empty() && !is_day_text(r.kept))
    return fmt::format("routine {}: \"kept\" must be a day as yyyy-mm-dd", r.name);
  // Measured in bytes, and before the code is parsed, so the reader gets at most 64 KiB from here.
  if (r.code.size() > kRoutineCodeBytes) return fmt::format("routine {}: the code is over 64 KiB", r.name);
  return check_routine_code(r.name, r.code);
}

std::optional<std::string> check_routine_size(const Routine& r) {
  if (auto e = validate_routine(r)) return e;
  // The default values have no size limit of their own, so the code limit alone does not bound the
  // file. The text is really built and measured against the same limit that read_routine_file
  // applies.
  if (write_routine_file(r).size() > kRoutineFileBytes)
    return fmt::format("routine {}: it is too big to keep (the most is 256 KiB)", r.name);
  return std::nullopt;
}

std::expected<Routine, std::string> rename_routine(const Routine& routine, std::string_view new_name) {
  auto fresh = validate_routine_name(new_name);
  if (!fresh) return std::unexpected(fresh.error());
  // The same name in another case ends here too, with an unchanged copy.
  if (*fresh == routine.name) return routine;
  const std::vector<Token> tokens = symbol_tokens(routine.code);
  // Looks through the whole code before anything is replaced. If the new name already stood for a
  // variable or helper, the rename would merge the two.
  for (const Token& t : tokens)
    if (base::ascii_iequal(std::string_view(routine.code).substr(t.begin, t.end - t.begin), *fresh))
      return std::unexpected(fmt::format("routine {}: its code already uses the name {}", *fresh, *fresh));
  Routine out = routine;
  out.name = *fresh;
  out.code.clear();
  // Marks the end of the source copied so far. Renaming FOO to BAR in "(defun foo (x) (foo x))"
  // finds the first token at 7 to 10: "(defun " is copied, "bar" is added and copying goes on from
  // 10.
  std::size_t at = 0;
  for (const Token& t : tokens) {
    const std::string_view word = std::string_view(routine.code).substr(t.begin, t.end - t.begin);
    if (!base::ascii_iequal(word, routine.name)) continue;
    out.code.append(routine.code, at, t.begin - at);
    // One upper-case letter is enough for the upper-case form: "Foo" becomes "BAR", "foo" becomes
    // "bar".
    const bool has_upper = word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos;
    out.code += has_upper ? *fresh : base::ascii_to_lower(*fresh);
    at = t.end;
  }
  // The rest after the last replacement, which is the whole code when nothing matched.
  out.code.append(routine.code, at);
  // A longer name can push the code or the file over its limit, so the copy is checked afresh.
  if (auto e = check_routine_size(out)) return std::unexpected(*e);
  return out;
}

// A bar would split an ask line in the wrong place and a line break would end the header line
// early. Trimming comes last, so blanks made from breaks at the ends go too: "a|b" followed by a
// line break gives "a b".
std::string clean_header_value(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return std::string(base::trim_unicode(s));
}

// An empty value leaves no blank after the colon, as in ";; kept:". A colon within the value does
// no harm, because the reader splits at the first one after the key.
void append_header_line(std::string& buffer, std::string_view key, std::string_view value) {
  buffer += ";; ";
  buffer += key;
  buffer += ':';
  if (!value.empty()) {
    buffer += ' ';
    buffer += value;
  }
  buffer += '\n';
}

std::string write_routine_file(const Routine& r) {
  std::string out(kFirstLine);
  out += '\n';
  append_header_line(out, "name", r.name);
  append_header_line(out, "does", clean_header_value(r.does));
  append_header_line(out, "kept", r.kept);
  for (const RoutineInput& in : r.asks) {
    // The second bar is written even without a default, because the reader requires both: "integer
    // | Count |" or "integer | Count | 5". A default made by dump() stays on one line, since JSON
    // escapes line breaks inside strings.
    std::string value = fmt::format("{} | {} |", routine_kind_word(in.kind), clean_header_value(in.label));
    if (in.default_json) value += " " + *in.default_json;
    append_header_line(out, "ask", value);
  }
  out += kEndLine;
  out += '\n';
  out += r.code;
  return out;
}

std::expected<Routine, std::string> read_routine_file(std::string_view text) {
  if (text.size() > kRoutineFileBytes) return std::unexpected(std::string("a routine file is over 256 KiB"));
  // A UTF-8 byte order mark would otherwise make the first line differ from the marker.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Takes one line off the front of the text it is given. A last line without a line break is
  // returned whole and leaves nothing behind.
  auto next_line = [&](std::string_view& rest) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    return strip_cr(line);
  };
  std::string_view rest = text;
  const bool had_text = !rest.empty();
  if (!had_text || next_line(rest) != kFirstLine)
    return std::unexpected(std::string("not a routine file: the first line must be \";; Quodra routine 1\""));
  Routine r;
  std::optional<std::string> name, does, kept;
  int header_lines = 0;
  bool ended = false;
  while (!ended) {
    if (rest.empty()) return std::unexpected(std::string("a routine file needs the line \";; ---\" before its code"));
    const std::string_view line = next_line(rest);
    if (line == kEndLine) {
      ended = true;
      break;
    }
    // Eleven is one line each for name, does and kept plus eight asks. Nine asks can still fit
    // when "kept" is left out; validate_routine refuses those.
    if (++header_lines > 11) return std::unexpected(std::string("a routine file's header has over 11 lines"));
    // The search begins behind ";; ", and the length test keeps that start inside the line.
    const std::size_t colon = line.size() > 3 ? line.find(':', 3) : std::string_view::npos;
    if (!line.starts_with(";; ") || colon == std::string_view::npos)
      return std::unexpected(fmt::format("a routine file has the header line \"{}\"", truncate_with_ellipsis(line, 40)));
    const std::string_view key = base::trim_unicode(line.substr(3, colon - 3));
    const std::string_view value = base::trim_unicode(line.substr(colon + 1));
    if (key == "name") {
      // The validated form is stored, so a file that says "foo" yields FOO.
      auto n = validate_routine_name(value);
      if (!n) return std::unexpected(n.error());
      if (name) return std::unexpected(std::string("a routine file has two \"name\" lines"));
      name = *n;
    } else if (key == "does" || key == "kept") {
      // The slot is an optional so that an empty value still counts as present: "does:" without
      // text is accepted, a missing line is not.
      std::optional<std::string>& slot = key == "does" ? does : kept;
      if (slot) return std::unexpected(fmt::format("a routine file has two \"{}\" lines", key));
      slot = std::string(value);
    } else if (key == "ask") {
      const std::size_t n = r.asks.size() + 1;
      const std::size_t bar1 = value.find('|');
      const std::size_t bar2 = bar1 == std::string_view::npos ? bar1 : value.find('|', bar1 + 1);
      if (bar2 == std::string_view::npos)
        return std::unexpected(fmt::format("ask {} in a routine file must read \"kind | label | default\"", n));
      const std::string_view kind = base::trim_unicode(value.substr(0, bar1));
      const std::string_view label = base::trim_unicode(value.substr(bar1 + 1, bar2 - bar1 - 1));
      // Everything after the second bar belongs to the default, so a JSON string such as "a|b"
      // keeps its bar.
      const std::string_view given = base::trim_unicode(value.substr(bar2 + 1));
      auto k = parse_routine_input_kind(kind);
      if (!k)
        return std::unexpected(
            fmt::format("ask {} in a routine file has the kind \"{}\"; use integer, number, text, point or objects", n,
                        truncate_with_ellipsis(kind, 24)));
      RoutineInput in{std::string(label), *k, std::nullopt};
      if (!given.empty()) {
        // With exceptions switched off, bad JSON comes back as a discarded value.
        nlohmann::json j = nlohmann::json::parse(given, nullptr, false);
        if (j.is_discarded())
          return std::unexpected(fmt::format("ask {} in a routine file has a default that is not JSON", n));
        // Null means no default. Dumping the parsed value again stores compact text whatever the
        // spacing in the file.
        if (!j.is_null()) in.default_json = j.dump();
      }
      r.asks.push_back(std::move(in));
    } else {
      return std::unexpected(fmt::format("a routine file has the header key \"{}\"", truncate_with_ellipsis(key, 24)));
    }
  }
  if (!name) return std::unexpected(std::string("a routine file needs a \"name\" line"));
  if (!does) return std::unexpected(fmt::format("routine {}: the file needs a \"does\" line", *name));
  r.name = std::move(*name);
  r.does = std::move(*does);
  r.kept = kept.value_or("");
  // The code is taken byte for byte, with its own carriage returns, unlike the header lines.
  r.code = std::string(rest);
  if (auto e = validate_routine(r)) return std::unexpected(*e);
  return r;
}

std::expected<RoutineInput, std::string> parse_routine_input(std::string_view routine, std::size_t index,
                                                             const nlohmann::json& value) {
  const std::string c = fmt::format("routine {}: ask {}", routine, index + 1);
  if (!value.is_object()) return std::unexpected(c + " must be a JSON object");
  auto label = value.find("label");
  if (label == value.end() || !label->is_string()) return std::unexpected(c + ": \"label\" must be text");
  auto kind = value.find("kind");
  if (kind == value.end() || !kind->is_string()) return std::unexpected(c + ": \"kind\" must be text");
  const std::string& word = kind->get_ref<const std::string&>();
  auto k = parse_routine_input_kind(word);
  if (!k)
    return std::unexpected(fmt::format("{} has the kind \"{}\"; use integer, number, text, point or objects", c,
                                       truncate_with_ellipsis(word, 24)));
  // Cleaned as the file writer would clean it, so the label is the same before and after a trip
  // through the file.
  RoutineInput in{clean_header_value(label->get_ref<const std::string&>()), *k, std::nullopt};
  if (auto d = value.find("default"); d != value.end() && !d->is_null()) in.default_json = d->dump();
  return in;
}

nlohmann::json routine_inputs_json(const std::vector<RoutineInput>& inputs) {
  nlohmann::json out = nlohmann::json::array();
  for (const RoutineInput& in : inputs) {
    nlohmann::json o{{"label", in.label}, {"kind", routine_kind_word(in.kind)}};
    // The default is held as JSON text and is parsed again here, so that 5 goes out as a number
    // and not as the string "5".
    if (in.default_json) o["default"] = nlohmann::json::parse(*in.default_json, nullptr, false);
    out.push_back(std::move(o));
  }
  return out;
}

nlohmann::json routine_to_json(const Routine& r) {
  return {{"name", r.name}, {"does", r.does}, {"asks", routine_inputs_json(r.asks)}, {"code", r.code}, {"kept", r.kept}};
}

nlohmann::json routine_summary_json(const Routine& r) {
  return {{"name", r.name}, {"does", r.does}, {"asks", routine_inputs_json(r.asks)}, {"kept", r.kept}};
}

nlohmann::json routines_json(std::span<const Routine> routines) {
  nlohmann::json out = nlohmann::json::array();
  for (const Routine& r : routines) out.push_back(routine_summary_json(r));
  return out;
}

std::expected<Routine, std::string> routine_from_json(const nlohmann::json& given) {
  if (!given.is_object()) return std::unexpected(std::string("a routine must be a JSON object"));
  // Missing and non-text values both give null. The pointer refers into the given JSON, so it is
  // used only while that lives.
  auto text_at = [&](const char* key) -> const std::string* {
    auto it = given.find(key);
    return it != given.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string* name = text_at("name");
  if (!name) return std::unexpected(std::string("routine: \"name\" must be text"));
  auto upper = validate_routine_name(*name);
  if (!upper) return std::unexpected(upper.error());
  Routine r;
  r.name = *upper;
  // A routine that is kept says what it does; bars and line breaks become blanks, as in
  // its file.
  const std::string* does = text_at("does");
  if (!does) return std::unexpected(fmt::format("routine {}: \"does\" must be text", r.name));
  r.does = clean_header_value(*does);
  if (auto a = given.find("asks"); a != given.end() && !a->is_null()) {
    if (!a->is_array()) return std::unexpected(fmt::format("routine {}: \"asks\" must be a list", r.name));
    // The count is tested before any ask is converted, so a very long list costs nothing.
    if (a->size() > kMaxRoutineAsks)
      return std::unexpected(
          fmt::format("routine {}: it asks for {} values; the most is {}", r.name, a->size(), kMaxRoutineAsks));
    for (std::size_t i = 0; i < a->size(); ++i) {
      auto in = parse_routine_input(r.name, i, (*a)[i]);
      if (!in) return std::unexpected(in.error());
      r.asks.push_back(std::move(*in));
    }
  }
  const std::string* code = text_at("code");
  if (!code) return std::unexpected(fmt::format("routine {}: \"code\" must be text", r.name));
  r.code = *code;
  // The label lengths, the code and the file size are tested here for the first time on this path.
  if (auto e = check_routine_size(r)) return std::unexpected(*e);
  return r;
}

std::expected<Routine, std::string> parse_routine_json(const nlohmann::json& given) {
  if (given.is_object())
    if (auto d = given.find("does"); d == given.end() || d->is_null()) {
      // The empty text goes into a copy, which lets routine_from_json keep its own rule that
      // "does" must be text. A number there is still refused.
      nlohmann::json filled = given;
      filled["does"] = "";
      return routine_from_json(filled);
    }
  return routine_from_json(given);
}

std::optional<std::string> routine_refusal_text(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kPairs[] = {
      {"Scrivel can't do that; ask the user.", "A kept routine can't do that."},
      {"Scrivel can't open or save files; ask the user.", "A kept routine can't open or save files."},
  };
  std::string out(text);
  bool reworded = false;
  // The search goes on behind the replacement, so new text is not searched again and repeated
  // refusals are all reworded.
  for (const auto& [from, to] : kPairs)
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
      out.replace(at, from.size(), to);
      reworded = true;
    }
  if (!reworded) return std::nullopt;
  return out;
}

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // A clock before 1970 or a failed conversion gives the empty text, which validate_routine
  // accepts as a missing day.
  if (now < 0 || !::gmtime_r(&now, &tm)) return {};
  // The C calendar counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
  return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace quodra::lisp
