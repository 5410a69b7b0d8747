#include "scopes/scope_factory.h"

#include <new>

#include "scopes/parlor_scope.h"
#include "scopes/photo_scope.h"
#include "scopes/platonic_scope.h"

namespace vitrelle {

std::unique_ptr<Scope> MakePhotoScope(EngineView* engine, const std::string& folder, const PhotoFiles& files) {
    return std::unique_ptr<Scope>(new (std::nothrow) PhotoScope(engine, folder, false, 1.0f, 1.0f, 0.8f, files));
}

std::unique_ptr<Scope> ScopeFactory(int type, EngineView* engine) {
    switch (type) {
        case 0: return std::unique_ptr<Scope>(new (std::nothrow) PlatonicScope(engine));
        case 1: return std::unique_ptr<Scope>(new (std::nothrow) ParlorScope(engine));
        case 2: return MakePhotoScope(engine, kPhotoFolder, PhotoFiles());
        default: return nullptr;
    }
}

}  // namespace vitrelle
