#include "scopes/scope_factory.h"

#include <new>

#include "scopes/platonic_scope.h"

namespace vitrelle {

std::unique_ptr<Scope> ScopeFactory(int type, ScopeEngine* engine) {
    switch (type) {
        case 0: return std::unique_ptr<Scope>(new (std::nothrow) PlatonicScope(engine));
        default: return nullptr;
    }
}

}  // namespace vitrelle
