#pragma once
// The windows of a file mapped for reading: each a fixed span of the file, a bounded number at once (the one used
// longest ago let go first), so that the address space a file takes stays bounded whatever its size. The pages in
// them are the system's cache of the file, paged in and out by the system; the process's own memory does not grow.
// Bytes may be handed out in place: a window let go stays mapped while bytes of it are held, so that the windows
// mapped at once are the bound and those still held after they were let go (pages kept from call to call).
// Where a view cannot reach past the file's end (Windows), a window mapped short of its span is followed, as the
// file grows, by pieces mapped from where the bytes asked begin: the pages mapped before stay mapped, where mapping
// the whole window again would have each of them faulted in anew. Pieces grown many are mapped again as one from
// the last back, each window kept while those after it reach no farther than it.
#include <algorithm>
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

  // A piece past a window mapped short (the file grew since it was mapped) is mapped only after this many reads since
  // the last mapping of that window's span: a file that grows by every commit is not mapped again at each. Pieces
  // start at a multiple of PieceAlignment (the system's allocation granularity); at MaxPieces the last are mapped
  // again as one (LetLastPieces).
  static constexpr uint64_t ReadsBeforeRemap = 4096;
  static constexpr uint64_t PieceAlignment = 64 << 10;
  static constexpr size_t MaxPieces = sizeof(void*) >= 8 ? 8 : 4;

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

  // The start of the window-sized span that holds offset.
  static uint64_t SpanOf(uint64_t offset) { return offset - offset % WindowBytes; }

  Window* WindowOf(uint64_t offset, size_t count) {
    const uint64_t span = SpanOf(offset);
    if (offset + count > span + WindowBytes) return nullptr;
    ++clock_;
    Window* window = Find(offset, count);
    if (!window) window = MapMore(span, offset, count);
    if (window) window->used = clock_;
    return window;
  }

  Window* Find(uint64_t offset, size_t count) {
    for (Window& window : windows_)
      if (window.start <= offset && offset + count <= window.start + window.length) return &window;
    return nullptr;
  }

  // The span's window when none of it is mapped; else a piece from the bytes asked to the span's end, or, once the
  // span has MaxPieces, one piece in the place of the last ones (LetLastPieces). nullptr when mapped too recently to
  // map again, or the file does not reach.
  Window* MapMore(uint64_t span, uint64_t offset, size_t count) {
    size_t pieces = 0;
    uint64_t lastMapped = 0;
    for (const Window& window : windows_) {
      if (SpanOf(window.start) != span) continue;
      ++pieces;
      lastMapped = std::max(lastMapped, window.mapped);
    }
    if (pieces > 0 && clock_ - lastMapped < ReadsBeforeRemap) return nullptr;
    uint64_t start = pieces == 0 ? span : offset - offset % PieceAlignment;
    if (pieces >= MaxPieces) start = std::min(start, LetLastPieces(span));
    Window* window = Map(start, span + WindowBytes - start);
    return window && offset + count <= window->start + window->length ? window : nullptr;
  }

  // Lets go of the span's last windows: from the last back to the first that, with those after it, reaches no farther
  // than the window before it, which stays mapped with its pages; gives where the first let go started. What is
  // mapped again is then no longer than what stays before it, so the long windows of a growing file keep their pages
  // while its short last ones are put together. The span whole when even the windows after its first reach farther
  // than that one.
  uint64_t LetLastPieces(uint64_t span) {
    std::vector<const Window*> ordered;
    uint64_t end = 0;
    for (const Window& window : windows_) {
      if (SpanOf(window.start) != span) continue;
      ordered.push_back(&window);
      end = std::max(end, window.start + window.length);
    }
    std::sort(ordered.begin(), ordered.end(), [](const Window* a, const Window* b) { return a->start < b->start; });
    size_t cut = 0;  // the first window let go; 0: the span whole
    if (!ordered.empty() && ordered[0]->start == span)
      for (size_t last = ordered.size() - 1; last > 0 && cut == 0; --last)
        if (end - ordered[last]->start <= ordered[last - 1]->length) cut = last;
    const uint64_t from = cut == 0 ? span : ordered[cut]->start;
    for (size_t i = windows_.size(); i-- > 0;)
      if (SpanOf(windows_[i].start) == span && windows_[i].start >= from) Let(windows_[i]);
    return from;
  }

  // A new window; when there are as many as the bound, the one used longest ago goes, one nobody holds first.
  Window* Map(uint64_t start, size_t length) {
    if (windows_.size() >= MaxWindows) {
      Window* oldest = &windows_.front();
      for (Window& window : windows_)
        if (std::pair(window.Held(), window.used) < std::pair(oldest->Held(), oldest->used)) oldest = &window;
      Let(*oldest);
    }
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
