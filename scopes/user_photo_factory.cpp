#include "scopes/user_photo_factory.h"

#include "pictures/picture_file.h"
#include "system/dir_search.h"

namespace vitrelle {

PhotoFiles UserPictureFiles(bool (*cancelled)()) {
    PhotoFiles files;
    files.suffixes = PictureSuffixes();
    files.load = &LoadPicture;
    files.cancelled = cancelled;
    return files;
}

ScopeFactoryFn UserPhotoScopeFactory(std::string folder, bool (*cancelled)()) {
    if (!folder.empty() && folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
    return [folder, cancelled](int type, ScopeEngine* engine) -> std::unique_ptr<Scope> {
        if (type != 2) return ScopeFactory(type, engine);
        return MakePhotoScope(engine, folder, UserPictureFiles(cancelled));
    };
}

}  // namespace vitrelle
