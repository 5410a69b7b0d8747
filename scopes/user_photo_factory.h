// The Photos scope with a folder tree of the user's own pictures (Linux):
// found and decoded away from the frame loop (pictures/picture_feed.h), 30
// photo indices, each picture in its turn.
#pragma once

#include <cstdint>
#include <string>

#include "scopes/photo_scope.h"
#include "scopes/scope_factory.h"

namespace vitrelle {

struct UserPhotoOptions {
    uint64_t seed = 0;  // the order of the pictures
    // Wait for each picture when it is due, search the whole tree first:
    // the same seed gives the same frames (vitrelle-render).
    bool deterministic = false;
    // The decoder program each picture is decoded by; empty: the one beside
    // the running program (pictures/decoder_process.h).
    std::string decoder;
};

// The Photos scope's files for the folder `folder` (a path, with or without
// a final separator).
PhotoFiles UserPictureFiles(const std::string& folder, const UserPhotoOptions& options);

// The saver's factory, with the Photos scope showing the pictures of `folder`.
ScopeFactoryFn UserPhotoScopeFactory(std::string folder, const UserPhotoOptions& options = UserPhotoOptions());

}  // namespace vitrelle
