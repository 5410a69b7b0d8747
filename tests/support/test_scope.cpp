/*
 * Holds the parts of the test scope kept out of its header, along with the pointer through which
 * tests reach the newest scope.
 */
#include "tests/support/test_scope.h"

#include <algorithm>

#include "common/gl_headers.h"

namespace vitrelle::test {

TestScope* TestScope::last = nullptr;

TestScope::TestScope(EngineView* owner) : Scope(owner) { last = this; }

TestScope::~TestScope() {
    // Destroying an older scope must leave a newer one's pointer in place.
    if (last == this) last = nullptr;
}

int TestScope::Count(char op) const { return int(std::count(log_, log_ + logLength_, op)); }

void DrawPlane(float r, float g, float b) {
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex2f(-20.0f, -20.0f);
    glVertex2f(20.0f, -20.0f);
    glVertex2f(20.0f, 20.0f);
    glVertex2f(-20.0f, 20.0f);
    glEnd();
}

std::unique_ptr<Scope> TestScopeFactory(int, EngineView* engine) { return std::make_unique<TestScope>(engine); }

}  // namespace vitrelle::test
