// ScopeFactory: builds the scope for a type number of the catalogue
// (scopes/scope_catalogue.h); nothing for any other number.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "scopes/scope.h"

namespace vitrelle {

struct PhotoFiles;

std::unique_ptr<Scope> ScopeFactory(int type, EngineView* engine);

// A factory as the engine takes it: ScopeFactory itself, or one that builds
// some type differently.
using ScopeFactoryFn = std::function<std::unique_ptr<Scope>(int type, EngineView* engine)>;

// The Photos scope as ScopeFactory builds it for type 2, with its pictures
// from `folder` (a prefix ending with a path separator) through `files`.
std::unique_ptr<Scope> MakePhotoScope(EngineView* engine, const std::string& folder, const PhotoFiles& files);

}  // namespace vitrelle
