// The interface's font stack: the system interface font first, then fallback faces for
// Chinese, Japanese, Arabic and Korean text from installed files and from the built-in
// fallback fonts, then a face for the interface's symbols, then the toolkit's own face;
// handed to the toolkit's font atlas.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_catalog.h"
#include "text/system_font_files.h"
#include "ui/look/font_faces.h"

struct ImFont;
struct ImFontAtlas;

namespace quodra::ui {

/// The toolkit's own face, last in the proportional family and first in the monospace one.
inline constexpr std::string_view kToolkitFaceName = "ProggyClean";
/// Pixel sizes of the two families.
inline constexpr float kProportionalFontSize = 12.5f;
inline constexpr float kMonospaceFontSize = 12.0f;

/// The installed and built-in fonts the stack is made from.
struct FontSources {
  std::vector<std::string> interface_fonts;  // "system-ui" candidates, in order
  std::optional<std::string> vietnamese;     // the candidate that covers Vietnamese
  std::optional<text::SystemFontFile> japanese, chinese, arabic;
  std::optional<text::SystemFontFile> symbols;  // has the symbols the others may lack
  std::vector<text::EmbeddedFont> embedded;  // built-in faces with data
  std::optional<text::FontFace> korean;
  bool hangul_covered = false;  // the CJK fallbacks already draw Korean
};
/// The start-up values of this machine.
FontSources installed_font_sources();

struct FontStack {
  std::vector<FontEntry> entries;         // every font but the toolkit's own
  std::vector<std::string> proportional;  // entry names, a glyph from the first that has it
  std::vector<std::string> monospace;
};

/// The stack for an interface language. Files that cannot be read within the cap, or
/// hold no font, are left out without a message.
FontStack build_font_stack(std::string_view code, const FontSources& sources);

/// Replaces the atlas's fonts by the stack (font 0 proportional, font 1 monospace, with
/// the program's own diameter sign) and builds it; the font bytes stay referenced until
/// the next call for the same atlas. Must run outside a frame. False when the toolkit
/// could not build the atlas; it then holds its own face only. The glyphs are rasterised
/// at `raster_scale` device pixels a point while the fonts keep their sizes in points.
bool install_font_stack(ImFontAtlas& atlas, const FontStack& stack, std::string_view code,
                        float raster_scale = 1.0f);

/// `build_font_stack` with `installed_font_sources` into the current context's atlas.
bool load_ui_fonts(std::string_view code, float raster_scale = 1.0f);
/// Calls `load_ui_fonts` when the code or the raster scale differs from what this thread
/// loaded last; true when it did, and the renderer must then upload the font texture again.
/// The atlas `prebuild_ui_fonts` made for the same code and scale takes the place of a load.
bool ensure_ui_fonts(std::string_view code, float raster_scale = 1.0f);

/// Starts building the atlas for `code` at `raster_scale` on a thread of its own (the
/// system's font lookup, reading the files, rasterising), so that it runs beside the
/// window's creation. Nothing is built when no thread can be started; a later call
/// replaces an atlas not yet taken.
void prebuild_ui_fonts(std::string code, float raster_scale);
/// Waits until the prebuilt atlas is done. The toolkit counts allocations in the current
/// context, so the build must be over before the program creates its context.
void wait_for_prebuilt_ui_fonts();

/// The monospace font of the current context, or null before fonts are loaded.
ImFont* ui_monospace_font();

/// Whether Vietnamese letters can be drawn: a Vietnamese-capable interface font exists
/// and the language is "vi" or the primary interface font is that file.
bool vietnamese_ui_font_ready(std::string_view code);

}  // namespace quodra::ui
