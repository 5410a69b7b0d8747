// The Photos scope: 30 spinning squares, each showing a photo, drift across
// the wedge with blending and an alpha test, so that a photo shows holes
// where its alpha is below 0.8. A size level and a spin level (degrees per
// frame) wander in smoothstep transitions counted in sprite wraps. The
// photos come one of two ways: the TGA files of a folder, each loaded into
// a record of its own at Start; or the pictures of a user's folder, decoded
// away from the frame loop and uploaded into 30 slot textures as they come.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/vec3.h"
#include "pictures/square_picture.h"
#include "pictures/tga_image.h"
#include "scopes/photo_slots.h"
#include "scopes/scope.h"

namespace vitrelle {

// The factory's photo folder, below the current directory.
extern const char* const kPhotoFolder;

// Which entries of the folder are photos, and how each one loads: by
// default every "*.tga" entry through LoadTga; with makeSource, the
// pictures of a user's folder.
struct PhotoFiles {
    std::vector<std::string> suffixes{".tga"};
    bool (*load)(TgaImage& record, const char* path) = &LoadTga;
    // Asked before each file: true leaves the rest unloaded (empty records),
    // so that a folder of large pictures does not hold up an end signal.
    bool (*cancelled)() = nullptr;
    // A user's folder instead: the pictures come from the source this makes
    // (found and decoded away from the frame loop), 30 photo indices.
    std::function<std::unique_ptr<PictureSource>()> makeSource;
    // Each picture is waited for when it is due, so that the same seed
    // gives the same frames (vitrelle-render); the saver never waits.
    bool waitForPictures = false;
    // With makeSource: the side the source decodes its next pictures to,
    // which the scope sets from the window (PhotoTextureSide) and the
    // source's worker reads.
    std::shared_ptr<std::atomic<unsigned>> pictureSide;
};

// A new square's half side is sizeLevel (at most 1) plus this; its z is
// below kNearestSquareZ, the nearest it comes to the camera. Scene units.
constexpr float kHalfSideOverSize = 0.25f;
constexpr float kLargestHalfSide = 1.0f + kHalfSideOverSize;
constexpr double kNearestSquareZ = 2.0;
// The side of a user's picture's texture in a window `windowHeight` pixels
// high: the smallest power of two at or above the largest side in pixels a
// square can take there, from 64 up to 1024 and maxTextureSize.
unsigned PhotoTextureSide(int windowHeight, int maxTextureSize);

// A slot of a user's folder: its texture and the square picture last
// uploaded into it (side 0 until one came; the square is then plain).
struct SlotTexture {
    GLuint textureName = 0;
    unsigned side = 0;
    unsigned channels = 0;  // 3 RGB, 4 RGBA
};

struct PhotoSprite {
    Vec3 position;  // x from the phase every frame; y and z at respawn
    float phase = 0.0f;
    float scale = 0.0f;  // half the side of the square
    float spinRate = 0.0f;
    float spinAngle = 0.0f;
    int photoIndex = 0;

    void Init(float startPhase);
    void Respawn();
    void Animate();
    void Draw();
};

class PhotoScope : public Scope {
public:
    static constexpr int kSpriteCount = 30;

    // `photoFolder` is a prefix ending with a path separator ("Photos/").
    PhotoScope(EngineView* owner, const std::string& photoFolder, bool mix, float red, float green, float blue,
               const PhotoFiles& photoFiles = PhotoFiles());

    void Start() override;
    void Animate() override;
    void DrawScene() override;
    void BeginDraw() override;
    void EndDraw() override;

    void LoadPhotos();
    // Whether the photos are a user's folder's (makeSource).
    bool UserFolder() const { return bool(files.makeSource); }
    // A TGA folder: its matching entries counted (at least 1), and each
    // loaded into its record.
    int CountFolderPhotos() const;
    void LoadFolderPhotos();
    // A user's folder: the slots' textures, without a picture, and the source.
    void StartSlots();
    // A user's folder: the side its next pictures are decoded to, from the
    // window's height now.
    void ChooseTextureSide();
    void StepTransition();
    // A user's folder: takes the next picture when one is due and ready,
    // and uploads it into its slot's texture (at most one per frame).
    void TakePicture();
    // The texture that photo index `index` shows.
    GLuint TextureOf(int index) const;

    static PhotoScope* current;

    PhotoSprite sprites[kSpriteCount];
    float sizeLevel = 1.0f;
    float spinLevel = 0.0f;
    int transitionStep = 0;
    int transitionLength = 0;
    bool uniform = false;
    float sizeFrom = 0.0f, spinFrom = 0.0f;
    float sizeChange = 0.0f, spinChange = 0.0f;
    int currentPhoto = 0;
    int boundPhoto = -1;
    int photoCount = 0;
    std::unique_ptr<TgaImage[]> photos;  // a TGA folder only
    Vec3 clearColour;
    bool mixPhotos = false;
    std::string folder;
    PhotoFiles files;
    // A user's folder only.
    std::unique_ptr<PictureSource> source;
    PhotoSlots slots;
    SlotTexture slotTextures[PhotoSlots::kCount];
    SquarePicture incoming;
    double sourceSeconds = 0.0;  // scope time, from the frame rate
    unsigned textureSide = 0;    // what pictures are decoded to now
    int textureSizeChanges = 0;  // the engine's sizeChanges it was chosen at
    int maxTextureSize = 0;      // GL_MAX_TEXTURE_SIZE
};

}  // namespace vitrelle
