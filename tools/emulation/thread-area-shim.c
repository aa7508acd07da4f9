/* A preloaded library for 32-bit programs under qemu-user: each thread reaches its own thread blocks (%gs, the C
   library's, and %fs, Wine's) through a segment of its own. qemu keeps one descriptor table for all the threads of a
   process, where the kernel keeps the thread-area entries per thread, so the entry a starting thread sets is the one
   every thread loads on its next segment reload (a return from a signal handler, Wine's return from an exception or
   an APC): that thread went on with the blocks of the thread started last, perhaps one that has ended since. Here the
   thread-area entries Wine would share are taken first, so Wine gives each thread's %fs a local-table entry of its
   own, and each thread's %gs is moved to a local-table entry of its own as it starts. */
#if defined(__i386__)
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The thread-area entries: the C library's, which the clone of each new thread sets, then the spare ones. */
enum { kLibraryArea = 6, kFirstSpareArea = 7, kLastArea = 8 };

/* Wine leaves the local table's entries below 512 to the C library when %gs is found there. */
enum { kFirstEntry = 1, kEntryCount = 511 };

enum { kWriteLocalEntry = 0x11 };

typedef int (*CreateFn)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

struct ThreadStart {
  void *(*routine)(void *);
  void *argument;
  sigset_t mask;
  unsigned entry;
};

static pthread_mutex_t entries_lock = PTHREAD_MUTEX_INITIALIZER;
static unsigned char entry_taken[kFirstEntry + kEntryCount];
static unsigned next_entry = kFirstEntry;
static pthread_key_t entry_key;

static unsigned short LocalSelector(unsigned entry) { return (unsigned short)(entry << 3 | 4 | 3); }

static unsigned short ThreadAreaSelector(unsigned area) { return (unsigned short)(area << 3 | 3); }

static void LoadGs(unsigned short selector) { __asm__ volatile("movw %0, %%gs" : : "r"(selector) : "memory"); }

static unsigned short CurrentGs(void) {
  unsigned short selector;
  __asm__ volatile("movw %%gs, %0" : "=r"(selector));
  return selector;
}

/* The C library's block names its own address at %gs:0. */
static unsigned LibraryBlock(void) {
  unsigned self;
  __asm__ volatile("movl %%gs:0, %0" : "=r"(self));
  return self;
}

/* A flat 32-bit data segment based at base, as the C library describes its own. */
static struct user_desc DataSegment(unsigned entry, unsigned base) {
  struct user_desc segment = {0};
  segment.entry_number = entry;
  segment.base_addr = base;
  segment.limit = 0xfffff;
  segment.seg_32bit = 1;
  segment.limit_in_pages = 1;
  segment.useable = 1;
  return segment;
}

/* The spare thread-area entries hold a segment of no use, so Wine's request for a free one fails. */
static void TakeSpareAreas(void) {
  for (unsigned area = kFirstSpareArea; area <= kLastArea; area++) {
    struct user_desc segment = DataSegment(area, 0);
    syscall(SYS_set_thread_area, &segment);
  }
}

/* Entries are handed out in turn, so one freed by an ending thread is reused last. Under entries_lock. */
static int TakeEntry(unsigned *entry) {
  for (unsigned tried = 0; tried < kEntryCount; tried++) {
    unsigned candidate = next_entry;
    next_entry = candidate + 1 < kFirstEntry + kEntryCount ? candidate + 1 : kFirstEntry;
    if (!entry_taken[candidate]) {
      entry_taken[candidate] = 1;
      *entry = candidate;
      return 1;
    }
  }
  return 0;
}

static void ReleaseEntry(void *entry) {
  pthread_mutex_lock(&entries_lock);
  entry_taken[(uintptr_t)entry] = 0;
  pthread_mutex_unlock(&entries_lock);
}

/* Points the local entry at this thread's block and loads %gs with it; the entry is released as the thread ends. */
static void MoveGsTo(unsigned entry) {
  struct user_desc segment = DataSegment(entry, LibraryBlock());
  syscall(SYS_modify_ldt, kWriteLocalEntry, &segment, sizeof segment);
  LoadGs(LocalSelector(entry));
  pthread_setspecific(entry_key, (void *)(uintptr_t)entry);
}

/* Signals stay blocked until the thread's %gs is its own: no return from a handler reloads the shared entry. */
static void *StartThread(void *parameter) {
  struct ThreadStart start = *(struct ThreadStart *)parameter;
  free(parameter);
  MoveGsTo(start.entry);
  pthread_sigmask(SIG_SETMASK, &start.mask, NULL);
  return start.routine(start.argument);
}

/* The C library's clone sets the entry of the creator's %gs for the new thread: the creator is on the shared entry,
   pointed at its own block, while it creates, one creator at a time and with signals blocked. */
int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *), void *argument) {
  static CreateFn next;
  if (!next) next = (CreateFn)dlsym(RTLD_NEXT, "pthread_create");
  struct ThreadStart *start = malloc(sizeof *start);
  if (!start) return EAGAIN;
  start->routine = routine;
  start->argument = argument;
  sigset_t all, mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &mask);
  start->mask = mask;
  int result = EAGAIN;
  pthread_mutex_lock(&entries_lock);
  if (TakeEntry(&start->entry)) {
    unsigned short own = CurrentGs();
    struct user_desc shared = DataSegment(kLibraryArea, LibraryBlock());
    syscall(SYS_set_thread_area, &shared);
    LoadGs(ThreadAreaSelector(kLibraryArea));
    result = next(thread, attributes, StartThread, start);
    LoadGs(own);
    if (result != 0) entry_taken[start->entry] = 0;
  }
  pthread_mutex_unlock(&entries_lock);
  pthread_sigmask(SIG_SETMASK, &mask, NULL);
  if (result != 0) free(start);
  return result;
}

/* Before Wine starts: the spare entries are taken and the first thread's %gs moves to a local entry. */
__attribute__((constructor)) static void UseLocalSegments(void) {
  TakeSpareAreas();
  pthread_key_create(&entry_key, ReleaseEntry);
  unsigned entry;
  if (TakeEntry(&entry)) MoveGsTo(entry);
}
#endif
