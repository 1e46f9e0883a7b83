#pragma once

#include "client/Occlusion.hpp"
#include "platform/math/Quat.hpp"
#include "platform/math/Vec3.hpp"
#include "platform/render/Mesh.hpp"

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace sneak {
class Camera;
class Light;
class ParticleEffect;
class Sky;
class World;
struct Texture;
} // namespace sneak

namespace sneak::client {

using Mat4 = std::array<float, 16>; // column major, as GL takes it

// Where the scene is seen from this frame.
struct View {
    Vec3 position{0, 6, -10};
    Quat rotation = Quat::Euler({25, 0, 0});
    float fieldOfView = 60;
    float nearPlane = 0.1f, farPlane = 1000;
    const Camera* camera = nullptr; // for its cull distances; null draws everything
};

// The rendering camera of the world (the first live one), or a view over the origin.
View FindView(const World& world);
Mat4 ViewProjection(const View& view, float aspect);

// What the renderer spends time on; both on by default.
struct RenderLook {
    bool shadows = true;          // the main light's shadow map
    bool ambientOcclusion = true; // darkened creases where surfaces meet
    bool cullHidden = true;       // skip what lies wholly behind the walls
};

// Draws the world's meshes, lights and particle effects with OpenGL 3.3 core. Shapes
// repeat (every wall is one box stretched), so meshes are drawn instanced, one draw a
// shape and texture, nearest first, after culling against the view. Lighting is done in
// linear colour: a sky and ground ambient, the main directional light with its shadow
// map, up to eight point lights and screen-space ambient occlusion. Needs a current GL
// context for its whole life.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the bound framebuffer's viewport and draws the scene from the world's
    // rendering camera.
    void Draw(const World& world, int width, int height);
    // Meshes drawn by the last Draw (after culling), for the frame-time overlay.
    int DrawnMeshes() const { return drawn_; }
    // Draw calls of the last Draw's main pass.
    int DrawCalls() const { return drawCalls_; }

    RenderLook look;

private:
    struct Shape {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        Vec3 min, max;     // bounds of the unit or model shape
        bool unit = false; // stretched by the mesh's size per instance
    };
    // Per mesh this frame: the world transform (3 × 4 rows), normal matrix columns,
    // linear colour and the texture coordinate stretch.
    struct Instance {
        float rows[12];
        float normal[9];
        float color[4];
        float uvScale[3];
    };
    struct Item {
        int shape;
        const Texture* texture;
        float distance;
        int instance;
        bool caster;
        bool moving;     // a caster that moved lately: drawn over the still casters' map
        unsigned lights; // bit i: the frame's point light i reaches the bounds
        Vec3 min, max;   // world bounds
        const Mesh* mesh;
    };
    struct Batch {
        int shape;
        const Texture* texture;
        unsigned lights;
        int first, count; // in the instance buffer
        float nearest;
    };
    static constexpr int kMaxPointLights = 8;
    using ShapeKey = std::tuple<int, const Model*, float, float, float, float, float, float>;
    int ShapeFor(const Mesh& mesh);
    unsigned TextureFor(const Texture* texture);
    void Gather(const World& world, const View& view, const float planes[6][4]);
    // Drops from the view what lies wholly behind the big boxes in it (it may still cast).
    void CullHidden(const Mat4& viewProj, Vec3 eye, float aspect);
    // Sorts the chosen items into batches and appends their instances to the upload.
    enum class Pass { View, StillCasters, MovingCasters };
    void MakeBatches(Pass pass, std::vector<Batch>& out);
    // Whether a caster has kept this transform for a while; remembers it.
    bool Settled(const Mesh* mesh, const float* rows);
    // The low bits switch features on; above them, the number of point lights.
    enum Feature : unsigned { kShadows = 1, kTextured = 2, kOcclusionBit = 4, kPointShift = 3 };
    struct MainProgram {
        unsigned id = 0;
        int viewProj = -1, light = -1, lightColor = -1, sky = -1, ground = -1, eye = -1,
            pointPos = -1, pointColor = -1, screen = -1;
    };
    // The main pass's inputs, set on each program variant it switches to.
    struct Lighting {
        const Mat4* viewProj = nullptr;
        Vec3 lightDir, lightColor, eye, sky, ground;
        unsigned features = 0;
        int points = 0; // of the frame, each batch passes on those that reach it
        const float* pointPos = nullptr;
        const float* pointColor = nullptr;
        float screen[2] = {1, 1};
    };
    const MainProgram& Variant(unsigned features);
    const MainProgram& UseVariant(const Lighting& lighting, unsigned features);
    void UsePoints(const MainProgram& program, const Lighting& lighting, unsigned lights);
    // Depth only without `lighting`.
    void DrawBatches(const std::vector<Batch>& batches, const Lighting* lighting);
    void DrawShadowMap(const Light& light, Mat4& lightViewProj);
    // The quarter-size map of sun shadow and creases the main pass reads, worked out from
    // the depth pass drawn into a target of the renderer's own.
    void ScreenTargets(int width, int height);
    void DrawScreenMap(const Mat4& viewProj, const Mat4& lightViewProj, const View& view,
                       unsigned features);
    struct ScreenProgram {
        unsigned id = 0;
        int inverse = -1, last = -1, depthLast = -1, step = -1, screenToLight = -1;
    };
    std::array<ScreenProgram, 8> screenPrograms_{};
    void DrawParticles(const View& view, const Mat4& viewProj);

    std::array<MainProgram, (kMaxPointLights + 1) << kPointShift> variants_{};
    unsigned depthProgram_ = 0, particleProgram_ = 0;
    int uDepthViewProj_ = -1, uParticleViewProj_ = -1;
    std::vector<Shape> shapes_;
    std::map<ShapeKey, int> shapeIndex_;
    std::unordered_map<const Texture*, unsigned> textures_;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    unsigned stillFbo_ = 0, stillTex_ = 0; // the casters that keep still, drawn when they change
    unsigned sceneFbo_ = 0, sceneDepthTex_ = 0, sceneColourRb_ = 0, aoFbo_ = 0, aoTex_ = 0,
             emptyVao_ = 0, whiteTex_ = 0;
    int aoWidth_ = 0, aoHeight_ = 0, sceneWidth_ = 0, sceneHeight_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0;

    // Reused every frame, so a drawn frame allocates nothing once they are grown.
    std::vector<const Mesh*> meshes_;
    std::vector<const ParticleEffect*> effects_;
    std::vector<const Light*> lights_;
    const Sky* sky_ = nullptr;
    std::vector<Item> items_;
    struct Occluder {
        float distance;
        Vec3 center, x, y, z; // half axes
    };
    std::vector<Occluder> occluders_;
    OcclusionBuffer occlusion_;
    std::vector<int> order_;
    std::vector<Instance> instances_, upload_;
    std::vector<Batch> viewBatches_, stillBatches_, movingBatches_;
    std::vector<float> particleVerts_;
    // What the shadow maps were last drawn from: the light, the set of still casters (a
    // sum of their hashes) and the moving casters' shapes and transforms.
    bool shadowValid_ = false;
    Mat4 shadowMatrix_{};
    uint64_t stillKey_ = 0;
    size_t stillCount_ = 0;
    std::vector<Instance> movingCache_;
    std::vector<int> movingKeys_;
    struct CasterState {
        float rows[12];
        int still; // draws since it last moved, up to kSettleDraws
    };
    std::unordered_map<const Mesh*, CasterState> casterStates_;
    int drawn_ = 0, drawCalls_ = 0;
};

// The pattern texture's pixels, `n` × `n` RGBA, one repeat of the pattern.
std::vector<unsigned char> TexturePixels(const Texture& texture, int n);

} // namespace sneak::client
