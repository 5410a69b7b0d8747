// A RandomSource that returns chosen numbers, installed for its lifetime.
// Once the script runs out it repeats its last number (0 if empty).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "common/random.h"

namespace vitrelle::test {

class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom(std::initializer_list<int> values = {}) : values_(values) { previous_ = SetRandomSource(this); }
    ~ScriptedRandom() override { SetRandomSource(previous_); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    int Next() override {
        ++drawn_;
        if (values_.empty()) return 0;
        if (next_ < values_.size()) return values_[next_++];
        return values_.back();
    }
    void Push(int value) { values_.push_back(value); }
    size_t drawn() const { return drawn_; }

private:
    std::vector<int> values_;
    size_t next_ = 0;
    size_t drawn_ = 0;
    RandomSource* previous_ = nullptr;
};

}  // namespace vitrelle::test
