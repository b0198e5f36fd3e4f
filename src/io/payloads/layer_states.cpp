// Layer states payload: states with complete layer records, every layer key optional.
#include "io/payloads/layer_states.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/json_sax.h"
#include "doc/color_names.h"
#include "io/payloads/json_payload.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

nlohmann::ordered_json layer_to_json(const doc::Layer& l) {
  nlohmann::ordered_json j;
  j["name"] = l.name;
  j["color"] = doc::color_to_json(l.color);
  j["linetype"] = l.linetype;
  j["lineweight"] = pj::write_lineweight_json(l.lineweight);
  j["on"] = l.on;
  j["frozen"] = l.frozen;
  j["locked"] = l.locked;
  j["plot"] = l.plot;
  j["transparency"] = l.transparency;
  j["description"] = l.description;
  j["plotStyle"] = l.plot_style;
  j["vpFreezeNew"] = l.vp_freeze_new;
  return j;
}

constexpr std::array<std::string_view, 12> kLayerKeys = {"name",  "color",  "linetype",     "lineweight",
                                                         "on",    "frozen", "locked",       "plot",
                                                         "transparency", "description", "plotStyle", "vpFreezeNew"};

std::expected<doc::Layer, std::string> read_layer_record(const nlohmann::ordered_json& record) {
  // A record may also be the values alone, in key order; missing ones keep the defaults.
  nlohmann::ordered_json keyed;
  if (record.is_array()) {
    if (record.size() > kLayerKeys.size()) return std::unexpected("a layer record has at most 12 values");
    keyed = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < record.size(); ++i) keyed[std::string(kLayerKeys[i])] = record[i];
  }
  const nlohmann::ordered_json& j = record.is_array() ? keyed : record;
  if (!j.is_object()) return std::unexpected("a layer must be an object");
  doc::Layer l = doc::default_layer_zero();
  for (const auto& [k, v] : j.items()) {
    auto text = [&](std::string& out) -> bool {
      if (!v.is_string()) return false;
      out = v.get<std::string>();
      return true;
    };
    auto flag = [&](bool& out) -> bool {
      if (!v.is_boolean()) return false;
      out = v.get<bool>();
      return true;
    };
    bool ok = true;
    if (k == "name") ok = text(l.name);
    else if (k == "linetype") ok = text(l.linetype);
    else if (k == "description") ok = text(l.description);
    else if (k == "plotStyle") ok = text(l.plot_style);
    else if (k == "on") ok = flag(l.on);
    else if (k == "frozen") ok = flag(l.frozen);
    else if (k == "locked") ok = flag(l.locked);
    else if (k == "plot") ok = flag(l.plot);
    else if (k == "vpFreezeNew") ok = flag(l.vp_freeze_new);
    else if (k == "transparency") {
      ok = v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255;
      if (ok) l.transparency = std::uint8_t(v.get<std::int64_t>());
    } else if (k == "color") {
      auto plain = base::parse_json_as<nlohmann::json>(v.dump());
      if (!plain) return std::unexpected(plain.error());
      auto c = doc::color_from_value(*plain);
      if (!c) return std::unexpected(c.error());
      l.color = *c;
    } else if (k == "lineweight") {
      auto w = pj::read_lineweight_json(v);
      if (!w) return std::unexpected(w.error());
      l.lineweight = *w;
    }
    if (!ok) return std::unexpected("layer key \"" + k + "\" has the wrong type");
  }
  return l;
}

}  // namespace

void write_layer_states_member(nlohmann::ordered_json& object, std::string_view key,
                               const std::vector<doc::LayerState>& states) {
  nlohmann::ordered_json& list = object[std::string(key)] = nlohmann::ordered_json::array();
  for (const auto& s : states) {
    nlohmann::ordered_json js;
    js["name"] = s.name;
    js["layers"] = nlohmann::ordered_json::array();
    for (const auto& l : s.layers) js["layers"].push_back(layer_to_json(l));
    list.push_back(std::move(js));
  }
}

std::optional<std::string> write_layer_states_payload(const std::vector<doc::LayerState>& states) {
  if (states.empty()) return std::nullopt;
  nlohmann::ordered_json root;
  root["version"] = 1;
  write_layer_states_member(root, "states", states);
  // A name that is not valid UTF-8 must not stop the save: its bad bytes become U+FFFD.
  return root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<LayerStatesPayload, std::string> decode_layer_states_payload(std::string_view text) {
  auto root = pj::parse_strict(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  // The root and each state may also be arrays of their values in key order.
  auto r = pj::Record::open(*root, {"version", "states"}, "the layer states payload");
  if (!r) return std::unexpected(r.error());
  LayerStatesPayload p;
  auto ver = r->need(0);
  if (!ver) return std::unexpected(ver.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*ver, p.version, "version"));
  QUODRA_PJ_TRY(pj::read_each(r->at(1), "states", [&](const pj::Json& e) -> pj::Status {
    auto st = pj::Record::open(e, {"name", "layers"}, "a layer state");
    if (!st) return std::unexpected(st.error());
    doc::LayerState s;
    auto name = st->need(0);
    if (!name) return std::unexpected(name.error());
    QUODRA_PJ_TRY(pj::read_text(*name, s.name, "name"));
    auto layers = st->need(1);
    if (!layers) return std::unexpected(layers.error());
    if (!(*layers)->is_array()) return std::unexpected(std::string("\"layers\" must be an array"));
    for (const auto& jl : **layers) {
      auto l = read_layer_record(jl);
      if (!l) return std::unexpected(l.error());
      s.layers.push_back(std::move(*l));
    }
    p.states.push_back(std::move(s));
    return {};
  }));
  return p;
}

namespace {

// Walks the text byte by byte for the parser and counts what it has read, so that a
// failure found on the way can say where it stands.
struct CountingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p;
  const char* begin;
  std::size_t* read;
  reference operator*() const { return *p; }
  CountingIterator& operator++() {
    ++p;
    *read = std::size_t(p - begin);
    return *this;
  }
  bool operator==(const CountingIterator& o) const { return p == o.p; }
};

// " at line L column C" for the byte before `end`, the last one read (both from 1).
std::string position_suffix(std::string_view text, std::size_t end) {
  const std::string_view before = text.substr(0, std::min(end, text.size()));
  const std::size_t lines = std::size_t(std::count(before.begin(), before.end(), '\n'));
  const std::size_t nl = before.rfind('\n');
  return fmt::format(" at line {} column {}", lines + 1, nl == std::string_view::npos ? end : end - nl - 1);
}

// The snapshot parse: a key of a layer record, or `kind` or `value` of its colour, given
// twice fails the snapshot, where a plain parse would keep the last value. Keys the
// records do not know, and whatever values they hold, are passed over unchecked. Each
// colour is read as soon as its text ends, so that its failure names that place; a colour
// written as an array ends after its kind and value, and a third element is trailing text.
class LayerListSax : public base::detail::LimitedSax<nlohmann::ordered_json> {
  using Base = base::detail::LimitedSax<nlohmann::ordered_json>;
  // The list, a record as an object or as an array of values, a record's colour as an
  // object or an array, or anything else.
  enum class Role : std::uint8_t { List, Record, RecordValues, Color, ColorValues, Other };
  struct Frame {
    Role role;
    bool array;
    std::size_t next = 0;      // elements of an array seen so far
    std::size_t last_end = 0;  // where the last element ended
    std::string key;           // the key of the value being read in an object
    std::vector<std::string> seen;
  };

 public:
  LayerListSax(nlohmann::ordered_json& root, std::string_view text)
      : Base(root, base::kJsonMaxDepth), root_(root), text_(text) {}

  std::size_t* read_counter() { return &read_; }

  bool null() { return scalar(read_, [&] { return Base::null(); }); }
  bool boolean(bool v) { return scalar(read_, [&] { return Base::boolean(v); }); }
  // A number is known only once the byte after it is read.
  bool number_integer(std::int64_t v) { return scalar(number_end(), [&] { return Base::number_integer(v); }); }
  bool number_unsigned(std::uint64_t v) { return scalar(number_end(), [&] { return Base::number_unsigned(v); }); }
  bool number_float(double v, const std::string& t) { return scalar(number_end(), [&] { return Base::number_float(v, t); }); }
  bool string(std::string& v) { return scalar(read_, [&] { return Base::string(v); }); }
  bool start_object(std::size_t n) {
    const Role r = child_role(false);
    if (!element()) return false;
    frames_.push_back({r, false});
    return Base::start_object(n);
  }
  bool start_array(std::size_t n) {
    const Role r = child_role(true);
    if (!element()) return false;
    frames_.push_back({r, true});
    return Base::start_array(n);
  }
  bool end_object() { return end_container([&] { return Base::end_object(); }); }
  bool end_array() { return end_container([&] { return Base::end_array(); }); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    f.key = k;
    const bool record_key = std::find(kLayerKeys.begin(), kLayerKeys.end(), k) != kLayerKeys.end();
    const bool checked =
        (f.role == Role::Record && record_key) || (f.role == Role::Color && (k == "kind" || k == "value"));
    if (checked) {
      if (std::find(f.seen.begin(), f.seen.end(), k) != f.seen.end()) return fail("duplicate field `" + k + "`", read_);
      f.seen.push_back(k);
    }
    return Base::key(k);
  }
  const std::string& failure() const { return failure_; }

 private:
  bool at_color() const {
    if (frames_.empty()) return false;
    const Frame& f = frames_.back();
    return (f.role == Role::Record && f.key == "color") || (f.role == Role::RecordValues && f.next == 1);
  }
  Role child_role(bool array) const {
    if (frames_.empty()) return array ? Role::List : Role::Other;
    if (frames_.back().role == Role::List) return array ? Role::RecordValues : Role::Record;
    if (at_color()) return array ? Role::ColorValues : Role::Color;
    return Role::Other;
  }
  std::size_t number_end() const { return read_ == text_.size() ? read_ : read_ - 1; }
  // Counts an element of the array being read; a colour array takes no third one.
  bool element() {
    if (frames_.empty() || !frames_.back().array) return true;
    Frame& f = frames_.back();
    if (f.role == Role::ColorValues && f.next == 2) {
      std::size_t at = f.last_end;
      const auto blank = [&] {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r')) ++at;
      };
      blank();
      if (at < text_.size() && text_[at] == ',') ++at;
      blank();
      return fail("trailing characters", at + 1);
    }
    ++f.next;
    return true;
  }
  template <class F>
  bool scalar(std::size_t end, F&& build) {
    const bool color = at_color();
    if (!element() || !build()) return false;
    return ended(end, color);
  }
  template <class F>
  bool end_container(F&& close) {
    const Role r = frames_.back().role;
    frames_.pop_back();
    if (!close()) return false;
    return ended(read_, r == Role::Color || r == Role::ColorValues);
  }
  bool ended(std::size_t end, bool color) {
    if (frames_.empty()) return true;
    Frame& f = frames_.back();
    if (f.array) f.last_end = end;
    if (color) return read_color(color_text(), end);
    // Inside a colour, a bad kind fails where it ends, and so does a value once the kind
    // is known; a value that comes first waits for its kind.
    const auto known_kind = [](const nlohmann::ordered_json& k) {
      return k.is_string() && (k == "byLayer" || k == "byBlock" || k == "index" || k == "true");
    };
    const nlohmann::ordered_json* kind = nullptr;
    bool whole = false;
    if (f.role == Role::Color && (f.key == "kind" || f.key == "value")) {
      const nlohmann::ordered_json& c = color_text();
      if (c.contains("kind")) kind = &c.at("kind");
      whole = kind && c.contains("value");
    } else if (f.role == Role::ColorValues) {
      kind = &color_text().at(0);
      whole = f.next == 2;
    }
    if (!kind) return true;
    if (whole) return read_color(color_text(), end);
    if (known_kind(*kind)) return true;
    return read_color(nlohmann::ordered_json::array({*kind}), end);
  }
  // The colour of the record being read, as far as it has been read.
  const nlohmann::ordered_json& color_text() const {
    const nlohmann::ordered_json& record = root_.back();
    return record.is_array() ? record.at(1) : record.at("color");
  }
  // Through the one colour reader.
  bool read_color(const nlohmann::ordered_json& value, std::size_t end) {
    auto plain = base::parse_json_as<nlohmann::json>(value.dump());
    if (!plain) return fail(plain.error(), end);
    if (auto c = doc::color_from_value(*plain); !c) return fail(c.error(), end);
    return true;
  }
  bool fail(std::string message, std::size_t end) {
    failure_ = std::move(message) + position_suffix(text_, end);
    return false;
  }
  nlohmann::ordered_json& root_;
  std::string_view text_;
  std::size_t read_ = 0;
  std::vector<Frame> frames_;
  std::string failure_;
};

}  // namespace

std::expected<std::vector<doc::Layer>, std::string> parse_layer_list_json(std::string_view text) {
  if (text.size() > kPayloadTextCap) return std::unexpected(std::string("the layer table is too long"));
  nlohmann::ordered_json parsed;
  LayerListSax sax(parsed, text);
  const CountingIterator first{text.data(), text.data(), sax.read_counter()};
  const CountingIterator last{text.data() + text.size(), text.data(), sax.read_counter()};
  const bool read = nlohmann::ordered_json::sax_parse(first, last, &sax, nlohmann::json::input_format_t::json, true);
  if (!sax.failure().empty()) return std::unexpected(sax.failure());
  if (!sax.error().empty()) return std::unexpected(base::json_error_at_line_column(sax.error(), text));
  if (!read) return std::unexpected(std::string("invalid JSON"));
  if (!parsed.is_array()) return std::unexpected("a layer table must be an array");
  std::vector<doc::Layer> out;
  for (const auto& jl : parsed) {
    auto l = read_layer_record(jl);
    if (!l) return std::unexpected(l.error());
    out.push_back(std::move(*l));
  }
  return out;
}

std::optional<std::vector<std::string>> layer_states_payload_chunks(const std::vector<doc::LayerState>& states) {
  auto text = write_layer_states_payload(states);
  if (!text) return std::nullopt;
  return payload_text_chunks(*text);
}

}  // namespace quodra::io
