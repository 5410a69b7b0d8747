/*
 * Remembers the scope built last until it ends, so a test can reach one made by TestScopeFactory.
 */
#include "tests/test_scope.h"

#include <algorithm>

namespace vitrelle::test {

TestScope* TestScope::last = nullptr;

TestScope::TestScope(ScopeEngine* owner) : Scope(owner) { last = this; }

TestScope::~TestScope() {
    // A newer scope may already have taken its place.
    if (last == this) last = nullptr;
}

int TestScope::Count(char op) const { return int(std::count(log_, log_ + logLength_, op)); }

std::unique_ptr<Scope> TestScopeFactory(int, ScopeEngine* engine) { return std::make_unique<TestScope>(engine); }

}  // namespace vitrelle::test
