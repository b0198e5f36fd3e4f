// The session's drafting settings: object snap, ortho, polar, grid, snap, pick box,
// selection and grip options. Angles are radians.
#pragma once

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "geom/types.h"

namespace quodra::engine {

/// The isometric drafting plane.
enum class IsoPlane : std::uint8_t { Left = 0, Top = 1, Right = 2 };
/// The plane as 0, 1 or 2, whatever value a cast left in it.
constexpr std::uint8_t iso_plane_index(IsoPlane plane) { return static_cast<std::uint8_t>(plane) % 3; }

/// Field names are the settings' JSON keys; the defaults are those of a new session.
struct Settings {
  std::uint32_t osmode = 4133;  // object snap bits; 0x4000 suppresses running snaps
  bool orthomode = false;
  bool polarmode = true;
  bool tempoverrides = true;
  double polarang = std::numbers::pi / 2;
  bool gridmode = true;
  bool snapmode = false;
  geom::Vec2 snapunit{0.5, 0.5};
  double snapang = 0.0;
  bool osnaphatch = false;
  geom::Vec2 gridunit{0.5, 0.5};
  std::uint32_t gridmajor = 5;
  std::uint32_t zoomfactor = 60;
  bool measureinit = true;
  bool viewLayerSnapshot = true;
  bool dynmode = true;
  std::uint32_t dyndigrip = 31;
  std::uint8_t dyndivis = 1;
  bool dynpiCartesian = false;
  bool dynpiAbsolute = false;
  bool dynprompt = true;
  bool lwdisplay = false;
  bool transparencyDisplay = true;
  std::uint8_t plotTransparencyOverride = 1;
  std::uint8_t plotoffset = 0;
  bool selectionCycling = false;
  std::uint8_t selectionCyclingDisplay = 2;
  std::uint32_t selectsimilarmode = 130;
  bool otrack = true;
  std::uint32_t autosnap = 39;
  std::uint8_t trackpath = 0;
  double pickbox = 3;
  double aperture = 10;
  bool pickfirst = true;
  bool acadlspasdoc = false;
  bool cmdecho = true;
  bool filedia = true;
  bool pickadd = true;
  bool pickdrag = true;
  std::uint8_t pickstyle = 1;
  double gripsize = 5;
  double cursorsize = 5;
  std::uint64_t maxarray = 100000;
  std::uint8_t offsetgaptype = 0;
  bool isodraft = false;
  IsoPlane isoplane = IsoPlane::Left;
  bool annoallvisible = true;
  bool annoautoscale = false;
  bool qpmode = false;
  bool highlight = true;
  std::uint8_t selectioneffect = 1;
  std::uint8_t selectionpreview = 3;
  std::uint8_t previeweffect = 2;
  std::uint8_t previewfilter = 3;
  std::uint8_t grips = 1;
  std::uint32_t gripobjlimit = 100;
  bool selectionarea = true;
  std::uint8_t windowareacolor = 150;
  std::uint8_t crossingareacolor = 100;
  std::uint8_t selectionareaopacity = 25;
  std::uint32_t polarFlags = 0;
  bool polarsnap = false;
  double polardist = 0;
  bool trimextendmode = true;
  bool edgemode = false;
  std::uint8_t projmode = 1;
  bool offseterase = false;
  bool blockeditlock = false;
  bool pstylepolicy = true;
  std::string defplstyle = "ByLayer";
  std::string deflplstyle = "Normal";
  bool dblclkedit = true;
  bool mtextfit = true;
  std::uint8_t xfadectl = 50;
  bool auditctl = false;
  bool attreq = true;
  std::vector<double> polaraddang;
  friend bool operator==(const Settings&, const Settings&) = default;
};

inline Settings default_drafting_settings() { return Settings{}; }

/// The override the user holds down (temporary ortho, snap suppression …).
struct TempOverride {
  enum Kind : std::uint32_t { None = 0, Ortho = 1, SnapOff = 2, Tracking = 3, Polar = 4, OneSnap = 5, AllOff = 6 };
  std::uint32_t kind = None;
  std::uint32_t snap_mode = 0;  // used by OneSnap
};

/// Applies a held override to settings (when tempoverrides allows it).
Settings apply_temporary_override(Settings s, const TempOverride& o);

struct Session;
/// The session's settings with snap and grid spacing and the snap angle of the current
/// drawing (unusable header values fall back to 0.5 spacing and angle 0).
Settings drafting_grid_settings(const Session& session);
/// drafting_grid_settings with the held temporary override applied: what the cursor,
/// object snaps, ortho and polar tracking read.
Settings effective_drafting_settings(const Session& session);

}  // namespace quodra::engine
