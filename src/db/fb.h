// Internal to the database layer: the Firebird master interface and turning its errors into
// DbError. Nothing outside src/db includes this.
#pragma once

#include <firebird/Interface.h>

#include <string>
#include <utility>

#include "db/error.h"

namespace devir::db::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Runs `f(ThrowStatusWrapper*)`, converting a Firebird failure into DbError.
DbError ToError(Firebird::IStatus* status);

// One status object per thread, reused: calls are per row, an allocation each would show.
Firebird::IStatus* ThreadStatus();

template <typename F>
auto Call(F&& f) {
  Firebird::ThrowStatusWrapper status(ThreadStatus());
  status.init();
  try {
    return f(&status);
  } catch (const Firebird::FbException& e) {
    throw ToError(e.getStatus());
  }
}

// The same, naming in the error the database the call worked on.
template <typename F>
auto CallOn(const std::string& database, F&& f) {
  try {
    return Call(std::forward<F>(f));
  } catch (DbError& e) {
    if (e.Database().empty()) e.SetDatabase(database);
    throw;
  }
}

// Releases a reference-counted Firebird interface on scope exit.
template <typename T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* q) : p(q) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Reset();
      p = o.p;
      o.p = nullptr;
    }
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset() {
    if (p) p->release();
    p = nullptr;
  }
  T* operator->() const { return p; }
  T* Get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// A parameter-block builder (DPB, SPB) of kind `kind`, disposed on scope exit: builders are
// disposed, not released, so Ref does not fit them.
class Builder {
 public:
  Builder(Firebird::ThrowStatusWrapper* st, unsigned kind)
      : p_(Util()->getXpbBuilder(st, kind, nullptr, 0)) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;
  Builder(Builder&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Builder& operator=(Builder&&) = delete;
  ~Builder() {
    if (p_) p_->dispose();
  }
  Firebird::IXpbBuilder* operator->() const { return p_; }

 private:
  Firebird::IXpbBuilder* p_;
};

}  // namespace devir::db::fb
