// A preloaded library that counts the heap allocations a program makes once
// its main function has begun. The count goes to $QVX_ALLOC_COUNT_DIR/<pid>,
// rewritten at every allocation, because the programs end with _exit and no
// exit handler would run.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// glibc's own entry points. Finding the real functions with dlsym could allocate and so come back
// into these wrappers.
extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

// Stays zero until the path is complete, so allocations by the loader and by constructors pass
// uncounted.
static int counting;
static unsigned long count;
static char path[512];

// Runs inside malloc, so it must not allocate: it uses a stack buffer and plain system calls.
// Digits are filled in from the end, and the do loop writes "0" for a zero count.
static void record(void) {
  char digits[24];
  int n = 0;
  unsigned long v = count;
  do {
    digits[sizeof digits - 1 - n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, digits + sizeof digits - n, (size_t)n);
  (void)w;
  close(fd);
}

static void counted(void) {
  if (counting) {
    ++count;
    record();
  }
}

void* malloc(size_t n) {
  counted();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  counted();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  counted();
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  counted();
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  counted();
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  counted();
  *out = __libc_memalign(a, n);
  return *out ? 0 : 12;
}

typedef int (*main_fn)(int, char**, char**);
static main_fn real_main;

static int counting_main(int argc, char** argv, char** envp) {
  const char* dir = getenv("QVX_ALLOC_COUNT_DIR");
  // The 32 spare bytes hold the slash, the process number and the terminator. With the variable
  // unset or too long, the program runs uncounted.
  if (dir && strlen(dir) < sizeof path - 32) {
    char pid[24];
    int n = 0;
    long v = getpid();
    do {
      pid[sizeof pid - 1 - n++] = (char)('0' + v % 10);
      v /= 10;
    } while (v);
    strcpy(path, dir);
    strcat(path, "/");
    // The digits have no terminator, so the length bounds the copy.
    strncat(path, pid + sizeof pid - n, (size_t)n);
    // Written before counting starts, so a program that allocates nothing still leaves a file
    // saying 0.
    record();
    counting = 1;
  }
  return real_main(argc, argv, envp);
}

typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  // RTLD_NEXT skips this definition and finds the C library's.
  start_fn real = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
  // Must be set before the call below, which runs counting_main.
  real_main = main;
  return real(counting_main, argc, argv, init, fini, rtld_fini, stack_end);
}
