/*
 * Drifts textured squares across the mirror wedge, with pictures from one of two places. Either a
 * folder's files are loaded at Start, or a fixed set of texture slots starts plain and is refilled
 * during Animate as a source delivers pictures. Each square that finishes a pass steps one shared
 * transition, then takes its spin, size and picture from the scope's state, which it reaches
 * through PhotoScope::current.
 */
#include "scopes/photo_scope.h"

#include <cmath>

#include "common/gl_headers.h"
#include "common/random.h"
#include "pictures/picture_texture.h"
#include "scopes/engine_view.h"
#include "scopes/motion.h"
#include "system/dir_search.h"

namespace vitrelle {

#ifdef _WIN32
const char* const kPhotoFolder = "Photos\\";
#else
const char* const kPhotoFolder = "Photos/";
#endif

PhotoScope* PhotoScope::current = nullptr;

namespace {

constexpr float kOneOver29 = 0.03448276f;
constexpr unsigned kSmallestTextureSide = 64;
constexpr unsigned kLargestTextureSide = 1024;

}  // namespace

unsigned PhotoTextureSide(int windowHeight, int maxTextureSize) {
    // A square parallel to the screen at distance d shows its side s as
    // s / (2 d tan(fov / 2)) of the window's height.
    const double halfAngle = kFieldOfViewDegrees * 3.14159265358979323846 / 360.0;
    const double nearest = kEyeDistance - kNearestSquareZ;
    // The formula's 2 cancels because the full side is twice the half side. With a 90 degree field
    // of view the tangent is 1.
    const double largest = double(kLargestHalfSide) * windowHeight / (nearest * std::tan(halfAngle));
    unsigned limit = kLargestTextureSide;
    if (maxTextureSize > 0 && unsigned(maxTextureSize) < limit) limit = unsigned(maxTextureSize);
    // Doubles to the first side not below the estimate: 300 pixels give 64, 128, 256, 512. A
    // smaller limit wins, and a window height of 0 stays at 64 if the limit allows.
    unsigned side = kSmallestTextureSide;
    while (side < largest && side < limit) side *= 2;
    return side < limit ? side : limit;
}

PhotoScope::PhotoScope(EngineView* owner, const std::string& photoFolder, bool mix, float red, float green,
                       float blue, const PhotoFiles& photoFiles)
    : Scope(owner), folder(photoFolder), files(photoFiles) {
    mixPhotos = mix;
    clearColour.Set(red, green, blue);
    current = this;
    spinLevel = static_cast<float>(UnitRandom());
    uniform = RandomBelow(2) == 0;
    // A user's folder: one index per slot.
    photoCount = UserFolder() ? PhotoSlots::kCount : CountFolderPhotos();
}

int PhotoScope::CountFolderPhotos() const {
    system::DirectorySearch search;
    int count = 0;
    if (search.Start(folder, files.suffixes)) {
        for (; search.HasEntry(); search.Next()) ++count;
    }
    search.Close();
    // At least 1, so that RandomBelow has a range and LoadFolderPhotos a record even when the
    // search finds nothing.
    return count > 0 ? count : 1;
}

void PhotoScope::Start() {
    // Picked before the sprites are made because their Respawn reads it. LoadPhotos picks again,
    // and that choice can reach a sprite only at its next respawn.
    currentPhoto = RandomBelow(photoCount);
    for (int i = 0; i < kSpriteCount; ++i) {
        sprites[i] = PhotoSprite();
        sprites[i].Init(static_cast<float>(i) * kOneOver29);
    }
    glClearColor(clearColour.x, clearColour.y, clearColour.z, 1.0f);
    LoadPhotos();
}

void PhotoScope::LoadPhotos() {
    currentPhoto = RandomBelow(photoCount);
    if (UserFolder())
        StartSlots();
    else
        LoadFolderPhotos();
    glDisable(GL_LIGHTING);
    boundPhoto = -1;
}

void PhotoScope::LoadFolderPhotos() {
    photos.reset(new TgaImage[size_t(photoCount)]());
    system::DirectorySearch search;
    search.Start(folder, files.suffixes);
    // Photos in the order the search yields them; records beyond the files
    // found stay empty, files beyond the count are not loaded.
    for (int i = 0; i < photoCount && search.HasEntry(); ++i, search.Next()) {
        if (files.cancelled != nullptr && files.cancelled()) break;
        const std::string path = folder + search.Name();
        files.load(photos[size_t(i)], path.c_str());
    }
    search.Close();
}

void PhotoScope::StartSlots() {
    // Until a picture comes the squares are plain; pictures replace a slot's
    // image in place.
    for (SlotTexture& slot : slotTextures) slot = SlotTexture{NewPictureTexture()};
    glBindTexture(GL_TEXTURE_2D, 0);
    slots = PhotoSlots();
    sourceSeconds = 0.0;
    // The driver's limit must be known before the side is chosen, and the side stored before the
    // source is made, so that its first picture can already fit.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    ChooseTextureSide();
    source = files.makeSource();
}

void PhotoScope::ChooseTextureSide() {
    textureSide = PhotoTextureSide(engine->height, maxTextureSize);
    textureSizeChanges = engine->sizeChanges;
    if (files.pictureSide) files.pictureSide->store(textureSide);
}

void PhotoScope::TakePicture() {
    const float fps = engine->framesPerSecond;
    // Counts time by frames: at 25 per second each adds 0.04 s. A rate below 1 or not a number
    // adds one second, which bounds the step.
    sourceSeconds += 1.0 / (fps >= 1.0f ? double(fps) : 1.0);
    // Pictures decoded from now on fit the window's new size.
    if (engine->sizeChanges != textureSizeChanges) ChooseTextureSide();
    if (!source || !slots.Wants(sourceSeconds)) return;
    const bool got = files.waitForPictures ? source->WaitReady(&incoming) : source->TakeReady(&incoming);
    // Drops a picture that is not a full square of 3 or 4 channels before any slot changes; side
    // 256 with 3 channels needs 196608 entries.
    if (!got || incoming.side == 0 || (incoming.channels != 3 && incoming.channels != 4) ||
        incoming.pixels.size() < size_t(incoming.side) * incoming.side * incoming.channels)
        return;
    bool shown[PhotoSlots::kCount] = {};
    for (const PhotoSprite& sprite : sprites) shown[slots.SlotOf(sprite.photoIndex)] = true;
    const int slot = slots.SlotFor(shown);
    SlotTexture& texture = slotTextures[slot];
    glBindTexture(GL_TEXTURE_2D, texture.textureName);
    UploadPictureSquare(incoming);
    texture.side = incoming.side;
    texture.channels = incoming.channels;
    slots.Filled(slot, sourceSeconds);
    // The upload bound a texture of its own, so Draw's record of the bound photo no longer holds.
    boundPhoto = -1;
}

GLuint PhotoScope::TextureOf(int index) const {
    return UserFolder() ? slotTextures[slots.SlotOf(index)].textureName : photos[size_t(index)].textureName;
}

void PhotoScope::Animate() {
    if (source) TakePicture();
    const float fps = engine->framesPerSecond;
    // From 20 to 50 the last choice stands, so the mix does not flip around one threshold: after
    // 60, a drop to 35 keeps mixing and 15 ends it.
    if (fps > 50.0f) {
        mixPhotos = true;
    } else if (!(fps >= 20.0f)) {  // below 20, or not a number
        mixPhotos = false;
    }
    for (PhotoSprite& sprite : sprites) sprite.Animate();
}

void PhotoScope::DrawScene() {
    for (PhotoSprite& sprite : sprites) sprite.Draw();
}

void PhotoScope::BeginDraw() {
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.8f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
}

void PhotoScope::EndDraw() {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glAlphaFunc(GL_ALWAYS, 0.0f);
}

// Runs once per finished pass of a square, not per frame, so transitionLength counts respawns,
// from 1 to 30. A new transition begins at step 0, where the levels equal their starting values,
// so nothing jumps.
void PhotoScope::StepTransition() {
    if (++transitionStep > transitionLength) {
        transitionStep = 0;
        transitionLength = 1 + RandomBelow(30);
        uniform = RandomBelow(2) == 0;
        currentPhoto = RandomBelow(photoCount);
        if (UnitRandom() < 0.1) engine->PickRandomMirror();

        // Each level that moves heads for the other half of its range.
        sizeFrom = sizeLevel;
        // A level of 0.3 with a random 0.4 heads for 0.5 x 1.4 = 0.7, a change of 0.4. A change
        // left at 0 holds the level.
        sizeChange = 0.0f;
        if (UnitRandom() < 0.5) {
            const float target = static_cast<float>(sizeLevel < 0.5f ? 0.5 * (1.0 + UnitRandom()) : 0.5 * UnitRandom());
            sizeChange = target - sizeFrom;
        }
        spinFrom = spinLevel;
        spinChange = 0.0f;
        if (UnitRandom() < 0.5) {
            const float target = static_cast<float>(spinLevel > 1.0f ? UnitRandom() : 1.0 + UnitRandom());
            spinChange = target - spinFrom;
        }
    }
    // Eases in and out: step 1 of 4 gives t = 0.25 and s = 0.156, and the last step gives s = 1,
    // the target.
    const float t = static_cast<float>(transitionStep) / static_cast<float>(transitionLength);
    const float s = t * t * (3.0f - 2.0f * t);
    sizeLevel = sizeFrom + s * sizeChange;
    spinLevel = spinFrom + s * spinChange;
}

void PhotoSprite::Init(float startPhase) {
    phase = startPhase;
    Respawn();
}

void PhotoSprite::Respawn() {
    const PhotoScope& scope = *PhotoScope::current;
    if (scope.uniform) {
        spinRate = scope.spinLevel;
        photoIndex = scope.currentPhoto;
    } else {
        // Spreads the spin to both sides of zero: level 0.8 with a random 0.25 gives -0.4.
        spinRate = static_cast<float>(2.0 * UnitRandom() * scope.spinLevel - scope.spinLevel);
        photoIndex = scope.mixPhotos ? RandomBelow(scope.photoCount) : scope.currentPhoto;
    }
    scale = scope.sizeLevel + kHalfSideOverSize;
    position.y = static_cast<float>(-2.4 * UnitRandom());
    position.z = static_cast<float>(kNearestSquareZ * UnitRandom());
    spinAngle = static_cast<float>(360.0 * UnitRandom());
}

void PhotoSprite::Animate() {
    PhotoScope& scope = *PhotoScope::current;
    phase += PhaseStep(scope.engine->framesPerSecond, 8.0f);
    if (phase < 0.0f) phase = std::fabs(phase);
    if (phase > 1.0f) {
        phase -= std::trunc(phase);
        // Must come before Respawn, which reads the levels and the photo that this step may
        // change.
        scope.StepTransition();
        Respawn();
    }
    // Read after StepTransition, which may have made a mirror with another edge length current.
    const float edge = scope.engine->currentMirror->edgeLength;
    position.x = edge * phase * 3.0f - edge;
    spinAngle += spinRate;
}

void PhotoSprite::Draw() {
    PhotoScope& scope = *PhotoScope::current;
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(-spinAngle, 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, scale);
    // Code that binds a texture elsewhere must set boundPhoto to -1, or this test could skip a
    // bind that is needed.
    if (photoIndex != scope.boundPhoto) {
        glBindTexture(GL_TEXTURE_2D, scope.TextureOf(photoIndex));
        scope.boundPhoto = photoIndex;
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glPopMatrix();
}

}  // namespace vitrelle
