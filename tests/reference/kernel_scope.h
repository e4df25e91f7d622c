// Pins a kernel of the fused pass for a scope and puts back the one that
// was active before, so that no test or fuzz input leaves its choice behind.
#pragma once

namespace kovrel::reference {

class KernelScope {
 public:
  // Makes `name` the active kernel when this CPU offers it (see pinned()).
  explicit KernelScope(const char* name);
  ~KernelScope();
  KernelScope(const KernelScope&) = delete;
  KernelScope& operator=(const KernelScope&) = delete;

  // Whether `name` is offered here and now active.
  bool pinned() const { return pinned_; }

 private:
  const char* saved_ = nullptr;
  bool pinned_ = false;
};

}  // namespace kovrel::reference
