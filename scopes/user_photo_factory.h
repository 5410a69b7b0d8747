// The Photos scope with a folder of the user's own pictures (Linux): TGA,
// PNG and JPEG files by extension, decoded and shrunk as pictures/ does.
#pragma once

#include <string>

#include "scopes/photo_scope.h"
#include "scopes/scope_factory.h"

namespace vitrelle {

// The Photos scope's files for a folder of the user's: PictureSuffixes()
// through LoadPicture, with PhotoFiles::cancelled as given.
PhotoFiles UserPictureFiles(bool (*cancelled)() = nullptr);

// The saver's factory, with the Photos scope showing the pictures of
// `folder` (a path, with or without a final separator); `cancelled` may
// stop the loading early (PhotoFiles::cancelled).
ScopeFactoryFn UserPhotoScopeFactory(std::string folder, bool (*cancelled)() = nullptr);

}  // namespace vitrelle
