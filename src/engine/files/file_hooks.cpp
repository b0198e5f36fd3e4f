// The set-once hook tables. A table is written once before readers exist, then only
// read, so an acquire load of the published pointer is all a reader needs.
#include "engine/files/file_hooks.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace quodra::engine {

namespace {

template <class T>
class SetOnce {
 public:
  bool set(T value) {
    std::lock_guard lock(mutex_);
    if (published_.load(std::memory_order_relaxed)) return false;
    storage_ = std::make_unique<T>(std::move(value));
    published_.store(storage_.get(), std::memory_order_release);
    return true;
  }
  const T* get() const { return published_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::unique_ptr<T> storage_;
  std::atomic<const T*> published_{nullptr};
};

SetOnce<FileFormatHooks>& file_cell() {
  static SetOnce<FileFormatHooks> cell;
  return cell;
}
SetOnce<SaveHook>& save_cell() {
  static SetOnce<SaveHook> cell;
  return cell;
}
SetOnce<DxfTextHooks>& dxf_cell() {
  static SetOnce<DxfTextHooks> cell;
  return cell;
}

}  // namespace

bool install_file_hooks(FileFormatHooks hooks) { return file_cell().set(std::move(hooks)); }
bool install_save_hook(SaveHook hook) { return save_cell().set(std::move(hook)); }
bool install_dxf_text_hooks(DxfTextHooks hooks) { return dxf_cell().set(std::move(hooks)); }
const FileFormatHooks* file_hooks() { return file_cell().get(); }
const SaveHook* save_hook() { return save_cell().get(); }
const DxfTextHooks* dxf_text_hooks() { return dxf_cell().get(); }

}  // namespace quodra::engine
