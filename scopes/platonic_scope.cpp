/*
 * Keeps 120 solids flying outward on straight paths and restyles each one as it wraps. Start
 * compiles the shape lists and gives every solid a list number and a starting phase. Animate
 * advances the phases; a wrap first steps the shared mood in StepTransition, then Respawn takes a
 * new look and path from that mood and recompiles the solid's list. DrawScene only places and
 * calls those lists, while BeginDraw sets the GL state and moves the light. Solids reach the mood
 * through PlatonicScope::current, so the scope must be constructed before a solid is initialised.
 */
#include "scopes/platonic_scope.h"

#include <cmath>
#include <initializer_list>

#include "common/gl_headers.h"
#include "common/random.h"
#include "scopes/display_lists.h"
#include "scopes/engine_view.h"
#include "scopes/motion.h"

namespace vitrelle {

PlatonicScope* PlatonicScope::current = nullptr;

// The order must match AnimatedIndex: StepTransition sets targets by those indices but reads and
// writes the members through this table.
float PlatonicScope::*const PlatonicScope::kAnimated[kAnimatedCount] = {
    &PlatonicScope::solidSize,     &PlatonicScope::spin,          &PlatonicScope::hueMin,
    &PlatonicScope::hueMax,        &PlatonicScope::saturationMin, &PlatonicScope::saturationMax,
    &PlatonicScope::valueMin,      &PlatonicScope::valueMax,      &PlatonicScope::stretch,
};

namespace {

constexpr double kBaseSize = 0.1111;  // the size scale new moods start from
// Spreads the starting phases evenly from 0 to about 1: solid 60 starts near 0.504.
constexpr float kOneOver119 = 0.008403362f;
const GLfloat kLightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kLightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// The sector i decides which channels hold value, the low p and the ramp q or t. Hue 0.5 at full
// saturation and value gives h = 180, i = 3 and f = 0, hence (0, 1, 1), cyan. Hue 1 folds back to
// sector 0; larger hues do too, so callers must wrap them first.
Rgb HsvToRgb(float hue, float saturation, float value) {
    const float h = hue * 360.0f;
    if (saturation == 0.0f) return Rgb{value, value, value};
    const float x = h >= 360.0f ? 0.0f : h / 60.0f;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (i) {
        case 0: return Rgb{value, t, p};
        case 1: return Rgb{q, value, p};
        case 2: return Rgb{p, value, t};
        case 3: return Rgb{p, q, value};
        case 4: return Rgb{t, p, value};
        default: return Rgb{value, p, q};
    }
}

PlatonicScope::PlatonicScope(EngineView* owner) : Scope(owner) {
    current = this;
    solidSize = static_cast<float>(kBaseSize);
    spin = static_cast<float>(UnitRandom());
    // The range may pass 1 so that it can cross red: centre 1.2 and half width 0.3 give 0.9 to
    // 1.5. It stays within 0 to 2, so PickColor needs to take off only one turn.
    const double hueCentre = 0.5 + UnitRandom();
    const double hueHalfWidth = 0.5 * UnitRandom();
    hueMin = static_cast<float>(hueCentre - hueHalfWidth);
    hueMax = static_cast<float>(hueCentre + hueHalfWidth);
    saturationMax = static_cast<float>((UnitRandom() + 1.0) * 0.5);
    saturationMin = static_cast<float>(UnitRandom() * saturationMax);
    valueMax = static_cast<float>(0.3 + 0.7 * UnitRandom());
    valueMin = static_cast<float>(UnitRandom() * valueMax);
    stretch = static_cast<float>(6.0 * UnitRandom());
    uniform = FairCoin();
    uniformShape = 1 + RandomBelow(3);
    blend = FairCoin();
    trails = FairCoin();
    glow = FairCoin();
}

// Runs once per wrap, hidden solids included. transitionLength starts at 0, so the first call
// already begins a transition. The targets are reached when the step equals the length, and the
// call after that chooses new ones.
void PlatonicScope::StepTransition() {
    if (++transitionStep > transitionLength) {
        transitionStep = 0;
        transitionLength = 1 + RandomBelow(120);
        uniform = FairCoin();
        uniformShape = 0;
        if (UnitRandom() < 0.1) engine->PickRandomMirror();
        if (UnitRandom() < 0.5) blend = FairCoin();
        trails = RandomBelow(4) == 0;
        glow = FairCoin();

        // Target of each animated parameter; it keeps its value unless set.
        float target[kAnimatedCount];
        for (int p = 0; p < kAnimatedCount; ++p) target[p] = this->*kAnimated[p];
        if (UnitRandom() < 0.5) target[kStretch] = float(stretch > 3.0f ? 3.0 * UnitRandom() : 6.0 * UnitRandom());
        if (UnitRandom() < 0.5)
            target[kSize] = float(solidSize >= kBaseSize ? kBaseSize * UnitRandom() : kBaseSize * (1.0 + UnitRandom()));
        if (UnitRandom() < 0.5) target[kSpin] = float(spin > 2.0f ? 2.0 * UnitRandom() : 2.0 + 2.0 * UnitRandom());

        const double hueCentre = 0.5 + UnitRandom();
        const double hueHalfWidth = 0.5 * UnitRandom();
        target[kHueMin] = float(hueCentre - hueHalfWidth);
        target[kHueMax] = float(hueCentre + hueHalfWidth);

        // 0.7 in double: a level of exactly 0.7f lies below it and heads high.
        target[kSaturationMax] = float(saturationMax < 0.7 ? 0.7 + 0.3 * UnitRandom() : 0.3 + 0.4 * UnitRandom());
        target[kSaturationMin] = float(UnitRandom() * target[kSaturationMax]);

        // A hue range wider than half the circle forces a bright target, even when the mood is
        // bright already.
        const bool brighten = valueMax < 0.7 || target[kHueMax] - target[kHueMin] > 0.5f;
        target[kValueMax] = float(brighten ? 0.7 + 0.3 * UnitRandom() : 0.7 * UnitRandom());
        target[kValueMin] = float(UnitRandom() * target[kValueMax]);

        for (int p = 0; p < kAnimatedCount; ++p) {
            // Starting from the values just reached keeps the mood continuous; an untouched
            // parameter gets a change of 0.
            transitionStart[p] = this->*kAnimated[p];
            transitionChange[p] = target[p] - transitionStart[p];
        }
    }

    // The length is at least 1, so the division is defined. Step 15 of 60 gives t = 0.25 and s =
    // 0.156; s is exactly 1 at the last step.
    const float t = static_cast<float>(transitionStep) / static_cast<float>(transitionLength);
    const float s = t * t * (3.0f - 2.0f * t);
    for (int p = 0; p < kAnimatedCount; ++p) this->*kAnimated[p] = transitionStart[p] + s * transitionChange[p];
}

Rgb PlatonicScope::PickColor() {
    float hue = hueMax, saturation = saturationMax, value = valueMax;
    if (!uniform) {
        hue = static_cast<float>(hueMin + UnitRandom() * (hueMax - hueMin));
        saturation = static_cast<float>(saturationMin + UnitRandom() * (saturationMax - saturationMin));
        value = static_cast<float>(valueMin + UnitRandom() * (valueMax - valueMin));
    }
    if (hue > 1.0f) hue -= 1.0f;
    return HsvToRgb(hue, saturation, value);
}

void PlatonicScope::BuildShapes() {
    // The dodecahedron is compiled before the icosahedron.
    for (int index : {0, 1, 2, 3, 4, 6, 5}) shapes[index] = MakePlatonicShape(index);
}

void PlatonicScope::Start() {
    BuildShapes();
    for (int i = 0; i < kSolidCount; ++i)
        solids[i].Init(int(kPlatonicSolidListBase) + i, static_cast<float>(i) * kOneOver119);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void PlatonicScope::Animate() {
    for (PlatonicSolid& solid : solids) solid.Animate();
}

void PlatonicScope::DrawScene() {
    // The list stores the position as it is now, and GL transforms it by the modelview matrix
    // current at each replay, so the light follows the transform of the image being drawn.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    for (const PlatonicSolid& solid : solids) solid.Draw();
}

void PlatonicScope::BeginDraw() {
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The solids' lists scale the geometry, which changes the length of its normals; without this
    // the lighting would vary with size.
    glEnable(GL_NORMALIZE);

    // Moved after loading: the next frame's scene list is lit from here.
    const double t = engine->elapsedSeconds;
    // One turn at radius 4 takes about 63 seconds, while z swings between -1 and 1 over about 122.
    lightPosition[0] = static_cast<float>(4.0 * std::cos(0.1 * t));
    lightPosition[1] = static_cast<float>(4.0 * std::sin(0.1 * t));
    lightPosition[2] = static_cast<float>(std::sin(0.051317 * t));
    lightPosition[3] = 1.0f;

    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void PlatonicScope::EndDraw() { glDisable(GL_BLEND); }

// The list number must be set before Respawn compiles into it. The alphas are set only here, as
// Respawn writes just the colour channels.
void PlatonicSolid::Init(int list, float startPhase) {
    phase = startPhase;
    listNumber = list;
    diffuse[3] = 1.0f;
    specular[3] = 1.0f;
    Respawn();
    visible = RandomBelow(5) == 0;
}

// About one solid in five, 24 of 120 on average, is shown per flight. A hidden one keeps its old
// list and path, but still advances and gets another chance at its next wrap.
void PlatonicSolid::Respawn() {
    visible = RandomBelow(5) == 0;
    if (!visible) return;

    PlatonicScope& mood = *PlatonicScope::current;
    float stretchFactor, size;
    int shape;
    if (mood.uniform) {
        stretchFactor = mood.stretch + 1.0f;
        spinRate = mood.spin;
        size = static_cast<float>(mood.solidSize + 0.05);
        shape = mood.uniformShape;
    } else {
        stretchFactor = static_cast<float>(1.0 + UnitRandom() * mood.stretch);
        spinRate = static_cast<float>(2.0 * UnitRandom() * mood.spin - mood.spin);
        size = static_cast<float>(0.05 + UnitRandom() * mood.solidSize);
        shape = RandomBelow(kPlatonicShapeCount);
    }
    // These shapes keep their proportions; a factor of exactly 1 also skips the stretching
    // glScalef below.
    if (shape == 0 || shape == 2 || shape == 4) stretchFactor = 1.0f;

    const Rgb colour = mood.PickColor();
    diffuse[0] = colour.r;
    diffuse[1] = colour.g;
    diffuse[2] = colour.b;

    const float d = static_cast<float>(0.1 + 0.9 * UnitRandom());
    specular[0] = specular[1] = specular[2] = d;
    shininess = 90.0f + 30.0f * d;

    const float rx = static_cast<float>(360.0 * UnitRandom());
    const float ry = static_cast<float>(360.0 * UnitRandom());
    spinAngle = static_cast<float>(360.0 * UnitRandom());

    // Straight out along a ray inside the wedge, from k behind the centre to k + 4 out.
    const double direction = (270.0 + UnitRandom() * mood.engine->currentMirror->wedgeAngle) * double(kDegToRad);
    // With size 0.1 and stretch 3, k is 0.3: the path starts 0.3 behind the centre and is 4.6
    // long, ending 4.3 out.
    const float k = size * stretchFactor;
    const double c = std::cos(direction), s = std::sin(direction);
    pathStart[0] = static_cast<float>(-k * c);
    pathStart[1] = static_cast<float>(-k * s);
    pathDelta[0] = static_cast<float>((2.0f * k + 4.0f) * c);
    pathDelta[1] = static_cast<float>((2.0f * k + 4.0f) * s);

    // GL copies the material values at compile time, so a new look needs a new list. glNewList
    // cannot be nested, so Respawn must not run while the scene list is being recorded.
    glNewList(GLuint(listNumber), GL_COMPILE);
    glRotatef(rx, 1.0f, 0.0f, 0.0f);
    glRotatef(ry, 0.0f, 1.0f, 0.0f);
    glScalef(size, size, size);
    // Narrows x as much as it lengthens y, which keeps the volume.
    if (stretchFactor != 1.0f) glScalef(1.0f / stretchFactor, stretchFactor, 1.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glCallList(GLuint(shape) + kShapeListBase);
    glEndList();
}

void PlatonicSolid::Animate() {
    phase += PhaseStep(PlatonicScope::current->engine->framesPerSecond, 16.0f);
    if (phase < 0.0f) phase = std::fabs(phase);
    if (phase > 1.0f) {
        // Keeps the overshoot, so 1.02 resumes at 0.02. However large the step, it counts as one
        // wrap.
        phase -= std::trunc(phase);
        PlatonicScope::current->StepTransition();
        Respawn();
    }
    position.Set(pathStart[0] + phase * pathDelta[0], pathStart[1] + phase * pathDelta[1], 3.0f * phase);
    spinAngle += spinRate;
}

void PlatonicSolid::Draw() const {
    if (!visible) return;
    // The solid's list leaves its rotations and scales on the matrix, so the push and pop keep
    // them from the next solid.
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);
    glCallList(GLuint(listNumber));
    glPopMatrix();
}

}  // namespace vitrelle
