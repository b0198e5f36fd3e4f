// A hidden window with a GL 3.3 core context, for the tests and benchmarks that draw with
// the program's renderers off screen (under a virtual display).
#pragma once

namespace quodra::ui {

class HiddenGlWindow {
 public:
  /// Opens the window and makes its context current; `ok()` tells whether it could.
  HiddenGlWindow(int width, int height, const char* title);
  ~HiddenGlWindow();
  HiddenGlWindow(const HiddenGlWindow&) = delete;
  HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

  bool ok() const { return context_ != nullptr; }
  void make_current();

  /// The window and context current when it was made, current again when it goes.
  class Current {
   public:
    Current();
    ~Current();
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

   private:
    void* window_ = nullptr;
    void* context_ = nullptr;
  };

 private:
  void* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace quodra::ui
