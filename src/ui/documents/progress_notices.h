// Small notices of work that goes on outside the frame: the drawings being opened on
// their reader threads, the drawing being saved on its writer thread and the call whose
// file is read on a worker thread, each with the seconds it has taken so far.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ui/documents/background_reads.h"

namespace quodra::ui {

struct AppState;

/// "Opening plan.dxf... 2 s", or "Opening plan.dxf and 2 more... 2 s" for several, from
/// the oldest read; empty when nothing is being opened.
std::string opening_overlay_text(const PendingReads& reads, std::chrono::steady_clock::time_point now);
/// "Saving plan.dxf... 3 s" once a save has run 0.3 s; none before (short saves show
/// nothing). Seconds are rounded to the nearest whole number.
std::optional<std::string> saving_indicator_text(const std::string& file_name, double seconds);

/// Each frame: the overlay over the canvas while files are opened, and the saving
/// notice while a save runs; both ask for a repaint after 50 ms so that they count on.
void show_opening_overlay(AppState& app, const PendingReads& reads);
void show_saving_indicator(AppState& app, const std::string& file_name, std::chrono::steady_clock::time_point started);

/// "Importing layer states from a.json... 2 s (Esc to stop)" once a call reading on a
/// worker thread has run 0.3 s; none before.
std::optional<std::string> background_call_notice_text(const std::string& what, double seconds);
/// Each frame while a call reads on a worker thread: its notice, counting on.
void show_background_call_notice(AppState& app);

}  // namespace quodra::ui
