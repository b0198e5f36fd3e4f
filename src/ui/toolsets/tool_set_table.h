// The tool sets: the categories of drawing tools with their large and small buttons, and
// what the panel does with what the user did in a frame (a category opened or closed, a
// tool hidden or shown again, a command to start), kept in the interface settings'
// lists of collapsed categories and hidden tools.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quodra::ui {

/// One tool: the command it starts (also its key in the hidden list), its icon and its
/// hover text, which is also its label in the visibility popup.
struct Tool {
  std::string_view id;
  std::uint16_t icon = 0;
  std::string_view tip;
};

struct ToolSet {
  std::string_view name;
  std::span<const Tool> large;
  std::span<const Tool> small;
};

/// The categories in the order they are shown.
extern const std::array<ToolSet, 9> TOOL_SETS;

/// The tool set tabs; the panel always shows the first.
inline constexpr std::array<std::string_view, 1> TOOL_SET_TABS = {"Drafting"};

/// At most this many small tools share a row.
inline constexpr std::size_t kSmallToolsPerRow = 8;

/// A tool can be clicked when the command catalog or the interface command table knows
/// its id.
bool tool_enabled(std::string_view id);

bool names_hold(std::span<const std::string> names, std::string_view name);

/// The small tools that are not hidden, in table order, in rows of at most
/// kSmallToolsPerRow.
std::vector<std::vector<const Tool*>> small_tool_rows(const ToolSet& set, std::span<const std::string> hidden);

/// What the user did in the tool sets in one frame; each empty unless it happened.
struct ToolSetReports {
  std::optional<std::string> toggled_group;                  ///< a category header clicked
  std::optional<std::pair<std::string, bool>> tool_visibility;  ///< a tool to show (true) or hide
  std::vector<std::string> tools_to_show;                    ///< "Show All" of a category
  std::optional<std::string> command;                        ///< a tool clicked: its command id
};

/// Applies the visibility reports to `hidden` and the header click to `collapsed`, names
/// compared exactly: a hidden tool is listed once, a shown one not at all (also when a
/// settings file listed it twice), and a clicked header flips its category. Gives the
/// command to start.
std::optional<std::string> apply_tool_set_reports(ToolSetReports reports, std::vector<std::string>& collapsed,
                                                  std::vector<std::string>& hidden);

}  // namespace quodra::ui
