#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scope_engine.h"
#include "scopes/photo_scope.h"
#include "scopes/user_photo_factory.h"
#include "system/perf_counter.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/gl_harness.h"
#include "tests/support/hostile_files.h"
#include "tests/support/picture.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/scripted_random.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tga_fixtures.h"

namespace vitrelle {
namespace {

using test::MakeTga;

// A size x size photo, left half opaque red, right half red with `rightAlpha`.
std::vector<uint8_t> HalfPhoto(int size, int depth, uint8_t rightAlpha) {
    // The rows are all alike, so the row order of the file makes no difference to what is shown.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // TGA stores blue first, so 0, 0, 255 is red.
            pixels.insert(pixels.end(), {0, 0, 255});
            // Only 32-bit photos carry alpha; at 24 bits rightAlpha has no effect.
            if (depth == 32) pixels.push_back(x < size / 2 ? 255 : rightAlpha);
        }
    return MakeTga({0, 0, 2, 0, 0, uint16_t(size), uint16_t(size), uint8_t(depth), 0}, pixels);
}

class PhotoScopeTest : public test::EngineTest {
protected:
    // A fresh folder for photos, given as a prefix ending with '/'; removed
    // after the engine that reads it.
    std::string NewFolder(const std::string& name) const { return temp_.Folder(name) + "/"; }

    static std::string& Folder() {
        static std::string folder;
        return folder;
    }
    // An engine whose type 2 scope reads Folder().
    PhotoScope& Make(const std::string& folder, int size = 64) {
        Folder() = folder;
        auto factory = [](int, EngineView* engine) -> std::unique_ptr<Scope> {
            return std::make_unique<PhotoScope>(engine, Folder(), false, 1.0f, 1.0f, 0.8f);
        };
        MakeEngine(size, size, Seams(factory, 2, 5));
        return *static_cast<PhotoScope*>(engine_->scope.get());
    }
    // A user's folder in the seed's order, decoded by the build's decoder
    // program.
    static UserPhotoOptions InOrder() {
        UserPhotoOptions order;
        order.deterministic = true;
        order.decoder = VITRELLE_DECODER_PATH;
        return order;
    }
    // The same with a folder of the user's, its pictures loaded.
    PhotoScope& MakeUser(const std::string& folder, int size = 64, int height = 0) {
        MakeEngine(size, height > 0 ? height : size, Seams(UserPhotoScopeFactory(folder, InOrder()), 2, 5));
        auto& scope = *static_cast<PhotoScope*>(engine_->scope.get());
        // Each call waits for the next picture, until none comes.
        for (int i = 0; i <= PhotoSlots::kCount; ++i) scope.TakePicture();
        return scope;
    }
    // One square, facing the camera: by default upright, filling most of
    // the view.
    static void DrawOneSquare(PhotoScope& scope, float spinAngle = 0.0f, float scale = 4.0f) {
        PhotoSprite& sprite = scope.sprites[0];
        sprite.position.Set(0.0f, 0.0f, 0.0f);
        sprite.spinAngle = spinAngle;
        sprite.scale = scale;
        sprite.photoIndex = 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 5.5, 0, 0, 0, 0, 1, 0);
        glColor3f(1, 1, 1);
        scope.BeginDraw();
        sprite.Draw();
        scope.EndDraw();
    }

    const test::TempDir temp_{"photos"};
};

TEST_F(PhotoScopeTest, EmptyOrMissingFolderGivesOneEmptyRecordAndPlainSquares) {
    const std::string empty = NewFolder("empty");
    // A file with another extension must count as little as no file at all.
    test::WriteBytes(empty + "notes.txt", {1, 2, 3});
    for (const std::string& folder : {empty, empty + "missing/"}) {
        SCOPED_TRACE(folder);
        VITRELLE_GL_CONTEXT(gl, 128, 128);
        PhotoScope& scope = Make(folder, 128);
        // One record even without photos, so that index 0 is valid for each sprite; its texture
        // name 0 means untextured.
        EXPECT_EQ(scope.photoCount, 1);
        EXPECT_EQ(scope.photos[0].textureName, 0u);
        EXPECT_EQ(scope.boundPhoto, -1);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        for (const PhotoSprite& s : scope.sprites) EXPECT_EQ(s.photoIndex, 0);
        counter_.Advance(33333333);
        ASSERT_TRUE(engine_->RenderFrame(kFlagMirrorsOn | 4));
        // Untextured white squares on the pale yellow background.
        const test::Picture p = test::Picture::Read(gl, GL_BACK);
        const test::Rgba corner = p.At(1, 1);
        EXPECT_EQ(corner.r, 255);
        // The background's blue is the 0.8 given to the scope in Make: 0.8 * 255 = 204. White
        // squares differ from it only in blue, which is why the count below asks for 255 there.
        EXPECT_NEAR(corner.b, 204, 1);
        EXPECT_GT(p.Count([](test::Rgba c) { return c.r == 255 && c.g == 255 && c.b == 255; }), 100);
    }
}

TEST_F(PhotoScopeTest, PhotosAreCountedAndLoadedInNameOrder) {
    const std::string folder = NewFolder("three");
    // Written out of name order and with mixed-case extensions: the photos must still come as a,
    // b, c. The widths 2 and 4 tell the first two apart.
    test::WriteBytes(folder + "b.TGA", HalfPhoto(4, 24, 0));
    test::WriteBytes(folder + "a.tga", HalfPhoto(2, 32, 0));
    test::WriteBytes(folder + "c.Tga", {1, 2, 3});  // counted, refused
    // Has a photo's extension but no valid content, so it takes an index with no texture.
    test::WriteBytes(folder + "d.png", HalfPhoto(4, 24, 0));
    // The .png entry holds valid TGA bytes, yet a plain folder goes by the extension and leaves it
    // out.
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(folder);
    ASSERT_EQ(scope.photoCount, 3);
    EXPECT_EQ(scope.photos[0].width, 2u);
    EXPECT_EQ(scope.photos[1].width, 4u);
    EXPECT_NE(scope.photos[0].textureName, 0u);
    EXPECT_NE(scope.photos[1].textureName, 0u);
    EXPECT_EQ(scope.photos[2].textureName, 0u);
    EXPECT_GE(scope.currentPhoto, 0);
    EXPECT_LT(scope.currentPhoto, 3);
}

TEST_F(PhotoScopeTest, OrderIsByUpperCasedNameAsNtfsYieldsIt) {
    // Byte order would give B, _c, a; lower-cased order _c, a, B.
    const std::string folder = NewFolder("order");
    // Upper-cased, the names begin with A, B and '_', and '_' sorts after the capital letters. The
    // expected order is a, B, _c.
    test::WriteBytes(folder + "_c.tga", HalfPhoto(3, 24, 0));
    test::WriteBytes(folder + "B.tga", HalfPhoto(2, 24, 0));
    test::WriteBytes(folder + "a.tga", HalfPhoto(1, 24, 0));
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(folder);
    ASSERT_EQ(scope.photoCount, 3);
    // Each width names its file: 1 is a, 2 is B, 3 is _c.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scope.photos[size_t(i)].width, unsigned(i + 1));
}

TEST_F(PhotoScopeTest, EntriesThatAreNotPhotoFilesAreRefusedAndTheOthersShow) {
    // Good photos first and last, every hostile kind between them.
    const std::string folder = NewFolder("hostile");
    // Runs parallel to the files in name order: entry i tells whether photo i should have a
    // texture.
    std::vector<bool> good = {true};
    test::WriteBytes(folder + "a.tga", HalfPhoto(2, 24, 0));
    char name = 'b';
    for (const test::HostileEntry& entry : test::HostileEntries()) {
        // An entry that could not be made here adds neither a letter nor an expectation, so names
        // and expectations stay in step.
        if (test::MakeHostile(entry, folder + name + ".tga")) {
            good.push_back(false);
            ++name;
        }
    }
    test::WriteBytes(folder + name + ".tga", HalfPhoto(4, 32, 255));
    good.push_back(true);

    VITRELLE_GL_CONTEXT(gl, 128, 128);
    PhotoScope& scope = Make(folder, 128);
    // Refused entries are still counted. Were they dropped, the indexes compared below would
    // shift.
    ASSERT_EQ(scope.photoCount, int(good.size()));
    for (size_t i = 0; i < good.size(); ++i) EXPECT_EQ(scope.photos[i].textureName != 0, good[i]) << i;
    // A frame of the last photo only: red squares, drawn without a GL error.
    scope.uniform = true;
    // The last photo comes after the refused ones, so showing it proves that they did not stop the
    // loading.
    scope.currentPhoto = scope.photoCount - 1;
    // A sprite takes its photo when it respawns, so each is respawned after the choice has been
    // made.
    for (PhotoSprite& sprite : scope.sprites) sprite.Respawn();
    counter_.Advance(33333333);
    engine_->RenderFrame(kFlagMirrorsOn | 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const test::Picture p = test::Picture::Read(gl, GL_BACK);
    EXPECT_GT(p.Count([](test::Rgba c) { return c.r == 255 && c.g < 40 && c.b < 40; }), 100);
}

TEST_F(PhotoScopeTest, FrameRateDecidesWhetherPhotosMix) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(NewFolder("mix"));
    struct Case {
        float fps;
        bool before, after;
    };
    // Mixing starts above 50 frames a second and stops below 20. From 20 to 50, both ends
    // included, it stays as it was, so a rate hovering near one limit does not toggle it. NaN
    // counts as slow.
    const Case table[] = {
        {50.0f, false, false}, {50.0f, true, true},   {20.0f, false, false}, {20.0f, true, true},
        {50.5f, false, true},  {19.5f, true, false},  {NAN, true, false},    {1e6f, false, true},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.fps);
        // Set for each row, because the result depends on the previous state as well as on the
        // rate.
        scope.mixPhotos = c.before;
        engine_->framesPerSecond = c.fps;
        scope.Animate();
        EXPECT_EQ(scope.mixPhotos, c.after);
    }
}

TEST_F(PhotoScopeTest, FirstFrameWrapsSprite29AndUniformSpritesAgree) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(NewFolder("wrap"));
    EXPECT_EQ(scope.sprites[29].phase, 1.0f);
    // No transition is under way at the start; the first frame begins one of 1 to 30 steps.
    EXPECT_EQ(scope.transitionLength, 0);
    counter_.Advance(33333333);
    engine_->RenderFrame(kFlagMirrorsOn);
    EXPECT_GE(scope.transitionLength, 1);
    EXPECT_LE(scope.transitionLength, 30);
    EXPECT_LT(scope.sprites[29].phase, 0.01f);

    scope.uniform = true;
    // Mixing is left on to show that uniform sprites follow the scope's levels and current photo
    // all the same.
    scope.mixPhotos = true;
    scope.photoCount = 1;
    scope.spinLevel = 1.25f;
    scope.sizeLevel = 0.5f;
    for (int i : {3, 17}) {
        scope.sprites[i].Respawn();
        EXPECT_EQ(scope.sprites[i].spinRate, 1.25f);
        EXPECT_EQ(scope.sprites[i].photoIndex, scope.currentPhoto);
        // A size level of 0.5 gives a scale of 0.75, the same for both sprites.
        EXPECT_EQ(scope.sprites[i].scale, 0.75f);
    }
    // Not uniform with no spin: new sprites do not turn.
    scope.uniform = false;
    scope.spinLevel = 0.0f;
    scope.sprites[5].Respawn();
    EXPECT_EQ(scope.sprites[5].spinRate, 0.0f);
}

TEST_F(PhotoScopeTest, LevelsHeadForTheOtherHalf) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(NewFolder("levels"));
    // The largest number the script feeds in; top is the unit value it turns into.
    constexpr int kTop = 32767;
    const double top = kTop * double(kUnitRandomScale);
    struct Case {
        float size, spin, sizeTarget, spinTarget;
    };
    // Each level moves to the other half of its range. Size 0.4 lies in the lower half and goes to
    // 0.5 * (1 + top); spin 1.5 lies in the upper half and goes to top. The second case sits on
    // the borders: size 0.5 counts as upper and heads down, spin 1.0 counts as lower and heads up.
    for (const Case& c : {Case{0.4f, 1.5f, float(0.5 * (1 + top)), float(top)},
                          Case{0.5f, 1.0f, float(0.5 * top), float(1 + top)}}) {
        SCOPED_TRACE(c.size);
        scope.sizeLevel = c.size;
        scope.spinLevel = c.spin;
        // With both at zero no transition is running, so the next step starts one and draws the
        // scripted numbers.
        scope.transitionStep = scope.transitionLength = 0;
        // length, uniform, photo, mirror? (no), size? target, spin? target.
        test::ScriptedRandom script{0, 0, 0, kTop, 0, kTop, 0, kTop};
        scope.StepTransition();
        // A scripted 0 gives the shortest length, 1, so the step after the starting one already
        // reaches the targets.
        EXPECT_EQ(scope.transitionLength, 1);
        EXPECT_EQ(scope.sizeLevel, c.size);  // s = 0 on the starting step
        scope.StepTransition();
        EXPECT_FLOAT_EQ(scope.sizeLevel, c.sizeTarget);
        EXPECT_FLOAT_EQ(scope.spinLevel, c.spinTarget);
    }
}

TEST_F(PhotoScopeTest, AlphaBelowPointEightShowsHoles) {
    struct Case {
        int depth;
        uint8_t rightAlpha;
        bool holes;
    };
    // 150 / 255 is about 0.59, below 0.8, so those pixels are dropped. 210 / 255 is about 0.82 and
    // passes; blending then lets through 0.18 of the background, a green of about 45, which stays
    // under the limit of 64. A 24-bit photo is opaque.
    for (const Case& c : {Case{32, 150, true}, Case{32, 210, false}, Case{24, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, alpha " << int(c.rightAlpha));
        // Both numbers go into the name, so each case has a folder holding its one photo.
        const std::string folder = NewFolder("alpha" + std::to_string(c.depth) + "-" + std::to_string(c.rightAlpha));
        test::WriteBytes(folder + "photo.tga", HalfPhoto(8, c.depth, c.rightAlpha));
        VITRELLE_GL_CONTEXT(gl, 128, 128);
        PhotoScope& scope = Make(folder, 128);
        DrawOneSquare(scope);
        const test::Picture p = test::Picture::Read(gl, GL_BACK);
        // Columns 40 and 88 lie 24 pixels on either side of the centre, one in each half of the
        // photo.
        const test::Rgba left = p.At(40, 64), right = p.At(88, 64);
        EXPECT_EQ(left.r, 255);
        EXPECT_EQ(left.g, 0);
        if (c.holes) {
            EXPECT_EQ(right.g, 255) << "background shows through";
            EXPECT_NEAR(right.b, 204, 1);
        } else {
            EXPECT_LT(right.g, 64) << "drawn, blended by its alpha";
            EXPECT_EQ(right.r, 255);
        }
    }
}

// A folder of the user's: PNG and JPEG beside TGA, each picture that decodes
// in a slot of its own as a centred square, every photo index showing one of
// them (index i the slot i mod their number); files that fail take none.
TEST_F(PhotoScopeTest, UserFolderFillsItsSlotsWithThePicturesThatDecode) {
    const std::string folder = NewFolder("user");
    test::WriteBytes(folder + "a.png", test::MakeFlatPng(2, 1, 255, 0, 0, 255));
    test::WriteBytes(folder + "B.JPG", test::MakeFlatJpeg(8, 8, 0, 255, 0));
    test::WriteBytes(folder + "c.tga", HalfPhoto(4, 24, 0));
    test::WriteBytes(folder + "d.png", {0x89, 'P', 'N', 'G'});  // refused: no slot
    test::WriteBytes(folder + "e.txt", {1, 2, 3});
    test::WriteBytes(folder + "f.jpeg", test::MakeFlatJpeg(16, 8, 0, 0, 255));
    test::WriteBytes(folder + "g.tga", test::MakeTga({0, 0, 2, 0, 0, 2048, 512, 24, 0},
                                                    std::vector<uint8_t>(size_t(2048) * 512 * 3, 200)));
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    MakeEngine(64, 64, Seams(UserPhotoScopeFactory(folder.substr(0, folder.size() - 1), InOrder()), 2, 5));
    PhotoScope& scope = *static_cast<PhotoScope*>(engine_->scope.get());
    ASSERT_EQ(scope.photoCount, 30);
    // One picture per frame, each waited for here; the uploads put back the
    // unpack alignment they change for their tightly packed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    for (int frame = 0; frame < 8; ++frame) engine_->RenderFrame(4 | kFlagMirrorsOn);
    ASSERT_EQ(scope.slots.Loaded(), 5);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    // Each texture's side, and the channels its slot records.
    // Each texture's side (the large TGA's at the 64 this window takes), the
    // channels its slot records, and every level down to 1x1 defined.
    std::multiset<std::pair<GLint, unsigned>> sides;
    for (int i = 0; i < 5; ++i) {
        const SlotTexture& slot = scope.slotTextures[i];
        GLint width = 0, minFilter = 0;
        glBindTexture(GL_TEXTURE_2D, slot.textureName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(GLint(slot.side), width);
        GLint level = 0;
        for (GLint side = width;; side /= 2, ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            EXPECT_EQ(w, side) << "slot " << i << " level " << level;
            EXPECT_EQ(h, side) << "slot " << i << " level " << level;
            if (side <= 1) break;
        }
        sides.insert({width, slot.channels});
    }
    EXPECT_EQ(sides, (std::multiset<std::pair<GLint, unsigned>>{{1, 4}, {4, 3}, {8, 3}, {8, 3}, {64, 3}}));
    EXPECT_EQ(scope.slotTextures[5].side, 0u);
    for (int index = 0; index < 30; ++index)
        EXPECT_EQ(scope.TextureOf(index), scope.slotTextures[index % 5].textureName) << index;
}

// The side of a user's picture's texture: the square's largest side on the
// window (1.25 / 3.5 of its height) rounded up to a power of two, within 64
// and 1024 and what the GL allows.
TEST(PhotoTextureSideTest, FollowsTheWindowsHeight) {
    struct Case {
        int height, maxTextureSize;
        unsigned side;
    } const cases[] = {
        {0, 16384, 64},     {150, 16384, 64},    {200, 16384, 128},  {480, 16384, 256},  {716, 16384, 256},
        {717, 16384, 512},  {1080, 16384, 512},  {1433, 16384, 512}, {1440, 16384, 1024}, {2160, 16384, 1024},
        {4320, 16384, 1024}, {1080, 256, 256},   {2160, 512, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoTextureSide(c.height, c.maxTextureSize), c.side) << c.height << " " << c.maxTextureSize;
}

// Pictures are decoded to the side the window takes when the scope starts,
// and after a resize to the side of the new size.
TEST_F(PhotoScopeTest, TextureSideFollowsTheWindow) {
    const std::string folder = NewFolder("large");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        test::WriteBytes(folder + name, test::MakeFlatJpeg(1200, 1100, 90, 90, 90));
    struct Case {
        int width, height;
        unsigned side;
    } const cases[] = {{200, 150, 64}, {1920, 1080, 512}, {2560, 1440, 1024}};
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    for (const Case& c : cases) {
        ResetEngineStateForTest();
        PhotoScope& scope = MakeUser(folder, c.width, c.height);
        ASSERT_EQ(scope.slots.Loaded(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(scope.slotTextures[i].side, c.side) << c.height;
    }
    // A preview grown to 1080 lines: the picture decoded before the resize
    // keeps its side; the next one decoded takes the new one.
    ResetEngineStateForTest();
    MakeEngine(200, 150, Seams(UserPhotoScopeFactory(folder, InOrder()), 2, 5));
    PhotoScope& scope = *static_cast<PhotoScope*>(engine_->scope.get());
    scope.TakePicture();
    engine_->Resize(1920, 1080);
    scope.TakePicture();
    scope.TakePicture();
    ASSERT_EQ(scope.slots.Loaded(), 3);
    EXPECT_EQ(scope.slotTextures[0].side, 64u);
    EXPECT_EQ(scope.slotTextures[2].side, 512u);
}

// A one-pixel checkerboard shown a few times smaller comes out grey through
// its mipmap levels; with its level 0 alone it would alias to near black or
// white.
TEST_F(PhotoScopeTest, ASmallCheckerboardIsGrey) {
    const int size = 64;  // the side a 128-line window takes: kept as it is
    std::vector<uint8_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
            pixels.insert(pixels.end(), {v, v, v, 255});
        }
    const std::string folder = NewFolder("checkers");
    test::WriteBytes(folder + "checkers.png", test::MakePng(size, size, 6 /* RGBA */, pixels));
    VITRELLE_GL_CONTEXT(gl, 128, 128);
    PhotoScope& scope = MakeUser(folder, 128);
    ASSERT_EQ(scope.slotTextures[0].side, unsigned(size));
    // The square about 14 pixels a side, turned: 4.6 texels a pixel.
    auto draw = [&] {
        scope.boundPhoto = -1;
        DrawOneSquare(scope, 30.0f, 0.6f);
        return test::Picture::Read(gl, GL_BACK);
    };
    // The spread of the 8x8 pixels at the square's centre.
    auto range = [](const test::Picture& p) {
        int low = 255, high = 0;
        for (int y = 60; y < 68; ++y)
            for (int x = 60; x < 68; ++x) {
                low = std::min<int>(low, p.At(x, y).r);
                high = std::max<int>(high, p.At(x, y).r);
            }
        return std::make_pair(low, high);
    };
    const auto mipmapped = range(draw());
    EXPECT_GE(mipmapped.first, 118);
    EXPECT_LE(mipmapped.second, 138);
    // The same texture minified from level 0 alone.
    glBindTexture(GL_TEXTURE_2D, scope.slotTextures[0].textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const auto level0 = range(draw());
    EXPECT_TRUE(level0.first < 64 || level0.second > 192) << level0.first << " to " << level0.second;
}

// Until a picture comes the squares are plain, and ending the scope never
// waits for the worker.
TEST_F(PhotoScopeTest, AFolderStillLoadingShowsPlainSquaresAndEndsAtOnce) {
    const std::string folder = NewFolder("empty-user");
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    UserPhotoOptions options;
    options.decoder = VITRELLE_DECODER_PATH;
    MakeEngine(64, 64, Seams(UserPhotoScopeFactory(folder, options), 2, 5));
    PhotoScope& scope = *static_cast<PhotoScope*>(engine_->scope.get());
    engine_->RenderFrame(4 | kFlagMirrorsOn);
    EXPECT_EQ(scope.slots.Loaded(), 0);
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, scope.TextureOf(0));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
    engine_.reset();
}

// A PNG shows upright (its top row at the top of the square), and its alpha
// below 0.8 cuts holes as a 32-bit TGA's does.
TEST_F(PhotoScopeTest, PngShowsUprightAndItsAlphaCutsHoles) {
    const int size = 8;
    // PNG rows run from the top and its channels in the order red, green, blue, alpha, unlike the
    // TGA photos above.
    std::vector<uint8_t> pixels;  // top half red, bottom half blue; right half alpha 150
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.insert(pixels.end(), {uint8_t(y < size / 2 ? 255 : 0), 0, uint8_t(y < size / 2 ? 0 : 255),
                                         uint8_t(x < size / 2 ? 255 : 150)});
    const std::string folder = NewFolder("png-alpha");
    test::WriteBytes(folder + "photo.png", test::MakePng(size, size, 6 /* RGBA */, pixels));
    VITRELLE_GL_CONTEXT(gl, 128, 128);
    PhotoScope& scope = MakeUser(folder, 128);
    DrawOneSquare(scope);
    const test::Picture p = test::Picture::Read(gl, GL_BACK);
    // Picture rows count from the bottom of the window.
    const test::Rgba topLeft = p.At(40, 88), bottomLeft = p.At(40, 40), right = p.At(88, 88);
    // Row 88 is above the centre row 64, so it must show the red first rows of the file; a flipped
    // picture would give blue.
    EXPECT_EQ(topLeft.r, 255);
    EXPECT_EQ(topLeft.b, 0);
    EXPECT_EQ(bottomLeft.r, 0);
    EXPECT_EQ(bottomLeft.b, 255);
    // Alpha 150 fails the 0.8 test, so the pale yellow 255, 255, 204 is seen in place of red,
    // whose green is 0.
    EXPECT_EQ(right.g, 255) << "background shows through";
    EXPECT_NEAR(right.b, 204, 1);
}

TEST_F(PhotoScopeTest, StateAfterEndDraw) {
    VITRELLE_GL_CONTEXT(gl, 64, 64);
    PhotoScope& scope = Make(NewFolder("state"));
    scope.BeginDraw();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint func = 0;
    GLfloat ref = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    // At or above the reference passes, so an alpha of exactly 204, which is 0.8, is still drawn.
    EXPECT_EQ(func, GL_GEQUAL);
    EXPECT_FLOAT_EQ(ref, 0.8f);
    scope.EndDraw();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    // The function goes back to GL's default as well, so the alpha test would drop nothing if it
    // were enabled again without setting one.
    EXPECT_EQ(func, GL_ALWAYS);
}

}  // namespace
}  // namespace vitrelle
