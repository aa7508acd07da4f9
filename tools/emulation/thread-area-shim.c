/* A preloaded library for 32-bit programs under qemu-user: a thread keeps its own thread-area segments (%gs, the C
   library's thread block, and %fs, Wine's) across the signals it handles. qemu keeps one descriptor table for all the
   threads of a process, where the kernel keeps thread areas per thread, so the entry a thread sets is the one every
   thread reloads: a thread returning from a signal handler (and Wine's handlers themselves) reload the segments and
   would go on with the blocks of the thread that set its area last, perhaps one that has ended since. Each handler
   the program installs is called through a wrapper that points the shared entries at this thread's own blocks first,
   and again before it returns. */
#if defined(__i386__)
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kFirstThreadArea = 6, kLastThreadArea = 8 };

/* Where a thread's block names its own address: the C library's at %gs:0, Wine's thread block at %fs:0x18. */
enum { kLibraryBlockSelf = 0, kWineBlockSelf = 0x18 };

typedef int (*SigactionFn)(int, const struct sigaction *, struct sigaction *);

/* The action the program asked for each signal whose handler is wrapped. */
static struct sigaction installed[_NSIG];

static int IsThreadArea(unsigned short selector) {
  unsigned entry = selector >> 3;
  return (selector & 7) == 3 && entry >= kFirstThreadArea && entry <= kLastThreadArea;
}

/* Points the shared entry of selector at base, keeping the entry's other attributes. */
static void Repoint(unsigned short selector, unsigned base) {
  struct user_desc area = {0};
  area.entry_number = selector >> 3;
  if (syscall(SYS_get_thread_area, &area) != 0 || area.base_addr == base) return;
  area.base_addr = base;
  syscall(SYS_set_thread_area, &area);
}

/* On entry to a handler the thread's segment registers still hold its own bases; they are read through them. */
static void PointAreasAtThisThread(void) {
  unsigned short gs, fs;
  unsigned base;
  __asm__ volatile("movw %%gs, %0" : "=r"(gs));
  __asm__ volatile("movw %%fs, %0" : "=r"(fs));
  if (IsThreadArea(gs)) {
    __asm__ volatile("movl %%gs:%c1, %0" : "=r"(base) : "i"(kLibraryBlockSelf));
    Repoint(gs, base);
  }
  if (IsThreadArea(fs)) {
    __asm__ volatile("movl %%fs:%c1, %0" : "=r"(base) : "i"(kWineBlockSelf));
    Repoint(fs, base);
  }
}

static void CallInstalled(int signal, siginfo_t *info, void *context) {
  int saved = errno;
  PointAreasAtThisThread();
  errno = saved;
  if (installed[signal].sa_flags & SA_SIGINFO)
    installed[signal].sa_sigaction(signal, info, context);
  else
    installed[signal].sa_handler(signal);
  saved = errno;
  PointAreasAtThisThread();
  errno = saved;
}

static int IsHandler(void (*handler)(int)) {
  return handler != SIG_DFL && handler != SIG_IGN && handler != SIG_ERR;
}

int sigaction(int signal, const struct sigaction *action, struct sigaction *old) {
  static SigactionFn next;
  if (!next) next = (SigactionFn)dlsym(RTLD_NEXT, "sigaction");
  if (signal <= 0 || signal >= _NSIG) return next(signal, action, old);
  struct sigaction previous = installed[signal], wrapped;
  if (action && IsHandler(action->sa_handler)) {
    wrapped = *action;
    wrapped.sa_flags |= SA_SIGINFO;
    wrapped.sa_sigaction = CallInstalled;
    installed[signal] = *action;  /* before the wrapper can run */
    action = &wrapped;
  }
  int result = next(signal, action, old);
  if (result != 0) installed[signal] = previous;
  if (old && old->sa_sigaction == CallInstalled) {  /* the program's own action, as it asked for it */
    old->sa_flags = previous.sa_flags;
    old->sa_sigaction = previous.sa_sigaction;
  }
  return result;
}
#endif
