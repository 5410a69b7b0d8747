// ScopeFactory: builds the scope for a type number (0 Platonic Solids,
// 1 Classic Parlor, 2 Photos); nothing for any other number.
#pragma once

#include <memory>

#include "scopes/scope.h"

namespace vitrelle {

std::unique_ptr<Scope> ScopeFactory(int type, ScopeEngine* engine);

using ScopeFactoryFn = std::unique_ptr<Scope> (*)(int type, ScopeEngine* engine);

}  // namespace vitrelle
