// Layer states: named copies of the whole layer table, saved, restored, deleted,
// renamed, listed, and exchanged with other drawings as layer-state files (the same
// JSON the drawing keeps them in).
#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/cmd/layer/layer_edits.h"
#include "engine/cmd/layer/layer_rules.h"
#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"
#include "io/payloads/layer_states.h"
#include "io/payloads/program_xdata.h"

namespace quodra::engine {

namespace {

// Keeps named snapshots of the layer table inside the drawing and moves them to and from files.
// Each handler checks its required arguments, then the open document, and calls drawing_make_mut
// only once it is about to write, so a refused call leaves the drawing as it was. References taken
// from the drawing before that call are not used after it, since the drawing may have been copied.
// Import is split in two: a worker reads and checks the file without a session, and a finishing
// step joins the states to the drawing.
std::expected<std::string_view, CommandError> name_arg(const Json& args, std::string_view id, std::string_view key) {
  auto name = arg_str(args, key);
  if (!name) return std::unexpected(invalid_params(id, fmt::format("`{}` is required", key)));
  return *name;
}

// The length limit is 255 bytes, not characters. The UTF-8 check comes first because the loop
// decodes code points, and next_code_point moves i forward itself.
bool is_valid_state_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || !base::is_valid_utf8(name)) return false;
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = base::next_code_point(name, i);
    if (c < 32 || (c >= 127 && c <= 159) || is_forbidden_layer_name_char(c)) return false;
  }
  return true;
}

// State names are compared exactly, unlike layer names, so "Plan" and "plan" are two states. The
// predicate holds a view and must not outlive the name it was made from.
auto named(std::string_view name) {
  return [name](const doc::LayerState& s) { return s.name == name; };
}

constexpr std::string_view kNoSuchState = "no such layer state";

}  // namespace

HandlerResult layer_state_save_api(Session& session, const Json& args) {
  auto name = name_arg(args, "layerstate.save", "name");
  if (!name) return std::unexpected(name.error());
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Removing the old state first keeps the name single, and the saved state moves to the end of
  // the list.
  std::erase_if(d.layer_states, named(*name));
  d.layer_states.push_back(doc::LayerState{std::string(*name), d.layers});
  return Json(nullptr);
}

HandlerResult layer_state_restore_api(Session& session, const Json& args) {
  auto name = name_arg(args, "layerstate.restore", "name");
  if (!name) return std::unexpected(name.error());
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const auto& states = doc->drawing->layer_states;
  auto it = std::find_if(states.begin(), states.end(), named(*name));
  if (it == states.end()) return std::unexpected(invalid_params("layerstate.restore", std::string(kNoSuchState)));
  // The state is copied because it lives in the drawing that drawing_make_mut may replace, and the
  // loop below overwrites layers while reading from it.
  const doc::LayerState state = *it;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // Only layers found in both places change. If the state holds A and B and the drawing holds B
  // and C, B is restored, C keeps its settings and A is not created again.
  for (const doc::Layer& saved : state.layers)
    if (doc::Layer* l = find_layer(d, saved.name)) *l = saved;
  return Json(nullptr);
}

HandlerResult layer_state_delete_api(Session& session, const Json& args) {
  auto name = name_arg(args, "layerstate.delete", "name");
  if (!name) return std::unexpected(name.error());
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const auto& states = doc->drawing->layer_states;
  // Looked up before the drawing is made writable, so an unknown name causes no copy and no
  // change.
  if (std::none_of(states.begin(), states.end(), named(*name)))
    return std::unexpected(invalid_params("layerstate.delete", std::string(kNoSuchState)));
  std::erase_if(doc::drawing_make_mut(doc->drawing).layer_states, named(*name));
  return Json(nullptr);
}

HandlerResult layer_state_rename_api(Session& session, const Json& args) {
  auto from = name_arg(args, "layerstate.rename", "from");
  if (!from) return std::unexpected(from.error());
  auto to_arg = name_arg(args, "layerstate.rename", "to");
  if (!to_arg) return std::unexpected(to_arg.error());
  // Only the new name is trimmed; the old one must match the stored name exactly.
  const std::string_view to = base::trim_unicode(*to_arg);
  if (!is_valid_state_name(to)) return std::unexpected(invalid_params("layerstate.rename", "invalid name"));
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const auto& states = doc->drawing->layer_states;
  // The check covers every state, including the one being renamed, so renaming a state to its
  // present name is refused as already existing.
  if (std::any_of(states.begin(), states.end(), named(to)))
    return std::unexpected(invalid_params("layerstate.rename", fmt::format("layer state `{}` already exists", to)));
  auto it = std::find_if(states.begin(), states.end(), named(*from));
  if (it == states.end()) return std::unexpected(invalid_params("layerstate.rename", std::string(kNoSuchState)));
  // The position is kept instead of the iterator, which would belong to the old list if
  // drawing_make_mut copies the drawing. The index is valid in either copy.
  const auto index = static_cast<std::size_t>(it - states.begin());
  doc::drawing_make_mut(doc->drawing).layer_states[index].name = std::string(to);
  return Json(nullptr);
}

HandlerResult layer_state_list_api(Session& session, const Json&) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  Json states = Json::array();
  std::string message;
  for (const doc::LayerState& s : doc->drawing->layer_states) {
    states.push_back(layer_state_summary_json(s));
    // The message lists the names with a separator before each but the first, and is replaced by a
    // plain sentence when it stays empty.
    message += (message.empty() ? "" : ", ") + s.name;
  }
  if (message.empty()) message = "No saved layer states.";
  return Json{{"states", std::move(states)}, {"message", message}};
}

// Layer-state files. The path is the user's, taken as given: no expansion, no shell.
HandlerResult layer_state_export_api(Session& session, const Json& args) {
  auto path = name_arg(args, "layerstate.export", "path");
  if (!path) return std::unexpected(path.error());
  // name_arg refuses only a missing key, so an empty path needs its own check.
  if (path->empty()) return std::unexpected(invalid_params("layerstate.export", "`path` is required"));
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // Holds no name or one: none exports every state, one exports only the state with exactly that
  // name. An empty result is an error, and its text depends on which case it was.
  std::vector<std::string> wanted;
  if (auto n = arg_str(args, "name")) wanted.emplace_back(*n);
  std::vector<doc::LayerState> out;
  for (const doc::LayerState& s : doc->drawing->layer_states)
    if (wanted.empty() || s.name == wanted.front()) out.push_back(s);
  if (out.empty())
    return std::unexpected(invalid_params("layerstate.export", wanted.empty() ? "the drawing has no layer states"
                                                                              : std::string(kNoSuchState)));
  const std::string text = *io::write_layer_states_payload(out) + "\n";
  if (auto w = write_file_atomic(std::filesystem::path(std::string(*path)), text); !w)
    return std::unexpected(CommandError::message(fmt::format("Could not write {}: {}", *path, w.error().message)));
  return Json{{"exported", out.size()},
              {"message", fmt::format("{} layer state(s) written to {}.", out.size(), *path)}};
}

namespace {

// Reads, decodes and checks a layer-state file; touches no session, so that it can run
// on a worker thread.
std::expected<std::vector<doc::LayerState>, CommandError> read_layer_state_file(const std::string& shown) {
  const std::filesystem::path path{shown};
  // Every refusal goes through this one form, so the user always sees the path as given together
  // with the reason.
  auto damaged = [&](std::string_view why) {
    return std::unexpected(
        CommandError::message(fmt::format("The layer-state file {} could not be read: {}", shown, why)));
  };
  // The size is checked before the content is read, so that an oversized file is refused without
  // being loaded.
  auto size = file_size_unless_assistant(path);
  if (!size) return damaged(size.error().message);
  if (*size > io::kPayloadTextCap) return damaged("it is larger than a layer-state file can be");
  auto text = read_file_unless_assistant(path);
  if (!text) return damaged(text.error().message);
  auto payload = io::decode_layer_states_payload(*text);
  if (!payload) return damaged(payload.error());
  if (payload->version != 1) return damaged(fmt::format("version {} is not one this program reads", payload->version));
  // A single bad name refuses the whole file, so a partly checked set of states never reaches the
  // drawing.
  for (const doc::LayerState& s : payload->states) {
    if (!base::is_valid_utf8(s.name)) return damaged("a state name is not valid text");
    for (const doc::Layer& l : s.layers)
      if (!is_valid_layer_name(l.name)) return damaged(fmt::format("a state holds the invalid layer name \"{}\"",
                                                                   base::utf8_lossy(base::first_chars(l.name, 64))));
  }
  if (payload->states.empty()) return damaged("it holds no layer states");
  return std::move(payload->states);
}

// The states of a file, ready to join a drawing: an imported state replaces the
// drawing's state of its name, and a later state of the file one of the same name before
// it. Made on the worker with everything that grows with the file, so that joining them
// is one pass over the drawing's states and a move of the file's.
struct ImportedStates {
  // The keys of last_of_name are views into the names held here, so this vector must not be
  // changed or reallocated while they are being looked up.
  std::vector<doc::LayerState> states;
  std::vector<bool> kept;  // the last state of each name
  std::unordered_map<std::string_view, std::size_t> last_of_name;
  Json names = Json::array();

  // Later entries overwrite earlier ones: for names A, B, A the map holds A at 2 and B at 1, so
  // kept is false, true, true and the states join as B, A. The names list still has all three in
  // file order.
  explicit ImportedStates(std::vector<doc::LayerState> read) : states(std::move(read)), kept(states.size(), false) {
    last_of_name.reserve(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
      names.push_back(states[i].name);
      last_of_name.insert_or_assign(std::string_view(states[i].name), i);
    }
    for (const auto& [name, i] : last_of_name) kept[i] = true;
  }
};

// The drawing's other states keep their order and the imported ones follow in file order.
HandlerResult add_imported_layer_states(Session& session, ImportedStates& in) {
  DocumentSlot* doc = open_document(session);
  if (!doc) return std::unexpected(CommandError::no_active_document());
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // This look-up must come before the moves below. Moving a state takes its name away, and the
  // map's keys point into those names.
  std::erase_if(d.layer_states, [&](const doc::LayerState& s) { return in.last_of_name.contains(s.name); });
  d.layer_states.reserve(d.layer_states.size() + in.last_of_name.size());
  for (std::size_t i = 0; i < in.states.size(); ++i)
    if (in.kept[i]) d.layer_states.push_back(std::move(in.states[i]));
  // Read before the next line moves the names into the result.
  const std::size_t count = in.names.size();
  return Json{{"imported", std::move(in.names)}, {"message", fmt::format("{} layer state(s) imported.", count)}};
}

}  // namespace

// A file near its size limit holds a couple of million states and takes seconds to read:
// with a window that reading goes on on a worker thread, and the states join the drawing
// in the frame in which it ends.
HandlerResult layer_state_import_api(Session& session, const Json& args) {
  auto path_arg = name_arg(args, "layerstate.import", "path");
  if (!path_arg) return std::unexpected(path_arg.error());
  // Checked before any work starts, and again in add_imported_layer_states, because the document
  // may have been closed while the file was being read.
  if (!open_document(session)) return std::unexpected(CommandError::no_active_document());
  // The worker needs a path of its own, since the argument is only a view and may be gone by the
  // time it runs.
  std::string shown(*path_arg);
  // A path ending in a separator has no file name, so the title falls back to the whole path.
  const std::string file = base::utf8_lossy(std::filesystem::path(shown).filename().string());
  // Braced initialisers are evaluated in order, so the title reads shown before the lambda below
  // moves it away. Swapping these would leave the title without a path.
  return run_in_background(
      session, BackgroundWork{fmt::format("Importing layer states from {}", file.empty() ? base::utf8_lossy(shown) : file),
                              "The layer-state import was stopped; nothing was imported.",
                              [shown = std::move(shown)]() -> BackgroundFinish {
                                auto read = read_layer_state_file(shown);
                                // The worker has no session to report to, so the error is carried
                                // into the finishing step and returned from there.
                                if (!read) return [error = read.error()](Session&) { return HandlerResult(std::unexpected(error)); };
                                // Held through a shared pointer so that the states stay at one
                                // address: copying the object would leave the copied map's views
                                // pointing into the original's names.
                                auto in = std::make_shared<ImportedStates>(std::move(*read));
                                return [in](Session& s) { return add_imported_layer_states(s, *in); };
                              }});
}

}  // namespace quodra::engine
