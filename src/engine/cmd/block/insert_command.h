// INSERT at the command line: a block name or a drawing file, the insertion point, the
// scale factors, the rotation, an optional base point and the attribute values.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::doc {
struct Entity;
}

namespace quodra::engine {

/// One attribute asked at insertion: the prompt is the definition's, else its tag.
struct PendingAttribute {
  std::string tag;
  std::string prompt;
  std::string default_value;
  bool verify = false;
};
/// The value to ask for of one entity of a block definition: none unless it is an
/// attribute definition that is neither constant nor preset. A blank prompt asks by the tag.
std::optional<PendingAttribute> pending_attribute(const doc::Entity& entity);

/// A typed file reference: "name=path" (explicit) or a path.
struct FileBlockReference {
  std::string block;
  std::string path;
  bool explicit_name = false;
};

enum class InsertStep : std::uint8_t {
  BlockName,
  ConfirmRedefine,
  InsertionPoint,
  BasePoint,
  UniformScale,
  AxisScale,
  RotationOption,
  XScale,
  OppositeCorner,
  YScale,
  ZScale,
  Rotation,
  AttributeValue,
  VerifyAttributes,
  Rows,
  Columns,
  RowSpacing,
  ColumnSpacing,
};

/// The X and Y factors from the insertion point to a corner; refused when the corner
/// is level with the point in either direction.
std::expected<geom::Vec2, CommandError> corner_scale_factors(std::optional<geom::Vec2> point, geom::Vec2 corner);

/// INSERT, or with `array` MINSERT: after the rotation it asks for the rows, columns
/// and their spacings, and places one reference drawn as that array.
class InsertCommand : public InteractiveCommand {
 public:
  explicit InsertCommand(bool array = false) : array_(array) {}
  std::string_view name() const override { return array_ ? "MINSERT" : "INSERT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::Entity> preview_entities(Session& session, geom::Vec2 cursor) override;

  InsertStep step() const { return step_; }
  /// The reference the next pick would place (none before a block is chosen).
  std::vector<doc::Entity> insert_preview(Session& session, geom::Vec2 cursor) const;

 private:
  StepResult block_name_step(Session& session, const CommandInput& in);
  StepResult choose_insert_block(Session& session, const std::string& name);
  StepResult from_file(Session& session, const FileBlockReference& ref);
  StepResult factor_step(Session& session, const CommandInput& in);
  StepResult advance(Session& session);
  StepResult after_corner(Session& session, geom::Vec2 corner);

  std::optional<geom::Vec2> point_;
  std::optional<geom::Vec2> base_point_;
  std::optional<double> x_factor_;
  std::optional<geom::Vec2> scale_;
  std::optional<double> z_factor_;
  std::array<std::optional<double>, 3> presets_;
  std::optional<geom::Vec2> option_point_;
  std::optional<double> rotation_;
  InsertStep step_ = InsertStep::BlockName;
  unsigned axis_ = 0;
  std::vector<PendingAttribute> attributes_;
  std::vector<std::size_t> verify_;
  std::optional<std::string> block_;
  std::optional<FileBlockReference> pending_file_;
  std::size_t attribute_index_ = 0;
  std::map<std::string, std::string> values_;
  bool xyz_ = false;
  bool dialog_ = false;
  bool explode_ = false;
  bool uniform_ = false;
  bool array_ = false;
  std::optional<std::uint32_t> rows_, columns_;
  std::optional<double> row_spacing_, column_spacing_;
};

std::expected<CommandPtr, CommandError> new_minsert_command(Session& session);

}  // namespace quodra::engine
