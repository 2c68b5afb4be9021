// An environment variable set for a scope, for in-process tests (POSIX):
// the variable's earlier value, or its absence, comes back at the scope's end.
#ifndef QELT_TESTS_SUPPORT_SCOPED_VARIABLE_H_
#define QELT_TESTS_SUPPORT_SCOPED_VARIABLE_H_

#include <cstdlib>
#include <optional>
#include <string>

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

#endif  // QELT_TESTS_SUPPORT_SCOPED_VARIABLE_H_
