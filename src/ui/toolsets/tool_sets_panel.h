// The tool sets panel of the tool-sets workspace: expanded, a header with the tool set
// tabs and a collapse button above the scrolling categories of tool buttons, each
// category with a header that opens or closes it and a gear popup that shows and hides
// its tools; collapsed, a narrow strip along the window's left edge that expands it
// again. Everything it keeps lives in the interface settings.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "dock/screen_rect.h"

namespace quodra::ui {

struct AppState;
struct UiState;
struct Tool;
struct ToolSetReports;

/// The docked panel's body in `region` (screen points): puts the only tool set tab in
/// `ui.toolset_tab` when it holds another, draws the panel, then applies what the user
/// did to the settings and starts a clicked tool's command (dropping a half-typed line).
void tool_sets_host(AppState& app, UiState& ui, const dock::ScreenRect& region);

/// The categories, in the current window; fills `reports` with what the user did in this
/// frame and changes nothing else.
void tool_sets_body(AppState& app, std::span<const std::string> collapsed, std::span<const std::string> hidden,
                    ToolSetReports& reports);

/// A category's gear popup: one check box per tool, ticked while it is not hidden, and
/// "Show All".
void tool_visibility_popup(AppState& app, std::span<const Tool* const> tools, std::span<const std::string> hidden,
                           ToolSetReports& reports);

/// Whether the collapsed strip shows: in the tool-sets workspace, with the tool sets
/// hidden and a drawing open.
bool toolsets_strip_wanted(const AppState& app);

/// The collapsed strip along the left of the work area (left, top, width, height), which
/// it narrows by the strip's width while the strip shows.
void show_toolsets_strip(AppState& app, float& left, float top, float& width, float height);

/// The strip's width in points.
inline constexpr float kToolsetsStripWidth = 22;

}  // namespace quodra::ui
