/*
 * Moves small lit shapes across the mirror wedge and draws them through two layers of display
 * lists. Start compiles the shared shapes, then a list per piece that holds its tilt, its scale
 * and a call to one of those shapes. Animate advances the pieces and recompiles a piece's list
 * when it finishes a pass, so DrawScene only has to position, spin and colour them under the
 * lighting that BeginDraw sets.
 */
#include "scopes/parlor_scope.h"

#include <cmath>
#include <new>

#include "common/gl_headers.h"
#include "common/random.h"
#include "scopes/display_lists.h"
#include "scopes/engine_view.h"
#include "scopes/motion.h"

namespace vitrelle {

// ParlorPiece::Animate reaches the frame rate and the mirror through this, so a scope must be
// constructed before a piece moves.
ParlorScope* ParlorScope::current = nullptr;

namespace {

constexpr float kOneOver30 = 0.033333335f;
constexpr int kConeList = int(kParlorPieceListBase);  // piece 0 is always the cone
const GLfloat kColours[4][3] = {
    {0.1f, 0.1f, 1.0f},  // blue
    {1.0f, 0.1f, 0.1f},  // red
    {0.1f, 1.0f, 0.1f},  // green
    {1.0f, 1.0f, 0.1f},  // yellow
};
const GLfloat kLightPosition[4] = {100.0f, 100.0f, 0.0f, 1.0f};
const GLfloat kLightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kLightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Edge 2, centred; every face counter-clockwise from outside, carrying the
// whole texture.
class TexturedCube : public ShapeList {
public:
    TexturedCube() : ShapeList(0) {
        struct Face {
            GLfloat normal[3];
            GLfloat texCoord[4][2];
            GLfloat vertex[4][3];
        };
        static const Face kFaces[6] = {
            {{0, 0, 1}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
            {{0, 0, -1}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
            {{0, 1, 0}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
            {{0, -1, 0}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
            {{1, 0, 0}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
            {{-1, 0, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
        };
        glNewList(ListNumber(), GL_COMPILE);
        glBegin(GL_QUADS);
        for (const Face& face : kFaces) {
            glNormal3fv(face.normal);
            for (int v = 0; v < 4; ++v) {
                glTexCoord2fv(face.texCoord[v]);
                glVertex3fv(face.vertex[v]);
            }
        }
        glEnd();
        glEndList();
    }
};

// A closed hexagonal prism of circumradius 0.3 from z = -3 to z = 13, in
// eight segments. Leaves the matrix scaled and translated.
class HexagonalRod : public QuadricShapeList {
public:
    // The two half turns cancel out: the first only points the bottom cap outwards, and the eight
    // segments of length 2 then stack towards +z. Caps and sides all use six slices, so their
    // edges meet.
    HexagonalRod() : QuadricShapeList(1) {
        Compile(GLU_FLAT, [](GLUquadric* q) {
            glScalef(0.3f, 0.3f, 1.0f);
            glTranslatef(0.0f, 0.0f, -3.0f);
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            gluDisk(q, 0.0, 1.0, 6, 1);  // bottom cap, facing -z
            glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
            for (int segment = 0; segment < 8; ++segment) {
                gluCylinder(q, 1.0, 1.0, 2.0, 6, 1);
                glTranslatef(0.0f, 0.0f, 2.0f);
            }
            gluDisk(q, 0.0, 1.0, 6, 1);  // top cap, facing +z
        });
    }
};

}  // namespace

std::unique_ptr<ShapeList> MakeParlorShape(int index) {
    switch (index) {
        case 0: return std::unique_ptr<ShapeList>(new (std::nothrow) TexturedCube());
        case 1: return std::unique_ptr<ShapeList>(new (std::nothrow) HexagonalRod());
        case 2: return std::unique_ptr<ShapeList>(new (std::nothrow) ConeShape(2, GLU_SMOOTH));
        default: return nullptr;
    }
}

ParlorScope::ParlorScope(EngineView* owner) : Scope(owner) { current = this; }

void ParlorScope::Start() {
    // Ten sectors make a 36 degree wedge with an edgeLength of 2 x 4 x sin(18 degrees), about
    // 2.47, so pieces travel from x = -2.47 to 4.94.
    engine->SetMirror(0);
    for (int s = 0; s < kShapeCount; ++s) shapes[s] = MakeParlorShape(s);
    for (int p = 0; p < kPieceCount; ++p) {
        pieces[p] = ParlorPiece();
        // Compiles every piece's list afresh, which matters because the Platonic solids' list
        // numbers overlap these from 9 up.
        pieces[p].Init(int(kParlorPieceListBase) + p, static_cast<float>(p) * kOneOver30);
    }
    glClearColor(1.0f, 1.0f, 0.9f, 1.0f);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
}

void ParlorScope::Animate() {
    for (ParlorPiece& piece : pieces) piece.Animate();
}

void ParlorScope::DrawScene() {
    // OpenGL transforms a light's position by the modelview matrix in force at this call, so it
    // belongs with the scene, not in Start.
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    for (const ParlorPiece& piece : pieces) piece.Draw();
}

void ParlorScope::BeginDraw() {
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    // The lists scale the shapes, and their normals with them; without this the lighting would be
    // wrong.
    glEnable(GL_NORMALIZE);
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ParlorScope::EndDraw() {
    glDisable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
}

void ParlorPiece::Init(int list, float startPhase) {
    phase = startPhase;
    listNumber = list;
    Respawn();
}

void ParlorPiece::Respawn() {
    // Piece 0 stays the cone at every respawn; the others draw 0 or 1, a cube or a rod.
    shapeIndex = listNumber == kConeList ? 2 : RandomBelow(2);
    size = 0.1f;
    const GLfloat* colour = kColours[RandomBelow(4)];
    diffuse[0] = colour[0];
    diffuse[1] = colour[1];
    diffuse[2] = colour[2];
    diffuse[3] = 1.0f;
    tiltX = static_cast<float>(360.0 * UnitRandom());
    tiltY = static_cast<float>(360.0 * UnitRandom());
    spinAngle = static_cast<float>(360.0 * UnitRandom());

    // Replaces the piece's list in place. OpenGL refuses glNewList while another list is open, so
    // a respawn must happen outside any list compilation. The shape is recorded as a call, not as
    // a copy.
    glNewList(GLuint(listNumber), GL_COMPILE);
    glRotatef(tiltX, 1.0f, 0.0f, 0.0f);
    glRotatef(tiltY, 0.0f, 1.0f, 0.0f);
    glScalef(size, size, size);
    glCallList(GLuint(shapeIndex) + kShapeListBase);
    glEndList();

    position.y = static_cast<float>(-2.4 * UnitRandom());
    position.z = static_cast<float>(2.0 * UnitRandom());
}

void ParlorPiece::Animate() {
    const EngineView& engine = *ParlorScope::current->engine;
    phase += PhaseStep(engine.framesPerSecond, 16.0f);
    if (phase < 0.0f) phase = std::fabs(phase);
    if (phase > 1.0f) {
        // Dropping the whole part keeps the overshoot: 1.002 goes on from 0.002, and a step of
        // several passes still ends below 1.
        phase -= std::trunc(phase);
        Respawn();
    }
    // Across the wedge, from -edgeLength to 2 x edgeLength.
    const float edge = engine.currentMirror->edgeLength;
    position.x = edge * phase * 3.0f - edge;
    spinAngle += 2.0f;
}

// The spin is applied outside the list's tilt, so a tilted piece still turns about the z
// direction. The push and pop also undo the transforms that the piece and shape lists leave
// behind.
void ParlorPiece::Draw() const {
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(spinAngle, 0.0f, 0.0f, 1.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glCallList(GLuint(listNumber));
    glPopMatrix();
}

}  // namespace vitrelle
