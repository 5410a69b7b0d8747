// An environment variable changed while this lives, then put back as it was
// (set to its old value, or unset again).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vitrelle::test {

class ScopedVariable {
public:
    explicit ScopedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) old_ = value;
    }
    ScopedVariable(const char* name, const std::string& value) : ScopedVariable(name) { Set(value.c_str()); }
    ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    // nullptr unsets it.
    void Set(const char* value) { value != nullptr ? setenv(name_, value, 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace vitrelle::test
