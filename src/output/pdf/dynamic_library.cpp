#include "output/pdf/dynamic_library.h"

#include <dlfcn.h>

DynamicLibrary::DynamicLibrary(const char* soname) : soname_(soname) {
  // Local binding: the library's symbols serve only the calls made through
  // the functions found here.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* e = dlerror();
    why_ = e ? e : soname_ + " did not load";
  }
}

void* DynamicLibrary::symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  void* f = dlsym(handle_, name);
  if (f == nullptr && why_.empty()) why_ = soname_ + " lacks " + name;
  return f;
}
