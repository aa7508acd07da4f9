// The DLL's memcpy: one string move, which the processor runs at full width for a whole page, where the copy the
// system's C library gives under Wine moves sixteen bytes a step. A commit copies several pages whole.
#include <cstddef>

extern "C" void* memcpy(void* to, const void* from, size_t count) {
  void* const start = to;
  __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return start;
}
