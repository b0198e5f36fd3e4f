// The desktop program's side of the self-update: its descriptor and the helper start.
#include "update_helper.h"

#include <cstdio>

#include <fmt/format.h>

#include "ui/look/startup_resources.h"
#include "update/self_update.h"

namespace quodra::app {

const update::AppDescriptor& desktop_update_app() {
  static const update::AppDescriptor app = [] {
    const ui::UpdateDescriptor& d = ui::update_descriptor();
    update::AppDescriptor a;
    a.id = d.program_id;
    a.name = d.display_name;
    a.description = d.description;
    a.repository = d.repository;
    a.other_exe_names = d.extra_assets;
    a.publisher = d.publisher;
    a.update_keys = d.trusted_keys;
    return a;
  }();
  return app;
}

std::optional<int> finish_update_if_asked(std::span<const std::string> args) {
  if (args.empty() || args.front() != update::kHelperFlag) return std::nullopt;
  const update::HelperOutcome outcome = update::run_update_helper(desktop_update_app(), args);
  if (std::holds_alternative<update::NotHelperStart>(outcome)) return std::nullopt;
  if (const auto* failed = std::get_if<update::HelperFailed>(&outcome)) {
    std::fputs(fmt::format("{} update helper failed: {}\n", desktop_update_app().name, failed->message).c_str(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace quodra::app
