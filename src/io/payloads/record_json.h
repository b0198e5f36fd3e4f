// Strict reading of the program's own JSON records: one value, no repeated key, records
// given as objects or as arrays of their values in declared order, typed field readers
// that never convert between JSON types. Include only in .cpp files (nlohmann JSON).
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "doc/properties.h"

namespace quodra::io::pj {

using Json = nlohmann::ordered_json;
using Status = std::expected<void, std::string>;

/// Propagates the error of an expression returning an expected value.
#define QUODRA_PJ_TRY(expr)                                      \
  do {                                                           \
    if (auto pj_r_ = (expr); !pj_r_) return std::unexpected(std::move(pj_r_.error())); \
  } while (0)

/// Parses exactly one JSON value followed only by white space, at most `cap` bytes,
/// nesting at most `max_depth` levels; a key repeated within one object fails the whole text.
std::expected<Json, std::string> parse_strict(std::string_view text, std::size_t cap, int max_depth = base::kJsonMaxDepth);

/// The fields of one record by declared index: from an object (unknown keys skipped) or
/// from an array of values in declared order (no more values than fields).
class Record {
 public:
  static std::expected<Record, std::string> open(const Json& v, std::initializer_list<std::string_view> keys,
                                                 std::string_view what);
  /// The value of field i, or null when absent.
  const Json* at(std::size_t i) const { return i < vals_.size() ? vals_[i] : nullptr; }
  /// The value of field i when present and not JSON null.
  const Json* given(std::size_t i) const {
    const Json* v = at(i);
    return v && !v->is_null() ? v : nullptr;
  }
  /// An error unless field i is present.
  std::expected<const Json*, std::string> need(std::size_t i) const;
  bool from_array() const { return array_; }

 private:
  std::vector<const Json*> vals_;
  std::vector<std::string_view> keys_;
  std::string what_;
  bool array_ = false;
};

// Field readers: each leaves `out` alone when the value is absent (null pointer).
Status read_uint(const Json* v, std::uint64_t max, std::uint64_t& out, std::string_view key);
template <class T>
Status read_uint_as(const Json* v, T& out, std::string_view key) {
  std::uint64_t x = out;
  auto r = read_uint(v, std::numeric_limits<T>::max(), x, key);
  if (r) out = T(x);
  return r;
}
Status read_int64(const Json* v, std::int64_t& out, std::string_view key);
Status read_real(const Json* v, double& out, std::string_view key);
Status read_bool(const Json* v, bool& out, std::string_view key);
Status read_text(const Json* v, std::string& out, std::string_view key);
Status read_text_list(const Json* v, std::vector<std::string>& out, std::string_view key);
Status read_real_list(const Json* v, std::vector<double>& out, std::string_view key);
/// An array whose elements each go through `f`.
template <class F>
Status read_each(const Json* v, std::string_view key, F&& f) {
  if (!v) return {};
  if (!v->is_array()) return std::unexpected(std::string("\"") + std::string(key) + "\" must be an array");
  for (const Json& e : *v) QUODRA_PJ_TRY(f(e));
  return {};
}

/// The index of an enumerated name given as a string or as {"name": null}; the error
/// lists the names.
std::expected<std::size_t, std::string> read_enum(const Json& v, std::initializer_list<std::string_view> names,
                                                  std::string_view key);

/// The colour form: {"kind":…,"value":…} or [kind, value].
std::expected<doc::Color, std::string> read_color_json(const Json& v);
/// null for none, else the colour form.
std::expected<std::optional<doc::Color>, std::string> read_optional_color_json(const Json& v);
/// "byLayer", "byBlock", "default", {"byLayer":null} … or {"mm100": w}.
std::expected<doc::Lineweight, std::string> read_lineweight_json(const Json& v);
/// "#rrggbb" (padded, extra leading '#') or [r, g, b]; null for none.
std::expected<std::optional<doc::Rgb>, std::string> read_plot_style_color(const Json& v);

/// Adds the member `key` to an object being built: the texts as an array of strings.
void write_text_list(Json& object, std::string_view key, const std::vector<std::string>& texts);

Json color_to_json(const doc::Color& c);
Json write_lineweight_json(const doc::Lineweight& lw);
/// "#rrggbb" in lower case, or null.
Json write_plot_style_color(const std::optional<doc::Rgb>& rgb);

/// Compact text of a value; reals in the shortest form that reads back (a whole one
/// without ".0"), those that are not finite as null; invalid UTF-8 in a
/// string is replaced rather than thrown. A real held directly by a member named in
/// `fraction_keys` keeps its ".0", so it reads as a real wherever it is read.
std::string compact(const Json& v, std::span<const std::string_view> fraction_keys = {});

/// Pieces of stored payload text for 1000 groups: an escaped backslash becomes \u005c
/// (so no piece holds two backslashes in a row), then at most 250 bytes a piece, never
/// splitting a character; joining the pieces reads back to the same JSON.
std::vector<std::string> xdata_payload_pieces(std::string_view json_text);

}  // namespace quodra::io::pj
