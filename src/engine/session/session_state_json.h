// The short description of the session that every reply of the control channel
// carries: the open drawings, the prompt, the running command, the selection and the
// drafting settings in effect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::engine {

struct Session;
struct Settings;
enum class IsoPlane : std::uint8_t;

/// {"documents", "prompt", "running", "selection", "settings"}; reads the session only
/// (the prompt line is asked of the session, which is why it is not const).
nlohmann::json session_state_json(Session& session);
/// The compact text of such a state, as the control channel sends it: every object in
/// byte order of its keys, except each open document's, whose members come as
/// open_documents_json lists them. A value of another shape is written as it is.
std::string session_state_wire_text(const nlohmann::json& state);
/// Appends one object per open document, in the session's order: index, title, path
/// (null when none), dirty, entities (model and paper space), active, revision and
/// blockEditor; returns the list.
nlohmann::json open_documents_json(const Session& session, nlohmann::json list);
/// The settings record as a JSON value, all 77 members under the fields' names: the
/// snap and grid spacing as {"x", "y"}, the isometric plane by its name, reals that are
/// not finite as null.
nlohmann::json serialize_settings(const Settings& settings);
/// "left", "top" or "right" for the isometric planes 0, 1 and 2.
std::string_view isoplane_to_json(IsoPlane plane);

}  // namespace quodra::engine
