#include "scopes/scope_factory.h"

#include <new>

#include "scopes/parlor_scope.h"
#include "scopes/photo_scope.h"
#include "scopes/platonic_scope.h"
#include "scopes/scope_catalogue.h"

namespace vitrelle {
namespace {

// The Photos scope's start: new squares take the current photo until the frame
// rate lets them mix, over a pale yellow background (red, green, blue).
constexpr bool kMixPhotosAtStart = false;
constexpr float kPaleYellow[3] = {1.0f, 1.0f, 0.8f};

template <class ScopeClass>
std::unique_ptr<Scope> Make(EngineView* engine) {
    return std::unique_ptr<Scope>(new (std::nothrow) ScopeClass(engine));
}

std::unique_ptr<Scope> MakeFolderPhotoScope(EngineView* engine) {
    return MakePhotoScope(engine, kPhotoFolder, PhotoFiles());
}

// The scope of each type of the catalogue, by number.
using MakeScopeFn = std::unique_ptr<Scope> (*)(EngineView* engine);
constexpr MakeScopeFn kMakeScope[] = {&Make<PlatonicScope>, &Make<ParlorScope>, &MakeFolderPhotoScope};
static_assert(sizeof(kMakeScope) / sizeof(kMakeScope[0]) == kScopeTypeCount, "one scope for each catalogue type");

}  // namespace

std::unique_ptr<Scope> MakePhotoScope(EngineView* engine, const std::string& folder, const PhotoFiles& files) {
    return std::unique_ptr<Scope>(new (std::nothrow) PhotoScope(engine, folder, kMixPhotosAtStart, kPaleYellow[0],
                                                                kPaleYellow[1], kPaleYellow[2], files));
}

std::unique_ptr<Scope> ScopeFactory(int type, EngineView* engine) {
    if (FindScopeType(type) == nullptr) return nullptr;
    return kMakeScope[type](engine);
}

}  // namespace vitrelle
