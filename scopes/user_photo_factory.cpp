#include "scopes/user_photo_factory.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "pictures/decoder_process.h"
#include "pictures/picture_cost.h"
#include "pictures/picture_feed.h"
#include "pictures/picture_file.h"
#include "scopes/scope_catalogue.h"
#include "system/dir_search.h"

namespace vitrelle {

PhotoFiles UserPictureFiles(const std::string& folder, const UserPhotoOptions& options) {
    PhotoFiles files;
    files.suffixes = UserPictureSuffixes();
    files.waitForPictures = options.deterministic;
    files.makeSource = [folder, options]() -> std::unique_ptr<PictureSource> {
        PictureFeedOptions feed;
        feed.folder = folder;
        if (feed.folder.size() > 1 && feed.folder.back() == system::kPathSeparator) feed.folder.pop_back();
        feed.suffixes = UserPictureSuffixes();
        feed.maxSide = kPictureShownSide;
        DecoderProgram decoder;
        decoder.path = options.decoder.empty() ? DecoderBesideProgram() : options.decoder;
        feed.decode = DecoderProgramDecode(std::move(decoder));
        feed.seed = options.seed;
        feed.searchFirst = options.deterministic;
        feed.cost = &CostOfPictureFile;
        feed.keepsAll = PhotoSlots::kCount;
        return std::make_unique<PictureFeed>(std::move(feed));
    };
    return files;
}

ScopeFactoryFn UserPhotoScopeFactory(std::string folder, const UserPhotoOptions& options) {
    if (!folder.empty() && folder.back() != system::kPathSeparator) folder += system::kPathSeparator;
    return [folder, options](int type, EngineView* engine) -> std::unique_ptr<Scope> {
        if (!ShowsPictures(type)) return ScopeFactory(type, engine);
        return MakePhotoScope(engine, folder, UserPictureFiles(folder, options));
    };
}

}  // namespace vitrelle
