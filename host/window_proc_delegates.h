#pragma once
// Top-level window procedure delegates that plugins register. On Windows the
// host feeds every message of its top-level windows to them before Qt sees
// it; other systems have no window procedure and refuse registration (-1).

#include <cstdint>
#include <map>
#include <memory>

#include "channel/plugin_registrar.h"

namespace orvantis::host {

class WindowProcDelegates {
 public:
  WindowProcDelegates();
  ~WindowProcDelegates();
  WindowProcDelegates(const WindowProcDelegates&) = delete;
  WindowProcDelegates& operator=(const WindowProcDelegates&) = delete;

  // The delegate's id, or -1 where the system has no window procedure.
  std::int64_t add(OrvantisWindowProcDelegate delegate, void* userData);
  void remove(std::int64_t id);

 private:
  class NativeFilter;
  struct Entry {
    OrvantisWindowProcDelegate delegate;
    void* userData;
  };
  std::map<std::int64_t, Entry> entries_;
  std::int64_t nextId_ = 1;
  std::unique_ptr<NativeFilter> filter_;
};

}  // namespace orvantis::host
