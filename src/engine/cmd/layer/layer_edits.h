// The structured handlers of the layer family: layer records, deletion and merging with
// their objects, listings, the layer tools and layer states.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/drawing.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult layer_new_api(Session& session, const Json& args);
HandlerResult layer_set_api(Session& session, const Json& args);
HandlerResult single_layer_delete_api(Session& session, const Json& args);
HandlerResult layer_delete_api(Session& session, const Json& args);  // laydel
HandlerResult layer_merge_api(Session& session, const Json& args);   // laymrg
HandlerResult layer_list_api(Session& session, const Json& args);    // layer

/// The ASCII-lower-cased layer names that objects carry, in every space and block
/// (the first 5,000,000 objects).
std::unordered_set<std::string> used_layer_names(const doc::Drawing& d);
/// layer "A" / layers "A", "B"
std::string quoted_layer_list_text(const std::vector<std::string>& names);
/// "1 object", "12 objects"
std::string object_count_text(std::uint64_t n);

// Layer tools.
HandlerResult layer_current_api(Session& session, const Json& args);
HandlerResult laymcur_api(Session& session, const Json& args);
HandlerResult laymch_api(Session& session, const Json& args);
HandlerResult laycur_api(Session& session, const Json& args);
HandlerResult layiso_api(Session& session, const Json& args);
HandlerResult layuniso_api(Session& session, const Json& args);
HandlerResult layfrz_api(Session& session, const Json& args);
HandlerResult layoff_api(Session& session, const Json& args);
HandlerResult laylck_api(Session& session, const Json& args);
HandlerResult layulk_api(Session& session, const Json& args);
HandlerResult layon_api(Session& session, const Json& args);
HandlerResult laythw_api(Session& session, const Json& args);
HandlerResult layerp_api(Session& session, const Json& args);

// Layer states.
HandlerResult layer_state_save_api(Session& session, const Json& args);
HandlerResult layer_state_restore_api(Session& session, const Json& args);
HandlerResult layer_state_delete_api(Session& session, const Json& args);
HandlerResult layer_state_rename_api(Session& session, const Json& args);
HandlerResult layer_state_list_api(Session& session, const Json& args);
HandlerResult layer_state_export_api(Session& session, const Json& args);
HandlerResult layer_state_import_api(Session& session, const Json& args);

}  // namespace quodra::engine
