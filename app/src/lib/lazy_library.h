#pragma once
// A shared library opened on first use instead of at start-up: the command
// driver maps what few of its commands need only when one of them runs.
// `LazyLibrary` opens it and looks its functions up one by one; the first
// thing missing becomes `failure`, in the words the callers report.

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace velmo {

class LazyLibrary {
public:
  // `soname` as the loader finds it ("libcurl.so.4"); `what` names the
  // library in the messages ("libcurl").
  LazyLibrary(const char* soname, const std::string& what) : what_(what) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* reason = dlerror();
      failure = reason ? reason : "cannot open " + what;
    }
  }

  // Sets `function` to the library's `name`; a missing one is the failure
  // "{name} is missing from {what}" unless an earlier one was.
  template <class F>
  void load(F& function, const char* name) {
    if (!handle_) return;
    function = reinterpret_cast<std::remove_reference_t<F>>(dlsym(handle_, name));
    if (!function && failure.empty()) failure = std::string(name) + " is missing from " + what_;
  }

  std::string failure;  // empty when the library and every function loaded

private:
  void* handle_ = nullptr;
  std::string what_;
};

}  // namespace velmo
