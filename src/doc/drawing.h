// Drawing: the in-memory record of one open drawing (tables, styles, spaces, layouts,
// header, handle counter), its two new-drawing constructors, new entities and layers.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/block_definition.h"
#include "doc/constraint.h"
#include "doc/dim_style.h"
#include "doc/drawing_group.h"
#include "doc/drawing_objects.h"
#include "doc/entity_store.h"
#include "doc/header_value.h"
#include "doc/layer.h"
#include "doc/layout.h"
#include "doc/linetype.h"
#include "doc/mleader_style.h"
#include "doc/mline_style.h"
#include "doc/plot_style_table.h"
#include "doc/reference_edit.h"
#include "doc/table_style.h"
#include "doc/text_style.h"
#include "doc/view_records.h"

namespace quodra::doc {

/// Where an entity goes or is found: model space, or a layout's paper space.
struct Space {
  struct Model {
    friend bool operator==(const Model&, const Model&) = default;
  };
  struct Paper {
    std::string layout;
    friend bool operator==(const Paper&, const Paper&) = default;
  };
  std::variant<Model, Paper> v;
  static Space model() { return {Model{}}; }
  static Space paper(std::string layout) { return {Paper{std::move(layout)}}; }
  bool is_model() const { return std::holds_alternative<Model>(v); }
  friend bool operator==(const Space&, const Space&) = default;
};

/// "Model" or Paper("name") with the name quoted and escaped.
std::string space_debug_text(const Space& s);

/// The error of drawing look-ups and edits.
struct DocError {
  struct NoSuchLayer {
    std::string name;
    friend bool operator==(const NoSuchLayer&, const NoSuchLayer&) = default;
  };
  struct NoSuchBlock {
    std::string name;
    friend bool operator==(const NoSuchBlock&, const NoSuchBlock&) = default;
  };
  struct NoSuchEntity {
    Handle handle;
    friend bool operator==(const NoSuchEntity&, const NoSuchEntity&) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  std::variant<NoSuchLayer, NoSuchBlock, NoSuchEntity, Message> v;

  static DocError no_such_entity(Handle h) { return {NoSuchEntity{h}}; }
  static DocError message_of(std::string text) { return {Message{std::move(text)}}; }
  /// The fixed text of the error.
  std::string message() const;
  friend bool operator==(const DocError&, const DocError&) = default;
};

/// "no such layer `x`", "no such block `x`", "no such entity Handle(256)" (the handle in decimal) or the text.
std::string doc_error_display(const DocError& e);

/// The message of a drawing whose handles are used up.
inline constexpr const char* kHandlesExhausted =
    "this drawing has used up its handles, so no new object can be created";

/// The constraint types automatic constraining applies in a new drawing, by capitalised
/// name, in the order they are offered.
inline constexpr std::array<std::string_view, 9> DEFAULT_AUTO_TYPES = {
    "Coincident", "Collinear", "Parallel", "Perpendicular", "Horizontal", "Vertical", "Tangent", "Concentric", "Equal"};

struct ParametricSettings {
  bool infer = false;
  double distance_tolerance = 0.05;
  double angle_tolerance = 1.0;
  std::vector<std::string> auto_types;
  bool bars_visible = true;
  std::vector<Handle> bar_exceptions;
  bool dims_visible = true;
  std::vector<Handle> dim_exceptions;
  std::uint8_t bar_transparency = 50;
  friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

/// Inference off, tolerances 0.05 and 1°, the nine usual kinds, bars and dimensions
/// shown, bar transparency 50.
ParametricSettings default_parametric_settings();

struct ParametricModel {
  std::vector<Parameter> parameters;
  ParametricSettings settings = default_parametric_settings();
  friend bool operator==(const ParametricModel&, const ParametricModel&) = default;
};

struct LayerState {
  std::string name;
  std::vector<Layer> layers;
  friend bool operator==(const LayerState&, const LayerState&) = default;
};

/// A named page setup, for model space (model true) or for layouts.
struct PageSetup {
  std::string name;
  PlotSettings settings;
  bool model = false;
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

/// What the Block Editor set aside while it shows a block in place of model space.
struct BlockEditorSaved {
  EntityStore model;
  std::vector<DrawingGroup> groups;
  std::vector<std::pair<std::string, EntityStore>> layouts;
};

/// One drawing. Tables, header and layouts are owned values; entity stores, block
/// definitions, the kept file objects and the Block Editor's saved content are shared
/// pieces that a writer makes its own before changing them. Copying a drawing is
/// therefore cheap: its tables plus one reference per chunk, shard and block.
/// Invariant: handle_seed is above every handle in use (it saturates at 2^64 − 1,
/// and no handle is handed out from a saturated seed).
struct Drawing {
  Drawing() = default;
  Drawing(const Drawing&) = default;
  Drawing(Drawing&&) = default;
  Drawing& operator=(const Drawing&) = default;
  Drawing& operator=(Drawing&&) = default;
  /// Releases the fields in declaration order.
  ~Drawing();

  HeaderMap header;
  SharedDrawingObjects objects;
  std::vector<Layer> layers;
  std::vector<Linetype> linetypes;
  std::vector<TextStyle> text_styles;
  std::vector<DimStyle> dim_styles;
  std::vector<MLeaderStyle> mleader_styles;
  std::vector<TableStyle> table_styles;
  std::vector<MLineStyle> mline_styles;
  std::map<std::string, SharedBlock> blocks;  // exact names, byte order
  EntityStore model;
  std::vector<DrawingLayout> layouts;
  std::optional<PlotSettings> model_page_setup;
  std::string model_page_setup_name;
  std::optional<std::string> current_layout;  // none: model space
  std::vector<NamedView> views;
  std::vector<PageSetup> page_setups;
  std::vector<ViewportConfig> vports;
  std::vector<UcsRecord> ucss;
  std::vector<LayerState> layer_states;
  std::vector<DrawingGroup> groups;
  std::vector<PlotStyleTable> plot_style_tables;
  std::vector<std::string> plot_style_names;
  std::vector<Constraint> constraints;
  ParametricModel parametric;
  std::vector<AnnoScale> scales;
  std::set<std::uint64_t> hidden_handles;
  std::vector<std::string> warnings;
  std::optional<ReferenceEdit> reference_edit;
  std::map<std::string, std::uint64_t> left_out_counts;
  std::shared_ptr<const BlockEditorSaved> block_editor_saved;  // null: none
  std::uint64_t handle_seed = 256;
  std::uint64_t spare_counter = 0;
  /// The handles the latest load of external references gave their content: from the
  /// seed it found up to the seed it left. That content is never saved, so a save that
  /// finds the seed where the load left it saves the seed the load found, and a drawing
  /// reopened (its references loaded again) saves the same file.
  struct HandleSpan {
    std::uint64_t first = 0, end = 0;
  };
  std::optional<HandleSpan> xref_content_handles;
  /// Read from a file this program saved: the seed that file records (first) and the
  /// seed the read left (end), raised above the records an earlier save took from its
  /// counter and that the drawing keeps as entities. A save that finds the seed at `end`
  /// starts from `first`, as the save that wrote the file did.
  std::optional<HandleSpan> file_handle_seed;
};
using SharedDrawing = std::shared_ptr<const Drawing>;

/// A drawing with the standard (imperial) content and an empty header; its creator
/// installs a header (imperial_header_vars for a new imperial drawing).
Drawing new_drawing();
/// The metric content, the metric header and "ISO-25" as the current dimension style.
Drawing new_metric_drawing();

/// Copy-on-write door of a shared drawing.
Drawing& drawing_make_mut(SharedDrawing& holder);

/// The next free handle, which the seed then passes. Refused once the seed has reached
/// 2^64 − 1: that handle may be in use, and handing it out again would overwrite an
/// object.
std::expected<Handle, DocError> take_handle(Drawing& d);

/// Raises the seed above a handle in use (to h + 1, saturating at 2^64 − 1); file
/// readers call it for every handle they read, and with the file's own seed.
void note_handle_in_use(Drawing& d, Handle h);

/// Stores a new entity with a fresh handle in model space or a layout (matched
/// exactly), creating its layer when missing.
std::expected<Handle, DocError> add_entity(Drawing& d, const Space& space, Common common, EntityKind geometry);

/// True when a layer of that name (ASCII case ignored) had to be created.
bool ensure_layer(Drawing& d, std::string_view name);

/// base + n for the first n from 1 whose name no block has; none when all 1,000,001
/// candidates are taken.
std::optional<std::string> unused_block_name(const Drawing& d, std::string_view base);

/// Appends owned copies of the texts, in order.
void strings_from_strs(std::initializer_list<std::string_view> texts, std::vector<std::string>& out);

}  // namespace quodra::doc
