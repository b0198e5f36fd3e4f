// Choosing and reading the template, and framing a template that shows nothing.
#include "engine/files/template_new.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "doc/header_vars.h"
#include "engine/files/file_access.h"
#include "engine/files/file_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/space_access.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace {

CommandError new_error(std::string message) { return CommandError::invalid_params("new", std::move(message)); }

// Tries the sources in order: the call's `template`, then `metric`, then QNEWTEMPLATE. An empty
// return means either a blank drawing or a bad argument, so the caller has to look at `error`
// before the path.
std::optional<std::string> chosen_template(const Json& args, std::optional<CommandError>& error) {
  if (args.is_object() && args.contains("template") && !args["template"].is_null()) {
    if (!args["template"].is_string()) {
      error = new_error("`template` must be a file path");
      return std::nullopt;
    }
    std::string t(base::trim_unicode(args["template"].get_ref<const std::string&>()));
    // An empty or "." template asks for a blank drawing outright; it does not fall through to
    // QNEWTEMPLATE.
    if (t.empty() || t == ".") return std::nullopt;
    return t;
  }
  // Presence alone counts: `metric` set to false also passes over the QNEWTEMPLATE default.
  if (args.is_object() && args.contains("metric") && !args["metric"].is_null()) return std::nullopt;
  std::string q = qnew_template();
  if (q.empty()) return std::nullopt;
  return q;
}

}  // namespace

std::optional<HandlerResult> new_from_template(Session& session, const Json& args) {
  std::optional<CommandError> error;
  std::optional<std::string> path = chosen_template(args, error);
  if (error) return std::unexpected(*error);
  if (!path) return std::nullopt;
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->read_drawing) return std::unexpected(new_error(std::string(kNoFileFormats)));
  // A template is a drawing file like any other the user opens, so the same size limit
  // keeps a wrong path from reading gigabytes.
  auto bytes = read_file_unless_assistant(*path, kDrawingFileLimit);
  if (!bytes) return std::unexpected(new_error("template " + *path + ": " + bytes.error().message));
  auto drawing = hooks->read_drawing(*bytes, *path);
  if (!drawing) return std::unexpected(new_error("template " + *path + ": " + drawing.error()));
  // Counted only after the template has been read and parsed, so a bad template uses up no drawing
  // number. At the largest value the counter stays put instead of wrapping to 0.
  if (session.untitled_counter < std::numeric_limits<std::uint32_t>::max()) ++session.untitled_counter;
  std::string title = "Drawing" + std::to_string(session.untitled_counter);
  // Text still being edited is committed before the running command is cancelled and the new
  // document added; if the commit fails, neither of those happens.
  auto committed = commit_edited_text(session);
  if (!committed) return std::unexpected(committed.error());
  if (session.running) cancel_command(session);
  std::size_t index = add_document(session, std::make_shared<doc::Drawing>(std::move(*drawing)), title, std::nullopt);
  DocumentSlot& slot = session.documents[index];
  geom::Extents shown = shown_extents(*slot.drawing, slot.drawing->model);
  // Written as a negated test so that NaN extents, for which every comparison is false, also count
  // as showing nothing. A template with visible content keeps its own view.
  if (!(shown.max.x >= shown.min.x && shown.max.y >= shown.min.y)) {
    const doc::HeaderValue* lo = doc::header_var(slot.drawing->header, "LIMMIN");
    const doc::HeaderValue* hi = doc::header_var(slot.drawing->header, "LIMMAX");
    const geom::Vec3* a = lo ? std::get_if<geom::Vec3>(lo) : nullptr;
    const geom::Vec3* b = hi ? std::get_if<geom::Vec3>(hi) : nullptr;
    // Limits that are absent, not finite or without area are ignored, and the view stays as the
    // template had it.
    if (a && b && std::isfinite(a->x) && std::isfinite(a->y) && std::isfinite(b->x) && std::isfinite(b->y) &&
        a->x < b->x && a->y < b->y) {
      geom::Vec2 centre{a->x + (b->x - a->x) / 2, a->y + (b->y - a->y) / 2};
      // Limits from 0,0 to 420,297 give the centre 210,148.5 and the height 297. The lower bound
      // keeps the height from becoming vanishingly small when the limits are extremely flat.
      store_layout_view(slot, centre, std::fmax(b->y - a->y, 1e-6));
    }
  }
  return Json{{"index", index}, {"title", title}, {"template", *path}};
}

}  // namespace quodra::engine
