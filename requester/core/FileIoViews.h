#pragma once
// The windows of a file mapped for reading: each a fixed span of the file, a bounded number at once (the one used
// longest ago let go first), so that the address space a file takes stays bounded whatever its size. The pages in
// them are the system's cache of the file, paged in and out by the system; the process's own memory does not grow.
// Bytes may be handed out in place: a window let go stays mapped while bytes of it are held, so that the windows
// mapped at once are the bound and those still held after they were let go (pages kept from call to call).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace reqcore {

class FileIoViews {
 public:
  static constexpr size_t WindowBytes = sizeof(void*) >= 8 ? size_t{256} << 20 : size_t{16} << 20;
  static constexpr size_t MaxWindows = sizeof(void*) >= 8 ? 64 : 4;

  // Maps the window from start (length bytes asked; the bytes mapped given back, fewer where the file ends); nullptr
  // when nothing can be mapped there.
  using MapFn = std::function<const char*(uint64_t start, size_t& length)>;
  using UnmapFn = std::function<void(const char* bytes, size_t length)>;

  FileIoViews(MapFn map, UnmapFn unmap) : map_(std::move(map)), unmap_(std::move(unmap)) {}
  ~FileIoViews() { Clear(); }
  FileIoViews(const FileIoViews&) = delete;
  FileIoViews& operator=(const FileIoViews&) = delete;

  // A window that ends short of the bytes asked (the file grew since it was mapped) is mapped again only after this
  // many reads since it was: a file that grows by every commit is not mapped again at each.
  static constexpr uint64_t ReadsBeforeRemap = 4096;

  // The bytes [offset, offset + count) in a view, mapped when no view reaches them; nullptr when the file does not
  // reach them, they cross a window's end, or they lie past a window mapped too recently to map again. Good until
  // the next call.
  const char* At(uint64_t offset, size_t count) {
    Window* window = WindowOf(offset, count);
    return window ? window->bytes.get() + (offset - window->start) : nullptr;
  }

  // The same, held: the window stays mapped while the pointer (or a copy of it) lives.
  std::shared_ptr<const char> Hold(uint64_t offset, size_t count) {
    Window* window = WindowOf(offset, count);
    if (!window) return nullptr;
    return std::shared_ptr<const char>(window->bytes, window->bytes.get() + (offset - window->start));
  }

  // Lets go of every window; those held stay mapped until their last holder lets go.
  void Clear() { windows_.clear(); }

 private:
  struct Window {
    uint64_t start = 0;
    size_t length = 0;
    std::shared_ptr<const char> bytes;  // unmapped with its last holder
    uint64_t used = 0;
    uint64_t mapped = 0;  // the read that mapped it
    bool Held() const { return bytes.use_count() > 1; }
  };

  Window* WindowOf(uint64_t offset, size_t count) {
    const uint64_t start = offset - offset % WindowBytes;
    if (offset + count > start + WindowBytes) return nullptr;
    ++clock_;
    Window* window = Find(start);
    if (window && offset + count > start + window->length) {
      if (clock_ - window->mapped < ReadsBeforeRemap) return nullptr;
      Let(*window);
      window = nullptr;
    }
    if (!window && !(window = Map(start))) return nullptr;
    window->used = clock_;
    return offset + count <= start + window->length ? window : nullptr;
  }

  Window* Find(uint64_t start) {
    for (Window& window : windows_)
      if (window.start == start) return &window;
    return nullptr;
  }

  // A new window; when there are as many as the bound, the one used longest ago goes, one nobody holds first.
  Window* Map(uint64_t start) {
    if (windows_.size() >= MaxWindows) {
      Window* oldest = &windows_.front();
      for (Window& window : windows_)
        if (std::pair(window.Held(), window.used) < std::pair(oldest->Held(), oldest->used)) oldest = &window;
      Let(*oldest);
    }
    size_t length = WindowBytes;
    const char* bytes = map_(start, length);
    if (!bytes) return nullptr;
    UnmapFn unmap = unmap_;
    std::shared_ptr<const char> held(bytes, [unmap, length](const char* mapped) { unmap(mapped, length); });
    windows_.push_back(Window{start, length, std::move(held), clock_, clock_});
    return &windows_.back();
  }

  void Let(Window& window) {
    if (&window != &windows_.back()) window = std::move(windows_.back());
    windows_.pop_back();
  }

  MapFn map_;
  UnmapFn unmap_;
  std::vector<Window> windows_;
  uint64_t clock_ = 0;
};

}  // namespace reqcore
