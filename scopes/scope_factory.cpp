#include "scopes/scope_factory.h"

namespace vitrelle {

std::unique_ptr<Scope> ScopeFactory(int type, ScopeEngine* engine) {
    (void)engine;
    switch (type) {
        default:
            return nullptr;
    }
}

}  // namespace vitrelle
