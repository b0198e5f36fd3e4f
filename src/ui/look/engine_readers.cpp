// Record readers over parsed JSON values, with the messages of the other JSON readers.
#include "ui/look/engine_readers.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <span>

#include "engine/forms/reader_messages.h"

namespace quodra::ui::engine_records {
namespace {

using nlohmann::json;
using engine::forms::invalid_length;
using engine::forms::invalid_type;
using engine::forms::invalid_value;
using engine::forms::missing_field;
using Status = std::expected<void, std::string>;

// One member of a record: its name, whether it must be present, and how its value is
// stored into the record being read.
struct Field {
  std::string_view name;
  bool required;
  // Refers to the slot it fills, so a Field must not outlive the record it was made for.
  std::function<Status(const json&)> read;
};

// Builds the second half of a length message, such as "struct Vec2 with 2 elements".
std::string fmt_elements(std::string_view expected, std::size_t n) {
  return std::string(expected) + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

// Fills a record through its fields and stops at the first error. Slots written before the error
// keep their new values; the callers then drop the whole record in finish. The order of the fields
// matters: it gives the positions in the array form and decides which missing field is named
// first.
Status read_record(const json& v, std::string_view expected, std::span<const Field> fields) {
  std::vector<bool> seen(fields.size(), false);
  if (v.is_object()) {
    for (const auto& [key, value] : v.items()) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name != key) continue;
        if (auto r = fields[i].read(value); !r) return r;
        seen[i] = true;
        break;
      }
    }
  } else if (v.is_array()) {
    // Tested before any element is read, so an array that is too long gives the length message
    // even when its elements have wrong types too.
    if (v.size() > fields.size()) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (auto r = fields[i].read(v[i]); !r) return r;
      seen[i] = true;
    }
    // An array may stop early as long as the fields left over are optional; they keep their
    // defaults. For a Vec2, [1] fails here because y is required.
    for (std::size_t i = v.size(); i < fields.size(); ++i)
      if (fields[i].required) return std::unexpected(invalid_length(v.size(), fmt_elements(expected, fields.size())));
    return {};
  } else {
    return std::unexpected(invalid_type(v, expected));
  }
  // Runs after the members present have been read, so a bad value is reported ahead of a missing
  // field. For a Vec2, {"z": 1} lacks both members and the message names x.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].required && !seen[i]) return std::unexpected(missing_field(fields[i].name));
  return {};
}

Status to(const json& v, std::string& out) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  out = v.get<std::string>();
  return {};
}
Status to(const json& v, bool& out) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  out = v.get<bool>();
  return {};
}
Status to(const json& v, double& out) {
  // Whole numbers pass as well: 2 is read as 2.0.
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  out = v.get<double>();
  return {};
}
template <class U>
  requires std::is_unsigned_v<U>
Status to(const json& v, U& out) {
  // The 64-bit fields are counts (degrees of freedom), named as the other readers name counts.
  constexpr std::string_view name = sizeof(U) == 4 ? "u32" : "usize";
  // The JSON parser stores integers without a minus sign as unsigned. For a 32-bit field,
  // 4294967296 therefore enters here and fails the range test, -1 is caught by the next test, and
  // 2.0 passes both and ends as a type error.
  if (v.is_number_unsigned()) {
    const std::uint64_t n = v.get<std::uint64_t>();
    if (n > std::numeric_limits<U>::max()) return std::unexpected(invalid_value(v, name));
    out = static_cast<U>(n);
    return {};
  }
  if (v.is_number_integer()) return std::unexpected(invalid_value(v, name));  // negative
  return std::unexpected(invalid_type(v, name));
}
// Goes through the public reader, so a point inside a list accepts the same forms and gives the
// same messages as one read alone.
Status to(const json& v, geom::Vec2& out) {
  auto r = read_vec2(v);
  if (!r) return std::unexpected(r.error());
  out = *r;
  return {};
}
template <class T>
Status to(const json& v, std::optional<T>& out) {
  // A null clears the slot, so in a fresh record a null member and an absent one end the same.
  if (v.is_null()) {
    out.reset();
    return {};
  }
  // Read into a temporary first, so a failed read leaves the slot as it was.
  T value{};
  if (auto r = to(v, value); !r) return r;
  out = std::move(value);
  return {};
}
// Reads an array element by element with the given reader. The first element that fails ends the
// read with its own message, which does not tell the element's position.
template <class T, class Reader>
Status list(const json& v, std::vector<T>& out, Reader reader) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  out.clear();
  for (const json& e : v) {
    auto r = reader(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return {};
}
template <class T>
Status to(const json& v, std::vector<T>& out) {
  return list(v, out, [](const json& e) -> Read<T> {
    T value{};
    if (auto r = to(e, value); !r) return std::unexpected(r.error());
    return value;
  });
}

// The slot's type picks the overload of to. Those overloads must be declared above this template:
// the slots' types belong to other namespaces, so a later overload in this one would not be found.
template <class T>
Field field(std::string_view name, T& slot, bool required = false) {
  return Field{name, required, [&slot](const json& v) { return to(v, slot); }};
}

// The record once its read has run (callers pass the status first: it must be computed
// before the record is moved out).
template <class T>
Read<T> finish(const Status& s, T& value) {
  if (!s) return std::unexpected(s.error());
  return std::move(value);
}

template <class T>
Read<std::vector<T>> read_list(const json& v, Read<T> (*reader)(const json&)) {
  std::vector<T> out;
  const Status status = list(v, out, reader);
  return finish(status, out);
}

}  // namespace

Read<geom::Vec2> read_vec2(const json& v) {
  geom::Vec2 p;
  // The order serves the array form: [1, 2] gives x = 1 and y = 2.
  const Field fields[] = {field("x", p.x, true), field("y", p.y, true)};
  const Status status = read_record(v, "struct Vec2", fields);
  return finish(status, p);
}

Read<Glyph> read_glyph(const json& v) {
  Glyph g;
  // No field is required, so an empty object gives a default glyph. Moving a field in this list
  // changes what the array form means.
  const Field fields[] = {field("id", g.id),         field("kind", g.kind),       field("dimensional", g.dimensional),
                          field("handles", g.handles), field("anchors", g.anchors), field("name", g.name),
                          field("expr", g.expr),     field("value", g.value),     field("satisfied", g.satisfied)};
  const Status status = read_record(v, "struct Glyph", fields);
  return finish(status, g);
}

Read<std::vector<Glyph>> read_glyphs(const json& v) { return read_list(v, read_glyph); }

Read<ObjectDof> read_object_dof(const json& v) {
  ObjectDof o;
  const Field fields[] = {field("handle", o.handle), field("dof", o.dof), field("status", o.status)};
  const Status status = read_record(v, "struct ObjectDof", fields);
  return finish(status, o);
}

Read<Dof> read_dof(const json& v) {
  Dof d;
  // The objects field is written out because its elements are records with a reader of their own,
  // for which there is no overload of to.
  const Field fields[] = {field("dof", d.dof), field("status", d.status),
                          Field{"objects", false, [&d](const json& e) { return list(e, d.objects, read_object_dof); }}};
  const Status status = read_record(v, "struct Dof", fields);
  return finish(status, d);
}

Read<Row> read_row(const json& v) {
  Row r;
  // In the array form ["h", "w*2", 4.0, "bad"] fills name, expr, value and error, and leaves kind
  // and description empty.
  const Field fields[] = {field("name", r.name),   field("expr", r.expr), field("value", r.value),
                          field("error", r.error), field("kind", r.kind), field("description", r.description)};
  const Status status = read_record(v, "struct Row", fields);
  return finish(status, r);
}

Read<std::vector<Row>> read_rows(const json& v) { return read_list(v, read_row); }

}  // namespace quodra::ui::engine_records
