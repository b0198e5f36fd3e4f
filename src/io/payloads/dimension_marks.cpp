// The dimension marks payload.
#include "io/payloads/dimension_marks.h"

#include <cmath>

#include "base/utf8.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

using pj::Json;


// Takes exactly two finite numbers and sets z to 0: [3, 4] gives {3, 4, 0}, while [3, 4, 0] is
// refused for its size. The type and size tests come before the reads, as get<double>() throws on
// a value that is not a number. `key` serves only the error text.
std::expected<doc::Vec3, std::string> read_xy_array(const Json& v, std::string_view key) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return std::unexpected("`" + std::string(key) + "` must be [x, y]");
  const double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected("`" + std::string(key) + "` must be finite");
  return doc::Vec3{x, y, 0};
}

}  // namespace

std::expected<void, std::string> read_dimension_marks(std::string_view text, doc::DimMarks& marks) {
  std::expected<Json, std::string> root = pj::parse_strict(text, kXdataPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  if (!root->is_object()) return std::unexpected("the dimension marks must be an object");
  // Changes go to a copy, so a bad `inspect` after a good `jogLine` still leaves `marks` as it
  // was. Starting from `marks` keeps the marks that the text does not mention.
  doc::DimMarks read = marks;
  if (auto it = root->find("jogLine"); it != root->end()) {
    auto p = read_xy_array(*it, "jogLine");
    if (!p) return std::unexpected(p.error());
    read.jog_line = *p;
  }
  if (auto it = root->find("jogged"); it != root->end()) {
    if (!it->is_object() || !it->contains("center") || !it->contains("jog"))
      return std::unexpected("`jogged` must be {center, jog}");
    auto c = read_xy_array((*it)["center"], "center");
    if (!c) return std::unexpected(c.error());
    auto j = read_xy_array((*it)["jog"], "jog");
    if (!j) return std::unexpected(j.error());
    read.jogged = doc::JoggedRadius{*c, *j};
  }
  if (auto it = root->find("breaks"); it != root->end()) {
    if (!it->is_array()) return std::unexpected("`breaks` must be a list");
    // A list replaces the earlier breaks, so an empty one removes them.
    read.breaks.clear();
    for (const Json& b : *it) {
      // Entries past the cap are dropped without an error, and are not checked either.
      if (read.breaks.size() >= kMaxSavedDimensionBreaks) break;
      // `b` is const, and operator[] on a const object needs a key that exists, hence the
      // contains() tests first.
      if (!b.is_object() || !b.contains("at") || !b.contains("size") || !b["size"].is_number())
        return std::unexpected("a break must be {at, size, auto}");
      auto at = read_xy_array(b["at"], "at");
      if (!at) return std::unexpected(at.error());
      const double size = b["size"].get<double>();
      if (!std::isfinite(size) || size < 0) return std::unexpected("a break's size must be zero or positive");
      // `auto` is optional: absent or not a boolean, it counts as false.
      read.breaks.push_back(doc::DimBreak{*at, size, b.contains("auto") && b["auto"].is_boolean() && b["auto"].get<bool>()});
    }
  }
  if (auto it = root->find("inspect"); it != root->end()) {
    if (!it->is_object()) return std::unexpected("`inspect` must be {shape, label, rate}");
    doc::Inspection insp;
    // The shape by name, or by the code that earlier payloads held.
    if (auto s = it->find("shape"); s != it->end()) {
      // The range is tested before the narrowing, which would turn 256 into 0. A number outside 0
      // to 2 leaves the default shape, while an unknown name gives 0.
      if (s->is_number_unsigned() && s->get<std::uint64_t>() <= 2) insp.shape = std::uint8_t(s->get<std::uint64_t>());
      else if (s->is_string())
        insp.shape = doc::inspection_shape_from_name(s->get_ref<const std::string&>()).value_or(0);
    }
    // A label or rate that is not a string is passed over, not refused.
    if (auto l = it->find("label"); l != it->end() && l->is_string())
      insp.label = std::string(base::first_chars(l->get<std::string>(), 256));
    if (auto r = it->find("rate"); r != it->end() && r->is_string())
      insp.rate = std::string(base::first_chars(r->get<std::string>(), 256));
    // The frame is replaced whole: a key left out takes its default, not the value `marks` had.
    read.inspect = std::move(insp);
  }
  marks = std::move(read);
  return {};
}

}  // namespace quodra::io
