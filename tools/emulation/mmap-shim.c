/* A preloaded library for 32-bit programs under qemu-user: a mapping asked for at a fixed address without replacing
   fails at once when it cannot be placed there, instead of being placed elsewhere. */
#if defined(__i386__)
#define _GNU_SOURCE
#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

enum { kPageShift = 12, kPageMask = (1 << kPageShift) - 1 };

static void *map_pages(void *addr, size_t len, int prot, int flags, int fd, uint64_t offset) {
  if (offset & kPageMask) {  /* the system's own answer: the caller reads the file instead */
    errno = EINVAL;
    return MAP_FAILED;
  }
  void *mapped = (void *)syscall(SYS_mmap2, addr, len, prot, flags, fd, (unsigned long)(offset >> kPageShift));
  if (mapped == MAP_FAILED) return mapped;
  if ((flags & MAP_FIXED_NOREPLACE) && mapped != addr) {
    syscall(SYS_munmap, mapped, len);
    errno = EEXIST;
    return MAP_FAILED;
  }
  return mapped;
}

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset) {
  return map_pages(addr, len, prot, flags, fd, (uint32_t)offset);
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t offset) {
  return map_pages(addr, len, prot, flags, fd, (uint64_t)offset);
}
#endif
