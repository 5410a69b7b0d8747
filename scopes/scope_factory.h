// ScopeFactory: builds the scope for a type number (0 Platonic Solids,
// 1 Classic Parlor, 2 Photos); nothing for any other number.
#pragma once

#include <functional>
#include <memory>

#include "scopes/scope.h"

namespace vitrelle {

std::unique_ptr<Scope> ScopeFactory(int type, ScopeEngine* engine);

// A factory as the engine takes it: ScopeFactory itself, or one that builds
// some type differently.
using ScopeFactoryFn = std::function<std::unique_ptr<Scope>(int type, ScopeEngine* engine)>;

}  // namespace vitrelle
