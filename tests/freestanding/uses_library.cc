// Must not pass the freestanding check: it needs the C library and the heap.
#include <stddef.h>

extern "C" void* malloc(size_t size);
extern "C" size_t strlen(const char* s);

size_t grab(const char* s) {
  return malloc(strlen(s)) != nullptr;
}
