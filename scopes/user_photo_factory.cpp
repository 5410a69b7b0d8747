/*
 * Prepares the Photos scope to show a user's folder. UserPhotoScopeFactory sends picture types to
 * MakePhotoScope with the settings from UserPictureFiles, whose makeSource builds the PictureFeed
 * when called. Scope and decoder share one atomic side, through which the window's size reaches
 * the decoding.
 */
#include "scopes/user_photo_factory.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "pictures/decoder_process.h"
#include "pictures/picture_cost.h"
#include "pictures/picture_feed.h"
#include "pictures/picture_file.h"
#include "pictures/picture_mipmaps.h"
#include "scopes/scope_catalogue.h"
#include "system/dir_search.h"

namespace vitrelle {

namespace {

// `decode` to the side the scope chose last (not the feed's), then the
// picture's mipmap levels, all on the feed's worker thread.
PictureDecodeFn SizedWithMipmaps(PictureDecodeFn decode, std::shared_ptr<std::atomic<unsigned>> side) {
    // The side is read anew for each picture, so a change applies from the next decode; 0 means
    // none was chosen yet and falls back to maxSide. A failed decode gets no mipmaps.
    return [decode = std::move(decode), side = std::move(side)](const char* path, unsigned maxSide,
                                                               SquarePicture* out, int* systemError) {
        const unsigned chosen = side->load();
        const PictureFailure failure = decode(path, chosen > 0 ? chosen : maxSide, out, systemError);
        if (failure == PictureFailure::None) AddMipmaps(out);
        return failure;
    };
}

}  // namespace

PhotoFiles UserPictureFiles(const std::string& folder, const UserPhotoOptions& options) {
    PhotoFiles files;
    files.suffixes = UserPictureSuffixes();
    files.waitForPictures = options.deterministic;
    auto side = std::make_shared<std::atomic<unsigned>>(0u);
    files.pictureSide = side;
    // Captures copies, so the function can outlive the arguments; holding side by shared_ptr keeps
    // it alive for the worker.
    files.makeSource = [folder, options, side]() -> std::unique_ptr<PictureSource> {
        PictureFeedOptions feed;
        feed.folder = folder;
        // Drops the separator that UserPhotoScopeFactory adds, but leaves a lone root separator
        // whole.
        if (feed.folder.size() > 1 && feed.folder.back() == system::kPathSeparator) feed.folder.pop_back();
        feed.suffixes = UserPictureSuffixes();
        feed.maxSide = kPictureShownSide;
        DecoderProgram decoder;
        decoder.path = options.decoder.empty() ? DecoderBesideProgram() : options.decoder;
        feed.decode = SizedWithMipmaps(DecoderProgramDecode(std::move(decoder)), side);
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
        // An unknown type also goes this way, and ScopeFactory returns null for it.
        if (!ShowsPictures(type)) return ScopeFactory(type, engine);
        return MakePhotoScope(engine, folder, UserPictureFiles(folder, options));
    };
}

}  // namespace vitrelle
