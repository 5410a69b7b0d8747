/*
 * Builds the engine and keeps its window size and current mirror. Construction order matters:
 * seed, viewport, mirror table and a random pick from it come first, so the scope starts with them
 * in place; depth state, clock and glow textures follow. RenderFrame then works from the size,
 * mirror and glow path left here.
 */
#include "engine/scope_engine.h"

#include <ctime>
#include <vector>

#include "common/gl_headers.h"
#include "common/random.h"
#include "engine/engine_state.h"
#include "engine/glut_init.h"

namespace vitrelle {
namespace {

constexpr int kSectorCounts[ScopeEngine::kMirrorConfigCount] = {10, 12, 14, 16, 18, 20, 22};

void CreateGlowTexture() {
    EngineState& state = Engine();
    glGenTextures(1, &state.glowTexture);
    glBindTexture(GL_TEXTURE_2D, state.glowTexture);
    const std::vector<unsigned char> zeros(size_t(kGlowSize) * kGlowSize * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, kGlowSize, kGlowSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    // Only level 0 exists: the default minifying filter wants mipmaps, and without them the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Its level 0 is defined by the first sum, at the side that sum has.
void CreateGlowSumTexture() {
    EngineState& state = Engine();
    glGenTextures(1, &state.glowSumTexture);
    glBindTexture(GL_TEXTURE_2D, state.glowSumTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

// Leaves the modelview matrix current, which RenderFrame's glLoadIdentity relies on.
void ScopeEngine::SetViewport(int viewWidth, int viewHeight) {
    width = viewWidth;
    height = viewHeight;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewDegrees, static_cast<double>(width) / static_cast<double>(height), 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
}

void ScopeEngine::Resize(int viewWidth, int viewHeight) {
    // A zero height would spoil the aspect ratio's division, and an unchanged size would force
    // full frames for nothing.
    if (viewWidth <= 0 || viewHeight <= 0 || (viewWidth == width && viewHeight == height)) return;
    SetViewport(viewWidth, viewHeight);
    ++sizeChanges;
    EngineState& state = Engine();
    // Raised, never lowered: RenderFrame takes one off per frame, so at least two full frames
    // follow.
    if (state.forcedClearFrames < 2) state.forcedClearFrames = 2;
}

ScopeEngine::ScopeEngine(int viewWidth, int viewHeight, int scopeTypes, const EngineSeams& seams) {
    EnsureGlutInitialized();  // before any scope starts
    (void)scopeTypes;  // the mask is stored by the shell; it never picks the scope
    // Comes before PickRandomMirror, the first draw here, so that a fixed seed repeats the mirror
    // choice.
    SeedRandom(seams.fixedSeed ? seams.seed : static_cast<uint32_t>(std::time(nullptr)));
    SetViewport(viewWidth, viewHeight);

    scopeType = seams.scopeType;
    for (int i = 0; i < kMirrorConfigCount; ++i) mirrorConfigs[i] = MirrorConfig::ForSectors(kSectorCounts[i]);
    PickRandomMirror();
    mirrorsOn = true;
    framesPerSecond = 10.0f;

    ScopeFactoryFn factory = seams.factory != nullptr ? seams.factory : &ScopeFactory;
    scope = factory(scopeType, this);
    if (scope) scope->Start();

    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    Engine().clock.StartClock();
    CreateGlowTexture();
    glowPath = ResolveGlowPath(seams.glow, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (glowPath == GlowPath::kComposite) CreateGlowSumTexture();
}

// The scope goes with its unique_ptr; GL objects go with the context.
ScopeEngine::~ScopeEngine() = default;

// UnitRandom stays below 1, so even the top draw, 32767, gives just under 7 and truncates to index
// 6.
void ScopeEngine::PickRandomMirror() { currentMirror = &mirrorConfigs[RandomBelow(kMirrorConfigCount)]; }

void ScopeEngine::SetMirror(int index) {
    // A negative index would otherwise reach outside the table.
    const int wrapped = ((index % kMirrorConfigCount) + kMirrorConfigCount) % kMirrorConfigCount;
    // Indices wrap both ways: -1 becomes 6, 7 becomes 0.
    currentMirror = &mirrorConfigs[wrapped];
}

}  // namespace vitrelle
