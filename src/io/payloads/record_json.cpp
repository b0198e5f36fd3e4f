// Strict JSON records of the program's payloads: the parser that refuses repeated keys
// and the typed field readers shared by every payload codec.
#include "io/payloads/record_json.h"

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
  explicit StrictSax(Json& root) : Base(root, base::kJsonMaxDepth) {}
  bool start_object(std::size_t n) {
    keys_.emplace_back();
    return Base::start_object(n);
  }
  bool end_object() {
    if (!keys_.empty()) keys_.pop_back();
    return Base::end_object();
  }
  bool key(std::string& k) {
    if (!keys_.empty() && !keys_.back().insert(k).second) {
      dup_ = fmt::format("duplicate field `{}`", k);
      return false;
    }
    return Base::key(k);
  }
  const std::string& duplicate() const { return dup_; }

 private:
  std::vector<std::unordered_set<std::string>> keys_;
  std::string dup_;
};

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

std::string wrong(std::string_view key, std::string_view expected, const Json& v) {
  return fmt::format("\"{}\" must be {}, not {}", key, expected, type_name(v));
}

std::optional<std::uint8_t> json_byte(const Json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    auto x = v.get<std::uint64_t>();
    return x <= 255 ? std::optional<std::uint8_t>(std::uint8_t(x)) : std::nullopt;
  }
  auto x = v.get<std::int64_t>();
  return x >= 0 && x <= 255 ? std::optional<std::uint8_t>(std::uint8_t(x)) : std::nullopt;
}

std::expected<doc::Rgb, std::string> rgb_array(const Json& v) {
  if (!v.is_array() || v.size() != 3) return std::unexpected(std::string("a true colour must be [r, g, b]"));
  std::uint8_t c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto b = json_byte(v[i]);
    if (!b) return std::unexpected(std::string("a colour channel must be an integer from 0 to 255"));
    c[i] = *b;
  }
  return doc::Rgb{c[0], c[1], c[2]};
}

std::expected<doc::Color, std::string> color_case(std::string_view kind, const Json* value) {
  bool none = !value || value->is_null();
  if (kind == "byLayer" || kind == "byBlock") {
    if (!none) return std::unexpected(fmt::format("colour `{}` takes no value", kind));
    return kind == "byLayer" ? doc::Color::by_layer() : doc::Color::by_block();
  }
  if (kind == "index" || kind == "true") {
    if (!value) return std::unexpected(std::string("missing field `value`"));
    if (kind == "index") {
      auto b = json_byte(*value);
      if (!b) return std::unexpected(std::string("a colour index must be an integer from 0 to 255"));
      return doc::Color::index(*b);
    }
    auto rgb = rgb_array(*value);
    if (!rgb) return std::unexpected(rgb.error());
    return doc::Color{doc::Color::True{*rgb}};
  }
  return std::unexpected(fmt::format("unknown variant `{}`, expected one of `byLayer`, `byBlock`, `index`, `true`", kind));
}

}  // namespace

std::expected<Json, std::string> parse_strict(std::string_view text, std::size_t cap) {
  if (text.size() > cap) return std::unexpected(fmt::format("its text of {} bytes is over the limit of {} bytes", text.size(), cap));
  Json root;
  StrictSax sax(root);
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  if (!sax.duplicate().empty()) return std::unexpected(sax.duplicate());
  if (!sax.error().empty()) return std::unexpected(sax.error());
  if (!ok) return std::unexpected(std::string("invalid JSON"));
  return root;
}

std::expected<Record, std::string> Record::open(const Json& v, std::initializer_list<std::string_view> keys,
                                                std::string_view what) {
  Record r;
  r.keys_.assign(keys.begin(), keys.end());
  r.what_ = std::string(what);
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
    if (v.size() > keys.size())
      return std::unexpected(fmt::format("{} has {} values, at most {} are expected", what, v.size(), keys.size()));
    r.array_ = true;
    for (std::size_t i = 0; i < v.size(); ++i) r.vals_[i] = &v[i];
    return r;
  }
  return std::unexpected(fmt::format("{} must be an object, not {}", what, type_name(v)));
}

std::expected<const Json*, std::string> Record::need(std::size_t i) const {
  if (const Json* v = at(i)) return v;
  return std::unexpected(fmt::format("{}: missing field `{}`", what_, i < keys_.size() ? keys_[i] : "?"));
}

Status read_uint(const Json* v, std::uint64_t max, std::uint64_t& out, std::string_view key) {
  if (!v) return {};
  if (!v->is_number_integer()) return std::unexpected(wrong(key, "an integer", *v));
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
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return std::unexpected(fmt::format("\"{}\" is out of range", key));
  out = v->get<std::int64_t>();
  return {};
}

Status read_real(const Json* v, double& out, std::string_view key) {
  if (!v) return {};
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
  out.clear();
  return read_each(v, key, [&](const Json& e) -> Status {
    if (!e.is_string()) return std::unexpected(wrong(key, "an array of strings", e));
    out.push_back(e.get<std::string>());
    return {};
  });
}

Status read_real_list(const Json* v, std::vector<double>& out, std::string_view key) {
  if (!v) return {};
  out.clear();
  return read_each(v, key, [&](const Json& e) -> Status {
    if (!e.is_number()) return std::unexpected(wrong(key, "an array of numbers", e));
    out.push_back(e.get<double>());
    return {};
  });
}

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

std::expected<doc::Color, std::string> read_color(const Json& v) {
  if (v.is_array()) {
    if (v.size() != 2) return std::unexpected(std::string("a colour array must be [kind, value]"));
    if (!v[0].is_string()) return std::unexpected(std::string("a colour kind must be a string"));
    return color_case(v[0].get_ref<const std::string&>(), &v[1]);
  }
  if (!v.is_object()) return std::unexpected(std::string("a colour must be an object"));
  auto k = v.find("kind");
  if (k == v.end()) return std::unexpected(std::string("missing field `kind`"));
  if (!k->is_string()) return std::unexpected(std::string("a colour kind must be a string"));
  auto val = v.find("value");
  return color_case(k->get_ref<const std::string&>(), val == v.end() ? nullptr : &*val);
}

std::expected<std::optional<doc::Color>, std::string> read_optional_color(const Json& v) {
  if (v.is_null()) return std::optional<doc::Color>{};
  auto c = read_color(v);
  if (!c) return std::unexpected(c.error());
  return std::optional<doc::Color>(*c);
}

std::expected<doc::Lineweight, std::string> read_lineweight(const Json& v) {
  const std::string* name = nullptr;
  if (v.is_string()) {
    name = &v.get_ref<const std::string&>();
  } else if (v.is_object() && v.size() == 1) {
    const std::string& k = v.begin().key();
    const Json& x = v.begin().value();
    if (k == "mm100") {
      std::uint64_t w = 0;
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
  if (v.is_null()) return std::optional<doc::Rgb>{};
  if (v.is_string()) {
    std::string_view s = v.get_ref<const std::string&>();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    auto rgb = doc::parse_hex_rgb(s);
    if (!rgb) return std::unexpected(std::string("colour must be \"#rrggbb\""));
    return std::optional<doc::Rgb>(*rgb);
  }
  if (v.is_array()) {
    auto rgb = rgb_array(v);
    if (rgb) return std::optional<doc::Rgb>(*rgb);
  }
  return std::unexpected(std::string("a plot style colour must be \"#rrggbb\" or [r, g, b], not ") + type_name(v));
}

Json color_json(const doc::Color& c) {
  Json j = Json::object();
  if (c.is_by_layer()) {
    j["kind"] = "byLayer";
  } else if (const auto* t = std::get_if<doc::Color::True>(&c.v)) {
    j["kind"] = "true";
    j["value"] = Json::array({t->value.r, t->value.g, t->value.b});
  } else if (const auto* i = std::get_if<doc::Color::Index>(&c.v)) {
    j["kind"] = "index";
    j["value"] = i->value;
  } else {
    j["kind"] = "byBlock";
  }
  return j;
}

Json lineweight_json(const doc::Lineweight& lw) {
  if (std::holds_alternative<doc::Lineweight::ByLayer>(lw.v)) return "byLayer";
  if (std::holds_alternative<doc::Lineweight::ByBlock>(lw.v)) return "byBlock";
  if (std::holds_alternative<doc::Lineweight::Default>(lw.v)) return "default";
  Json j = Json::object();
  j["mm100"] = std::get<doc::Lineweight::Mm100>(lw.v).value;
  return j;
}

Json plot_style_color_json(const std::optional<doc::Rgb>& rgb) {
  if (!rgb) return nullptr;
  return fmt::format("#{:02x}{:02x}{:02x}", rgb->r, rgb->g, rgb->b);
}

std::string compact(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::vector<std::string> xdata_payload_pieces(std::string_view json_text) {
  std::string escaped;
  escaped.reserve(json_text.size());
  for (std::size_t i = 0; i < json_text.size(); ++i) {
    if (json_text[i] == '\\' && i + 1 < json_text.size()) {
      escaped += json_text[i + 1] == '\\' ? std::string_view("\\u005c") : json_text.substr(i, 2);
      ++i;
      continue;
    }
    escaped += json_text[i];
  }
  return split_xdata_pieces(escaped, 250);
}

}  // namespace quodra::io::pj
