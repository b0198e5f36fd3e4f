// Named page setups: the name rules, the look-up, the JSON form, and the calls that
// make, rename, delete and list them.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// At most this many named page setups in one drawing.
inline constexpr std::size_t kMaxPageSetups = 4096;

/// The trimmed name when it is a valid new name (none clashing but `except`).
std::expected<std::string, CommandError> validate_page_setup_name(std::string_view command,
                                                                  const std::vector<doc::PageSetup>& setups,
                                                                  std::string_view name,
                                                                  std::optional<std::string_view> except);
/// The trimmed name when no named page setup has it yet and it is a valid name.
std::expected<std::string, CommandError> check_new_page_setup_name(std::string_view command,
                                                                   const std::vector<doc::PageSetup>& setups,
                                                                   std::string_view name);
/// The index of the setup of that (trimmed) name, ASCII case ignored.
std::expected<std::size_t, CommandError> find_named_page_setup(std::string_view command,
                                                               const std::vector<doc::PageSetup>& setups,
                                                               std::string_view name);
/// {name, model, page}.
Json named_page_setup_json(const doc::PageSetup& setup);
/// The setting arguments onto a named setup's page; a model space setup takes its
/// plot area from extents, display, limits or window only, and its plot window from
/// `plotWindow` (four finite numbers).
std::expected<void, CommandError> apply_page_setup_args(std::string_view command, const Json& args, bool model,
                                                        doc::PlotSettings& page);

/// The model space defaults, on metric paper exactly when MEASUREMENT is 1.
doc::PlotSettings default_model_page_setup(const doc::Drawing& drawing);
/// "no page setup `{}`" for `pagesetup.new`, the name trimmed.
CommandError no_page_setup_error(std::string_view name);

HandlerResult pagesetup_new_api(Session& session, const Json& args);
HandlerResult pagesetup_rename_api(Session& session, const Json& args);
HandlerResult pagesetup_delete_api(Session& session, const Json& args);
HandlerResult pagesetup_list_api(Session& session, const Json& args);

}  // namespace quodra::engine
