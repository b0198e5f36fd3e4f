// The interface's readers of records the engine returns as JSON (constraint glyphs and
// degrees of freedom, parameter rows). Objects are read by member name, unknown members skipped;
// arrays by position. A failed read gives one message and no record.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "geom/types.h"

namespace quodra::ui::engine_records {

/// One glyph of the constraint bar ("glyphs" of "constraints.inspect").
struct Glyph {
  std::uint32_t id = 0;
  std::string kind;
  bool dimensional = false;
  std::vector<std::string> handles;
  std::vector<geom::Vec2> anchors;
  std::string name;
  std::string expr;
  std::optional<double> value;
  bool satisfied = false;
};

/// Degrees of freedom of one object.
struct ObjectDof {
  std::string handle;
  std::optional<std::uint64_t> dof;
  std::string status;
};

/// The result of "constraints.dof".
struct Dof {
  std::optional<std::uint64_t> dof;
  std::string status;
  std::vector<ObjectDof> objects;
};

/// One row of the Parameters Manager ("parameters" of the command "parameters").
struct Row {
  std::string name;
  std::string expr;
  std::optional<double> value;
  std::optional<std::string> error;
  std::string kind;
  std::string description;
};

template <class T>
using Read = std::expected<T, std::string>;

Read<geom::Vec2> read_vec2(const nlohmann::json& v);
Read<Glyph> read_glyph(const nlohmann::json& v);
Read<std::vector<Glyph>> read_glyphs(const nlohmann::json& v);
Read<ObjectDof> read_object_dof(const nlohmann::json& v);
Read<Dof> read_dof(const nlohmann::json& v);
Read<Row> read_row(const nlohmann::json& v);
Read<std::vector<Row>> read_rows(const nlohmann::json& v);

}  // namespace quodra::ui::engine_records
