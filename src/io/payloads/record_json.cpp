// Strict JSON records of the program's payloads: the parser that refuses repeated keys
// and the typed field readers shared by every payload codec.
#include "io/payloads/record_json.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "base/json_parse.h"
#include "base/json_sax.h"
#include "doc/color_names.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io::pj {

namespace {

// The depth-limited tree builder, with a set of the keys seen in each open object.
class StrictSax : public base::detail::LimitedSax<Json> {
  using Base = base::detail::LimitedSax<Json>;

 public:
  // The tree is built straight into root, which must outlive this handler.
  StrictSax(Json& root, int max_depth) : Base(root, max_depth) {}
  bool start_object(std::size_t n) {
    // A set for each object lets the same key appear at different levels: in {"b":1,"a":{"b":2}}
    // the inner "b" goes into a new set.
    keys_.emplace_back();
    return Base::start_object(n);
  }
  bool end_object() {
    // Back to the keys of the enclosing object, whose later keys are still checked against its
    // earlier ones.
    if (!keys_.empty()) keys_.pop_back();
    return Base::end_object();
  }
  bool key(std::string& k) {
    // insert reports false in its second member when the key is already there. Returning false
    // then stops the parse at once, so a fault further on in the text is never reached.
    if (!keys_.empty() && !keys_.back().insert(k).second) {
      dup_ = fmt::format("duplicate field `{}`", k);
      return false;
    }
    return Base::key(k);
  }
  const std::string& duplicate() const { return dup_; }

 private:
  // One set for each object still open, innermost last; arrays add none.
  std::vector<std::unordered_set<std::string>> keys_;
  // Empty until a repeated key is found, which is how parse_strict tells that failure from the
  // others.
  std::string dup_;
};

// Signed and unsigned integers both fall to the default, so a message doesn't depend on how the
// number is stored.
std::string type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a fraction";
    default: return "an integer";
  }
}

// A 1.5 given for "pen" reads: "pen" must be an integer, not a fraction.
std::string wrong(std::string_view key, std::string_view expected, const Json& v) {
  return fmt::format("\"{}\" must be {}, not {}", key, expected, type_name(v));
}

}  // namespace

// The size is checked before anything is parsed, so an oversized text costs no parsing work.
std::expected<Json, std::string> parse_strict(std::string_view text, std::size_t cap, int max_depth) {
  if (text.size() > cap) return std::unexpected(fmt::format("its text of {} bytes is over the limit of {} bytes", text.size(), cap));
  Json root;
  StrictSax sax(root, max_depth);
  // The last argument makes the parser demand the end of the text after the first value, so
  // trailing text is an error.
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  // A repeated key stops the parser through a false return, so its own message is looked at first.
  // The plain "invalid JSON" is left for a failure that set neither text.
  if (!sax.duplicate().empty()) return std::unexpected(sax.duplicate());
  if (!sax.error().empty()) return std::unexpected(sax.error());
  if (!ok) return std::unexpected(std::string("invalid JSON"));
  return root;
}

// Gives an object or an array the same view: slot i holds the value of keys[i], found by name or
// by position. The slots point into v, which must outlive the record. Unknown object keys are
// passed over.
std::expected<Record, std::string> Record::open(const Json& v, std::initializer_list<std::string_view> keys,
                                                std::string_view what) {
  Record r;
  r.keys_.assign(keys.begin(), keys.end());
  r.what_ = std::string(what);
  // A slot left null means that the field was absent; the typed readers take that as "keep the
  // default".
  r.vals_.assign(keys.size(), nullptr);
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      for (std::size_t i = 0; i < r.keys_.size(); ++i)
        if (it.key() == r.keys_[i]) {
          r.vals_[i] = &it.value();
          break;
        }
    return r;
  }
  if (v.is_array()) {
    // A shorter array is fine and leaves the last slots null; a longer one has values that no key
    // could name.
    if (v.size() > keys.size())
      return std::unexpected(fmt::format("{} has {} values, at most {} are expected", what, v.size(), keys.size()));
    r.array_ = true;
    for (std::size_t i = 0; i < v.size(); ++i) r.vals_[i] = &v[i];
    return r;
  }
  return std::unexpected(fmt::format("{} must be an object, not {}", what, type_name(v)));
}

// For a required field: an empty slot becomes an error naming the record and the key.
std::expected<const Json*, std::string> Record::need(std::size_t i) const {
  if (const Json* v = at(i)) return v;
  return std::unexpected(fmt::format("{}: missing field `{}`", what_, i < keys_.size() ? keys_[i] : "?"));
}

// This and the typed readers below share one contract: a null v succeeds and leaves out untouched,
// so the caller's default stands. A value of the wrong type also leaves it untouched.
Status read_uint(const Json* v, std::uint64_t max, std::uint64_t& out, std::string_view key) {
  if (!v) return {};
  if (!v->is_number_integer()) return std::unexpected(wrong(key, "an integer", *v));
  // The sign is tested before the conversion below, since -1 would turn into a huge unsigned
  // number and be reported as above the maximum.
  if (!v->is_number_unsigned() && v->get<std::int64_t>() < 0)
    return std::unexpected(fmt::format("\"{}\" must not be negative", key));
  std::uint64_t x = v->get<std::uint64_t>();
  if (x > max) return std::unexpected(fmt::format("\"{}\" is above {}", key, max));
  out = x;
  return {};
}

Status read_int64(const Json* v, std::int64_t& out, std::string_view key) {
  if (!v) return {};
  if (!v->is_number_integer()) return std::unexpected(wrong(key, "an integer", *v));
  // A number such as 9223372036854775808 fits the unsigned form only and would turn negative in
  // the conversion.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return std::unexpected(fmt::format("\"{}\" is out of range", key));
  out = v->get<std::int64_t>();
  return {};
}

Status read_real(const Json* v, double& out, std::string_view key) {
  if (!v) return {};
  // Integers pass too, so a real that was written as "2" reads back.
  if (!v->is_number()) return std::unexpected(wrong(key, "a number", *v));
  out = v->get<double>();
  return {};
}

Status read_bool(const Json* v, bool& out, std::string_view key) {
  if (!v) return {};
  if (!v->is_boolean()) return std::unexpected(wrong(key, "true or false", *v));
  out = v->get<bool>();
  return {};
}

Status read_text(const Json* v, std::string& out, std::string_view key) {
  if (!v) return {};
  if (!v->is_string()) return std::unexpected(wrong(key, "a string", *v));
  out = v->get<std::string>();
  return {};
}

Status read_text_list(const Json* v, std::vector<std::string>& out, std::string_view key) {
  if (!v) return {};
  // Cleared only once the key is known to be present, so a given list replaces the default instead
  // of adding to it. If an element fails, out keeps those read before it.
  out.clear();
  return read_each(v, key, [&](const Json& e) -> Status {
    if (!e.is_string()) return std::unexpected(wrong(key, "an array of strings", e));
    out.push_back(e.get<std::string>());
    return {};
  });
}

Status read_real_list(const Json* v, std::vector<double>& out, std::string_view key) {
  if (!v) return {};
  // As for texts: an empty array gives an empty list, while an absent key keeps the default.
  out.clear();
  return read_each(v, key, [&](const Json& e) -> Status {
    if (!e.is_number()) return std::unexpected(wrong(key, "an array of numbers", e));
    out.push_back(e.get<double>());
    return {};
  });
}

// Accepts a name as a string or as the key of a one-member object whose value is null, so "round"
// and {"round":null} give the same index. Case must match.
std::expected<std::size_t, std::string> read_enum(const Json& v, std::initializer_list<std::string_view> names,
                                                  std::string_view key) {
  const std::string* name = nullptr;
  if (v.is_string()) name = &v.get_ref<const std::string&>();
  else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) name = &v.begin().key();
  if (name) {
    std::size_t i = 0;
    for (std::string_view n : names) {
      if (*name == n) return i;
      ++i;
    }
  }
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "`" : ", `") + std::string(n) + "`";
  return std::unexpected(fmt::format("\"{}\": unknown variant, expected one of {}", key, list));
}

std::expected<doc::Color, std::string> read_color_json(const Json& v) { return doc::color_from_value(v); }

// A JSON null is a valid answer here and means no colour; other values must be a proper colour.
std::expected<std::optional<doc::Color>, std::string> read_optional_color_json(const Json& v) {
  if (v.is_null()) return std::optional<doc::Color>{};
  auto c = read_color_json(v);
  if (!c) return std::unexpected(c.error());
  return std::optional<doc::Color>(*c);
}

// The three named weights take the string or the null-valued object form, while a width needs
// {"mm100": number}. "mm100" as a bare string carries no width and falls through to the final
// error.
std::expected<doc::Lineweight, std::string> read_lineweight_json(const Json& v) {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object() && v.size() == 1) {
    const std::string& k = v.begin().key();
    const Json& x = v.begin().value();
    if (k == "mm100") {
      std::uint64_t w = 0;
      // A wrong type and a width out of range give the same message. The limit of 65535 is what
      // makes the 16-bit cast below lossless.
      if (!x.is_number_integer() || !read_uint(&x, 65535, w, "mm100"))
        return std::unexpected(std::string("\"mm100\" must be an integer from 0 to 65535"));
      return doc::Lineweight::mm100(std::uint16_t(w));
    }
    if (x.is_null()) name = &k;
  }
  if (name) {
    if (*name == "byLayer") return doc::Lineweight::by_layer();
    if (*name == "byBlock") return doc::Lineweight::by_block();
    if (*name == "default") return doc::Lineweight::default_weight();
  }
  return std::unexpected(std::string("line weight must be \"byLayer\", \"byBlock\", \"default\" or {\"mm100\": width}"));
}

std::expected<std::optional<doc::Rgb>, std::string> read_plot_style_color(const Json& v) {
  auto rgb = doc::plot_color_from_value(v);
  // For a string the helper's own error is passed on; for other types it is replaced by one that
  // names the type found.
  if (rgb || v.is_string()) return rgb;
  return std::unexpected(std::string("a plot style colour must be \"#rrggbb\" or [r, g, b], not ") + type_name(v));
}

Json color_to_json(const doc::Color& c) { return doc::color_to_json(c); }

void write_text_list(Json& object, std::string_view key, const std::vector<std::string>& texts) {
  // Assigning a new array first drops an earlier list under the same key.
  Json& a = object[std::string(key)] = Json::array();
  for (const std::string& t : texts) a.push_back(t);
}

// Writes the forms that read_lineweight_json accepts: a plain name, or an object such as
// {"mm100":35}.
Json write_lineweight_json(const doc::Lineweight& lw) {
  if (std::holds_alternative<doc::Lineweight::ByLayer>(lw.v)) return "byLayer";
  if (std::holds_alternative<doc::Lineweight::ByBlock>(lw.v)) return "byBlock";
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) return "default";
  Json j = Json::object();
  j["mm100"] = std::get<doc::Lineweight::Mm100>(lw.v).value;
  return j;
}

Json write_plot_style_color(const std::optional<doc::Rgb>& rgb) { return doc::rgb_to_json(rgb); }

// Copies the dump once, character by character, leaving out ".0" after whole numbers unless the
// value's key is in fraction_keys. Text that is not valid UTF-8 gets replacement characters
// instead of making the dump throw.
std::string compact(const Json& v, std::span<const std::string_view> fraction_keys) {
  // The library writes a whole real as "2.0"; the shortest text that reads back to the
  // same value is "2". Negative zero keeps its "-0.0", which an integer could not hold.
  const std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  // Inside strings everything is copied, so a text such as "v2.0" keeps its ending.
  bool in_string = false;
  std::size_t string_start = 0;
  bool keep_fraction = false;  // the value being written belongs to one of fraction_keys
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out += c;
      // The escaped character is copied together with its backslash, so an escaped quote doesn't
      // end the string.
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"') {
        in_string = false;
        // The dump puts no space before the colon, so a string directly followed by one is a key
        // and not a value.
        if (i + 1 < text.size() && text[i + 1] == ':') {
          // The dump escapes nothing in the program's own key names, so the raw text is the name.
          const std::string_view key(text.data() + string_start + 1, i - string_start - 1);
          keep_fraction = std::ranges::find(fraction_keys, key) != fraction_keys.end();
        }
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      string_start = i;
    }
    // Only the value directly after a key is protected; the numbers in an array under that key are
    // shortened again.
    if (c == ',' || c == '{' || c == '[') keep_fraction = false;
    // The zero must be the last digit: 2.0 has such a tail, while 2.05 and 2.5 don't.
    const bool whole_tail = c == '.' && i + 1 < text.size() && text[i + 1] == '0' &&
                            (i + 2 == text.size() || text[i + 2] < '0' || text[i + 2] > '9');
    if (whole_tail && !keep_fraction && !out.ends_with("-0")) {
      // Together with the loop's own step this skips both the point and the zero.
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// Prepares JSON text for storage as 1000 pairs. Escaping comes before cutting because a replaced
// pair grows from two bytes to six, which the piece size has to count.
std::vector<std::string> xdata_payload_pieces(std::string_view json_text) {
  std::string escaped;
  escaped.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text[i] == '\\' && i + 1 < json_text.size()) {
      escaped += json_text[i + 1] == '\\' ? std::string_view("\\u005c") : json_text.substr(i, 2);
      // Both characters are used up here; otherwise the second backslash of a pair would be taken
      // as the start of another escape.
      ++i;
      continue;
    }
    escaped += json_text[i];
  }
  return split_payload_text(escaped);
}

}  // namespace quodra::io::pj
