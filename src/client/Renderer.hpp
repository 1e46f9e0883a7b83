#pragma once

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

// Draws the world's meshes and particle effects with OpenGL 3.3 core: flat faces, one
// directional light and ambient, the main texture made from its pattern. Needs a
// current GL context for its whole life.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the viewport and draws the scene from the world's rendering camera.
    void Draw(const World& world, int width, int height);
    // Meshes drawn by the last Draw (after culling), for the frame-time overlay.
    int DrawnMeshes() const { return drawn_; }

private:
    struct Shape {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    using ShapeKey = std::tuple<int, float, float, float, float, float, float>;
    const Shape& ShapeFor(const Mesh& mesh);
    unsigned TextureFor(const Texture* texture);
    void DrawParticles(const World& world, const View& view, const Mat4& viewProj);

    unsigned program_ = 0;
    int uViewProj_ = -1, uModel_ = -1, uColor_ = -1, uLit_ = -1, uTextured_ = -1, uScale_ = -1,
        uLight_ = -1, uEye_ = -1;
    std::map<ShapeKey, Shape> shapes_;
    std::unordered_map<const Texture*, unsigned> textures_;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    std::vector<float> particleVerts_;
    int drawn_ = 0;
};

// The pattern texture's pixels, `n` × `n` RGBA, one repeat of the pattern.
std::vector<unsigned char> TexturePixels(const Texture& texture, int n);

} // namespace sneak::client
