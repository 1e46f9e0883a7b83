/*
 * Draws the active objects of a world with OpenGL, in passes that share one buffer of per-instance
 * data. Draw finds the camera, Gather turns meshes into items and instances, CullHidden takes out
 * what larger boxes hide, and MakeBatches groups the rest by shape, texture and lights. Then come
 * the sun's shadow map, a depth pass, a small screen map worked out from that depth, the lit pass
 * that reads the map, and the particles. Shapes, textures and lit shader variants are built on
 * first use and kept until the destructor. The constructor, Draw and the destructor need a current
 * GL context.
 */
#include "client/Renderer.hpp"

#include "client/MeshKit.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/ParticleEffect.hpp"
#include "platform/render/Texture.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

namespace sneak::client {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kShadowSize = 512;      // filtered, so coarse texels still give soft edges
constexpr int kParticleFloats = 9;    // position, colour, corner
constexpr int kOcclusionWidth = 160;  // cells across the coarse occlusion buffer
constexpr float kOccluderSize = 1.5f; // a box whose two larger sides reach this hides things
constexpr int kScreenStep = 4;        // the screen map's pixels are this many across
constexpr int kSettleDraws = 30;      // a caster this long unmoved goes in the still map

// Instance attributes follow the vertex's: the model's three rows, the normal matrix's
// three columns, the colour and the texture stretch.
const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec3 iN0;
layout(location = 8) in vec3 iN1;
layout(location = 9) in vec3 iN2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec3 iUVScale;
invariant gl_Position; // the depth pass and the main pass must meet exactly
vec3 WorldOf(vec3 p) {
    vec4 q = vec4(p, 1.0);
    return vec3(dot(iRow0, q), dot(iRow1, q), dot(iRow2, q));
}
)";

// Fog starts 40 units from the eye and levels off at 0.6 from 160 units on: at 100 units it is
// (100 - 40) / 200 = 0.3. aColor.a picks between the instance's colour at 0 and the vertex's own
// at 1. The vertex's colour is squared here, while Gather has already squared the instance's.
const char* kVertexShader = R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor; // linear colour and fog
void main() {
    vec3 world = WorldOf(aPos);
    vWorld = world;
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
    // Texture coordinates are metres of the unit shape: stretch them along the face.
    vec3 a = abs(aNormal);
    vec2 s = a.y >= a.x && a.y >= a.z ? iUVScale.zx : (a.x >= a.z ? iUVScale.yz : iUVScale.xy);
    vUV = aUV * s;
    // Colours are written in display space; light adds up in linear space.
    vec3 own = aColor.rgb * aColor.rgb;
    float fog = clamp((distance(world, uEye) - 40.0) / 200.0, 0.0, 0.6);
    vColor = vec4(mix(iColor.rgb, own, aColor.a), fog);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Built in variants by feature (SHADOWS, TEXTURED, POINTS n, OCCLUSION): the software
// rasteriser runs both sides of a branch, so what is off must not be in the program.
const char* kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform sampler2D uTexture;
uniform vec4 uPointPos[8];   // xyz, 1 / range
uniform vec3 uPointColor[8];
uniform sampler2D uScreenMap; // creases in r, sunlit in g
uniform vec2 uScreen;         // 1 / framebuffer size
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
#ifdef TEXTURED
    base *= texture(uTexture, vUV).rgb;
#endif
    vec3 light = mix(uGround, uSky, 0.5 + 0.5 * n.y);
    float diffuse = max(dot(n, -uLight), 0.0);
#if defined(SHADOWS) || defined(OCCLUSION)
    // Sun shadow and creases come from one quarter-size screen map, worked out there
    // from its depth: a texture read costs the software rasteriser more than anything
    // else a pixel does, so the full-size pass reads one.
    vec2 screen = texture(uScreenMap, gl_FragCoord.xy * uScreen).rg;
#endif
#ifdef SHADOWS
    diffuse *= screen.g;
#endif
    light += uLightColor * diffuse;
#ifdef POINTS
    // Unrolled: a fixed count turns the uniform reads into constants.
    for (int i = 0; i < POINTS; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dd = max(dot(d, d), 1e-8);
        float inv = inversesqrt(dd);
        float fade = clamp(1.0 - dd * inv * uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * (fade * fade * max(dot(n, d), 0.0) * inv);
    }
#endif
    vec3 color = base * light;
    color = mix(color, vec3(0.26, 0.34, 0.45), vColor.a);
    // Display gamma taken as 2: a square root is far cheaper than a power per pixel.
    color = sqrt(color);
#ifdef OCCLUSION
    color *= screen.r;
#endif
    fragColor = vec4(color, 1.0);
}
)";

// The position must be worked out by the same expression as in the main vertex shader. The lit
// pass is tested against the depth this one leaves, so a change to one formula without the other
// makes surfaces drop out.
const char* kDepthVertexShader = R"(
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(WorldOf(aPos), 1.0); }
)";

// Depth only: the passes that use it write no colour.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// One triangle over the screen; no buffers.
const char* kFullScreenVertexShader = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Per quarter-size pixel, from the depth drawn at that size: the sun's shadow (SHADOWS)
// and the crease darkening (OCCLUSION). A crease is where a pixel lies behind the plane
// its neighbours on either side span: on a flat surface 1/depth is linear across the
// screen, so opposite neighbours average to the pixel's own. Pairs that straddle a
// silhouette (too far in depth) are ignored.
const char* kScreenShader = R"(
uniform sampler2D uDepth; // window depth, 0..1, of the full-size depth pass
uniform vec2 uInverse;    // 1 / view depth = x - y * window depth
uniform ivec2 uLast;      // the last texel of this map
uniform ivec2 uDepthLast; // and of the depth
uniform int uStep;        // full-size pixels to one of this map
float DepthAt(ivec2 p) {
    return texelFetch(uDepth, clamp(p * uStep + uStep / 2, ivec2(0), uDepthLast), 0).r;
}
uniform mat4 uScreenToLight; // window (0..1 each) to the sun's map coordinates
uniform sampler2DShadow uShadowMap;
out vec2 result;
float InverseDepth(ivec2 p) {
    return uInverse.x - uInverse.y * DepthAt(clamp(p, ivec2(0), uLast));
}
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    result = vec2(1.0);
#ifdef SHADOWS
    float d = DepthAt(at);
    vec4 q = uScreenToLight * vec4(gl_FragCoord.xy / vec2(uLast + 1), d, 1.0);
    // Nudged toward the light, so a surface does not shadow itself.
    vec3 p = q.xyz / q.w - vec3(0.0, 0.0, 0.002);
    // One lookup, filtered over its four nearest texels by the compare sampler; outside
    // the map is outside its shadows, and so is the sky.
    bool inside = all(greaterThan(p, vec3(0.0))) && all(lessThan(p, vec3(1.0))) && d < 1.0;
    result.g = inside ? texture(uShadowMap, p) : 1.0;
#endif
#ifdef OCCLUSION
    float w = InverseDepth(at);
    float z = 1.0 / w;
    float radius = clamp(10.0 * w, 2.0, 14.0);
    float sum = 0.0;
    const vec2 dirs[4] = vec2[4](vec2(1, 0), vec2(0, 1), vec2(0.7, 0.7), vec2(0.7, -0.7));
    for (int i = 0; i < 4; ++i) {
        ivec2 o = ivec2(round(dirs[i] * radius));
        float wa = InverseDepth(at + o), wb = InverseDepth(at - o);
        // |za - z| > 0.8 without a division: z' - z = (w - w') / (w w').
        if (abs(w - wa) > 0.8 * w * wa || abs(w - wb) > 0.8 * w * wb) continue;
        float crease = (0.5 * wa + 0.5 * wb - w) * z; // relative
        sum += clamp(crease * 12.0, 0.0, 1.0);
    }
    result.r = 1.0 - 0.55 * sum / 4.0;
#endif
}
)";

// A particle's corner runs -1..1 across its square, so the square is drawn as a soft
// round blob; a shard's corners are all 0, so it keeps its sharp edges.
const char* kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vCorner;
void main() {
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Opacity is full out to a squared radius of 0.6 and gone from 1 on: at 0.8 the edge is (1 - 0.8)
// * 2.5 = 0.5. A square's corners have a squared radius of 2 and so vanish.
const char* kParticleFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vCorner;
out vec4 fragColor;
void main() {
    float edge = clamp((1.0 - dot(vCorner, vCorner)) * 2.5, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// Joins the version line, the head and the source into one shader. A failed compile is logged and
// the shader is returned all the same, so the caller goes on and Link logs its own error for the
// program.
unsigned Compile(GLenum kind, const char* head, const char* source) {
    unsigned s = glCreateShader(kind);
    // GLSL wants the version line before other code, so sources used with a head leave it out and
    // sources used without one carry their own. The test below is for null, so a variant with no
    // features still gets the line.
    const char* parts[] = {"#version 330 core\n", head, source};
    if (head)
        glShaderSource(s, 3, parts, nullptr);
    else
        glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("renderer: shader does not compile: ") + log);
    }
    return s;
}

// Takes over both shaders: the caller must not use them afterwards. A program that fails to link
// is logged but still returned, and whoever holds it has to delete it.
unsigned Link(unsigned vs, unsigned fs) {
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("renderer: shaders do not link: ") + log);
    }
    return p;
}

// Matrices are stored by columns: row r of column c is at c * 4 + r. The product applies b first
// and then a, so ViewProjection passes the projection as a and the view as b.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[size_t(k * 4 + row)] * b[size_t(c * 4 + k)];
            r[size_t(c * 4 + row)] = sum;
        }
    return r;
}

// The inverse by cofactors; a singular matrix gives zeros.
Mat4 Inverse(const Mat4& m) {
    // Filled with the transposed cofactors first; the division by the determinant comes last.
    // Indices follow the column order that Multiply uses.
    Mat4 inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expanded along the first column of m, with the cofactors already worked out above, so the
    // determinant costs four more products.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0) return Mat4{};
    for (float& v : inv)
        v /= det;
    return inv;
}

// A repeatable pseudo-random number from 0 to 1, both ends possible. The arithmetic is unsigned,
// where overflow wraps by definition, and the mask drops the top bit before the division. The same
// n gives the same value, so a texture made twice has the same grain.
float Hash(uint32_t n) {
    n = (n << 13U) ^ n;
    n = n * (n * n * 15731U + 789221U) + 1376312589U;
    return float(n & 0x7fffffffU) / float(0x7fffffff);
}

// Display colour to linear, with the same gamma of 2 the shader writes with.
Vec3 Linear(Vec3 c) {
    return {c.x * c.x, c.y * c.y, c.z * c.z};
}

// The six planes (a, b, c, d: inside where ax + by + cz + d >= 0) of a view-projection.
void FrustumPlanes(const Mat4& m, float out[6][4]) {
    auto row = [&](int r, int c) { return m[size_t(c * 4 + r)]; };
    for (int i = 0; i < 3; ++i)
        for (int sign : {-1, 1}) {
            // A point is inside when -w <= x <= w, and likewise for y and z, which gives w - x >=
            // 0 and w + x >= 0. For i = 0 the first lands in out[0] and the second in out[1]. The
            // planes are not normalised, so their results tell the side but not a distance.
            float* p = out[i * 2 + (sign > 0)];
            for (int c = 0; c < 4; ++c)
                p[c] = row(3, c) + float(sign) * row(i, c);
        }
}

// Rejects a box that lies wholly outside one of the planes. The test errs toward keeping: a box
// near a corner of the view can be outside it and still pass, because no single plane has all of
// it on the wrong side.
bool BoxInside(const float planes[6][4], Vec3 lo, Vec3 hi) {
    for (int i = 0; i < 6; ++i) {
        const float* p = planes[i];
        // The corner that reaches farthest along the plane's normal: for a normal of (1, 0, 0)
        // that is hi on x. If even this corner is outside, the whole box is.
        Vec3 far{p[0] >= 0 ? hi.x : lo.x, p[1] >= 0 ? hi.y : lo.y, p[2] >= 0 ? hi.z : lo.z};
        if (p[0] * far.x + p[1] * far.y + p[2] * far.z + p[3] < 0) return false;
    }
    return true;
}

// Takes the gap on each axis, 0 where the point lies between the two sides. For p.x = 5 and a box
// from 1 to 3 the gap is max(-4, 0, 2) = 2. A point inside gives 0 and the result is never
// negative, which leaves -1 free in Item to mean not in view.
float DistanceToBox(Vec3 p, Vec3 lo, Vec3 hi) {
    Vec3 d{std::max({lo.x - p.x, 0.0f, p.x - hi.x}), std::max({lo.y - p.y, 0.0f, p.y - hi.y}),
           std::max({lo.z - p.z, 0.0f, p.z - hi.z})};
    return d.Length();
}

// Walks the object and its children, parent first. An inactive object ends the walk for its whole
// branch. The first enabled sky met is kept, so the caller must pass sky as null. The lists hold
// plain pointers into the world and are good only while its objects stay alive.
void Collect(const SceneObject& o, std::vector<const Mesh*>& meshes,
             std::vector<const ParticleEffect*>& effects, std::vector<const Light*>& lights,
             const Sky*& sky) {
    if (!o.ActiveInHierarchy()) return;
    if (const Mesh* m = o.GetComponent<Mesh>(); m && m->visible && m->IsActiveAndEnabled())
        meshes.push_back(m);
    if (const ParticleEffect* p = o.GetComponent<ParticleEffect>(); p && p->IsPlaying())
        effects.push_back(p);
    if (const Light* l = o.GetComponent<Light>(); l && l->IsActiveAndEnabled()) lights.push_back(l);
    if (const Sky* s = o.GetComponent<Sky>(); s && !sky && s->IsActiveAndEnabled()) sky = s;
    for (const auto& c : o.Children())
        Collect(*c, meshes, effects, lights, sky);
}

// Parent before children, in child order: the first enabled camera on an active branch wins.
const Camera* FindCamera(const SceneObject& o) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (const Camera* c = o.GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
    for (const auto& child : o.Children())
        if (const Camera* c = FindCamera(*child)) return c;
    return nullptr;
}

// Needs the shape's VAO and vertex buffer bound: each pointer call records the buffer bound at
// that moment in the VAO.
void SetVertexAttributes() {
    const GLsizei stride = sizeof(KitVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(KitVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(KitVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(KitVertex, uv)));
    glEnableVertexAttribArray(3);
    // Colour is stored as bytes and normalised on the way in, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(KitVertex, color)));
}

// Points the instance attributes of the bound VAO at instance `first` of the buffer.
void SetInstanceAttributes(size_t first, size_t instanceSize) {
    // The start goes into the attribute offsets because instanced draws in GL 3.3 take no first
    // instance. With instances of 112 bytes, instance 10 starts at byte 1120. The instance buffer
    // must be the bound array buffer.
    const size_t base = first * instanceSize;
    const GLsizei stride = GLsizei(instanceSize);
    struct A {
        int location, count;
        size_t offset;
    };
    // Location, float count and byte offset, following the order of Instance: 12 floats of rows, 9
    // of normal matrix, 4 of colour and 3 of texture stretch, with no gaps. A change to that
    // struct or to the shader's inputs has to be made here too.
    const A attrs[] = {{4, 4, 0},  {5, 4, 16}, {6, 4, 32},  {7, 3, 48},
                       {8, 3, 60}, {9, 3, 72}, {10, 4, 84}, {11, 3, 100}};
    for (const A& a : attrs) {
        glEnableVertexAttribArray(GLuint(a.location));
        glVertexAttribPointer(GLuint(a.location), a.count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + a.offset));
        // Steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(GLuint(a.location), 1);
    }
}

} // namespace

// Uses the first active camera of the first root that has one. Without a camera the View keeps its
// defaults and a null camera, which turns off the draw distance tests in Gather and DrawParticles.
View FindView(const World& world) {
    View view;
    const Camera* found = nullptr;
    world.ForEachRoot([&](SceneObject& root) {
        // The walk over the roots goes on to the end, so a camera already found must not be
        // replaced by a later one.
        if (!found) found = FindCamera(root);
    });
    if (found) {
        view.position = found->Object().Position();
        view.rotation = found->Object().Rotation();
        // These limits keep ViewProjection finite: at 180 degrees the tangent has no value, a near
        // plane of 0 breaks the depth mapping, and a far plane equal to the near one would divide
        // by zero.
        view.fieldOfView = std::clamp(found->fieldOfView, 1.0f, 179.0f);
        view.nearPlane = std::max(found->nearClipPlane, 0.01f);
        view.farPlane = std::max(found->farClipPlane, view.nearPlane + 1);
        view.camera = found;
    }
    return view;
}

namespace {
// World to view space for axes r, u, f and an eye at e. The dot products move the eye to the
// origin, and f is negated, so a point 5 ahead of e lands at z = -5. The camera and the sun both
// use it.
Mat4 LookMatrix(Vec3 r, Vec3 u, Vec3 f, Vec3 e) {
    return {r.x, u.x, -f.x, 0, r.y,        u.y,        -f.y,      0,
            r.z, u.z, -f.z, 0, -Dot(r, e), -Dot(u, e), Dot(f, e), 1};
}
} // namespace

Mat4 ViewProjection(const View& v, float aspect) {
    // The scene's space has x right, y up and z forward; GL looks down -z.
    Mat4 viewM = LookMatrix(v.rotation * Vec3::Right(), v.rotation * Vec3::Up(),
                            v.rotation * Vec3::Forward(), v.position);
    // The field of view is the vertical one. At 90 degrees t = 1 / tan(45°) = 1, so a point as far
    // above the axis as it is ahead sits on the top edge.
    float t = 1.0f / std::tan(v.fieldOfView * kDegToRad * 0.5f);
    float n = v.nearPlane, fa = v.farPlane;
    // Written column by column. After the division by w, the near plane lands at depth -1 and the
    // far plane at 1. The lower limit on the aspect avoids a division by zero for a window of no
    // width.
    Mat4 proj = {
        t / std::max(aspect, 0.01f), 0, 0, 0, 0, t, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0,
        2 * fa * n / (n - fa),       0};
    return Multiply(proj, viewM);
}

// Gives n by n RGBA pixels, row by row from y = 0, with alpha 255. The result depends on nothing
// but the texture's fields and n.
std::vector<unsigned char> TexturePixels(const Texture& tex, int n) {
    std::vector<unsigned char> px(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool second = false;
            float mix = 0;
            // A little grain on every pattern, so no surface is a flat fill.
            float grain = (Hash(uint32_t(y * n + x) * 3 + 11) - 0.5f) * 0.06f;
            switch (tex.pattern) {
            case TexturePattern::Flat:
                break;
            case TexturePattern::Checker:
                // Two by two squares to a repeat. With n = 64, pixel (40, 10) is past the middle
                // on x but not on y, so it takes the second colour, while (40, 40) takes the
                // first.
                second = (x < n / 2) != (y < n / 2);
                break;
            case TexturePattern::Stripes:
                // Four bands to a repeat, the odd ones in the second colour. With n = 64, row 20
                // gives 20 * 4 / 64 = 1, which is odd.
                second = (y * 4 / n) % 2 == 1;
                break;
            case TexturePattern::Noise:
                mix = Hash(uint32_t(y * n + x));
                break;
            }
            Vec3 c = second ? tex.secondColor : tex.color;
            if (tex.pattern == TexturePattern::Noise)
                c = tex.color * (1 - mix) + tex.secondColor * mix;
            // Flat keeps its exact colour. Grain lies between -0.03 and 0.03, so the other
            // patterns vary by up to 3 percent.
            if (tex.pattern != TexturePattern::Flat) c = c * (1 + grain);
            unsigned char* p = &px[(size_t(y) * size_t(n) + size_t(x)) * 4];
            // Clamped before the cast, since grain can lift a bright channel above 1 and a float
            // out of range has no defined value as a byte.
            p[0] = (unsigned char)(std::clamp(c.x, 0.0f, 1.0f) * 255);
            p[1] = (unsigned char)(std::clamp(c.y, 0.0f, 1.0f) * 255);
            p[2] = (unsigned char)(std::clamp(c.z, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    return px;
}

// Makes what does not depend on the scene or the frame size: the depth, screen map and particle
// programs, the two shadow maps and the shared buffers. Lit programs wait for Variant, and the
// targets that follow the frame's size wait for ScreenTargets.
Renderer::Renderer() {
    depthProgram_ = Link(Compile(GL_VERTEX_SHADER, kInstanceInputs, kDepthVertexShader),
                         Compile(GL_FRAGMENT_SHADER, nullptr, kDepthFragmentShader));
    uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
    // The index is the set of feature bits itself. Entry 0 stays empty because Draw makes no
    // screen map when neither feature is on.
    for (unsigned features = 1; features < screenPrograms_.size(); ++features) {
        std::string defines;
        if (features & kShadows) defines += "#define SHADOWS\n";
        if (features & kOcclusionBit) defines += "#define OCCLUSION\n";
        ScreenProgram& sp = screenPrograms_[features];
        sp.id = Link(Compile(GL_VERTEX_SHADER, nullptr, kFullScreenVertexShader),
                     Compile(GL_FRAGMENT_SHADER, defines.c_str(), kScreenShader));
        auto at = [&](const char* name) { return glGetUniformLocation(sp.id, name); };
        sp.inverse = at("uInverse");
        sp.last = at("uLast");
        sp.depthLast = at("uDepthLast");
        sp.step = at("uStep");
        sp.screenToLight = at("uScreenToLight");
        glUseProgram(sp.id);
        // Texture units are fixed once per program, which must be in use for this; DrawScreenMap
        // binds the textures to the same units. A variant lacking one of the samplers gives
        // location -1, which GL ignores.
        glUniform1i(at("uDepth"), 3);
        glUniform1i(at("uShadowMap"), 1);
    }
    glUseProgram(0);
    particleProgram_ = Link(Compile(GL_VERTEX_SHADER, nullptr, kParticleVertexShader),
                            Compile(GL_FRAGMENT_SHADER, nullptr, kParticleFragmentShader));
    uParticleViewProj_ = glGetUniformLocation(particleProgram_, "uViewProj");

    glGenBuffers(1, &instanceVbo_);
    // The full-screen triangle takes its corners from gl_VertexID, but a core profile still wants
    // a VAO bound to draw.
    glGenVertexArrays(1, &emptyVao_);

    // The main light's depth, compared in the lookup so the hardware filters it; the
    // still casters' map is copied into it each time it is drawn.
    for (auto [fbo, tex] :
         {std::pair{&shadowFbo_, &shadowTex_}, std::pair{&stillFbo_, &stillTex_}}) {
        glGenTextures(1, tex);
        glBindTexture(GL_TEXTURE_2D, *tex);
        // Both maps need the same depth format, because a depth blit between framebuffers requires
        // it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // The lookup gives 1, lit, where the point is no farther from the light than the stored
        // depth, and 0 where something nearer was drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
        // With no colour attachment, the draw and read buffers must be none or the framebuffer is
        // not complete in GL 3.3.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Stands in for the screen map when it is off.
    const unsigned char white[2] = {255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    // Rows of two bytes are packed tighter than the default alignment of 4, which is put back
    // below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, 1, 1, 0, GL_RG, GL_UNSIGNED_BYTE, white);
    // The default filter expects mipmaps and would leave this texture of one level incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    // Nine floats to a vertex: position from float 0, colour with alpha from 3, corner from 7.
    // DrawParticles appends them in this order.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Runs with the context still current. GL ignores the name 0 when deleting, so targets that
// ScreenTargets never had to make need no test.
Renderer::~Renderer() {
    for (Shape& s : shapes_) {
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
        glDeleteVertexArrays(1, &s.vao);
    }
    for (auto& [t, id] : textures_)
        glDeleteTextures(1, &id);
    unsigned texs[] = {shadowTex_, stillTex_, sceneDepthTex_, aoTex_, whiteTex_};
    glDeleteTextures(5, texs);
    unsigned fbos[] = {shadowFbo_, stillFbo_, sceneFbo_, aoFbo_};
    glDeleteFramebuffers(4, fbos);
    glDeleteRenderbuffers(1, &sceneColourRb_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (const MainProgram& p : variants_)
        if (p.id) glDeleteProgram(p.id);
    for (const ScreenProgram& p : screenPrograms_)
        if (p.id) glDeleteProgram(p.id);
    for (unsigned p : {depthProgram_, particleProgram_})
        glDeleteProgram(p);
}

// Returns the lit program for a feature set and builds it on first use. The feature bits sit below
// kPointShift and the number of point lights above it, and the whole value is the index into
// variants_. A program already built is returned without touching GL, so UseVariant makes it
// current itself.
const Renderer::MainProgram& Renderer::Variant(unsigned features) {
    MainProgram& p = variants_[features];
    if (p.id) return p;
    std::string defines;
    if (features & kShadows) defines += "#define SHADOWS\n";
    if (features & kTextured) defines += "#define TEXTURED\n";
    // The light count is part of the program: three lights give a loop of exactly three rounds,
    // and with none the loop is left out.
    if (unsigned points = features >> kPointShift)
        defines += "#define POINTS " + std::to_string(points) + "\n";
    if (features & kOcclusionBit) defines += "#define OCCLUSION\n";
    p.id = Link(Compile(GL_VERTEX_SHADER, kInstanceInputs, kVertexShader),
                Compile(GL_FRAGMENT_SHADER, defines.c_str(), kFragmentShader));
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = at("uViewProj");
    p.light = at("uLight");
    p.lightColor = at("uLightColor");
    p.sky = at("uSky");
    p.ground = at("uGround");
    p.eye = at("uEye");
    p.pointPos = at("uPointPos");
    p.pointColor = at("uPointColor");
    p.screen = at("uScreen");
    glUseProgram(p.id);
    // Unit 2 is where Draw binds the screen map, and unit 0 is where DrawBatches binds the mesh's
    // texture.
    glUniform1i(at("uScreenMap"), 2);
    glUniform1i(at("uTexture"), 0);
    return p;
}

// Finds or builds the GPU buffers for a mesh's shape. It returns an index instead of a reference,
// which a later push_back could leave dangling.
int Renderer::ShapeFor(const Mesh& mesh) {
    // Boxes, spheres and cylinders are one unit shape each, stretched per instance;
    // capsules keep their round ends, so each size is its own, as is each model size.
    const bool unit = !mesh.model && mesh.shape != MeshShape::Capsule;
    // Unit shapes are looked up by kind alone, so a box 2 wide and a box 5 wide share one entry.
    // Capsules and models are also told apart by size and centre, since those are built into their
    // vertices.
    ShapeKey key = unit ? ShapeKey{int(mesh.shape), nullptr, 1, 1, 1, 0, 0, 0}
                        : ShapeKey{int(mesh.shape), mesh.model,    mesh.size.x,   mesh.size.y,
                                   mesh.size.z,     mesh.center.x, mesh.center.y, mesh.center.z};
    auto it = shapeIndex_.find(key);
    if (it != shapeIndex_.end()) return it->second;
    KitMesh kit;
    if (unit) {
        // Only the kind of shape is taken over. The mesh's own size and centre must stay out of
        // the shared buffers; Gather puts them into the instance.
        Mesh one;
        one.shape = mesh.shape;
        BuildMesh(kit, one);
    } else {
        BuildMesh(kit, mesh);
    }
    Shape s;
    s.count = int(kit.indices.size());
    // A mesh with no vertices has no bounds of its own, so it gets an empty box at the origin.
    s.min = kit.vertices.empty() ? Vec3{} : kit.min;
    s.max = kit.vertices.empty() ? Vec3{} : kit.max;
    s.unit = unit;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kit.vertices.size() * sizeof(KitVertex)),
                 kit.vertices.data(), GL_STATIC_DRAW);
    SetVertexAttributes();
    // The VAO remembers its index buffer, so this is bound while the VAO is, and the VAO is
    // released before other code can bind another one.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(kit.indices.size() * sizeof(uint32_t)),
                 kit.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    shapes_.push_back(s);
    shapeIndex_.emplace(key, int(shapes_.size() - 1));
    return int(shapes_.size() - 1);
}

// Cached by address: the pixels are worked out on the first call and later calls return the same
// id, whatever the Texture holds by then. The pointer must not be null. Making a texture binds it
// on the active unit, which DrawBatches relies on being unit 0.
unsigned Renderer::TextureFor(const Texture* texture) {
    auto it = textures_.find(texture);
    if (it != textures_.end()) return it->second;
    const int n = 64;
    std::vector<unsigned char> px = TexturePixels(*texture, n);
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // An sRGB format makes the sampler return linear values, which is what the fragment shader's
    // light sums work in.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Enlarged texels keep hard edges, so the pattern stays crisp up close, while the mipmaps
    // smooth it at a distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Texture coordinates are stretched by the mesh's size and run past 1, so the pattern has to
    // repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_.emplace(texture, id);
    return id;
}

// Rebuilds the frame's lists from the world. items_ and instances_ grow in step: an Item holds
// what culling and sorting need, and its Instance what the GPU needs. A mesh outside the view
// stays as a shadow caster with distance -1, or is left out if it casts none.
void Renderer::Gather(const World& world, const View& view, const float planes[6][4]) {
    meshes_.clear();
    effects_.clear();
    lights_.clear();
    sky_ = nullptr;
    items_.clear();
    instances_.clear();
    occluders_.clear();
    world.ForEachRoot([&](SceneObject& root) { Collect(root, meshes_, effects_, lights_, sky_); });
    for (const Mesh* m : meshes_) {
        const SceneObject& o = m->Object();
        // Beyond the draw distance a mesh is left out altogether, so its shadow goes with it.
        if (view.camera && !view.camera->WithinDrawDistance(o)) continue;
        const int shapeIndex = ShapeFor(*m);
        const Shape& shape = shapes_[size_t(shapeIndex)];
        // The unit shapes take the mesh's size and centre into the instance.
        Vec3 scale = o.LossyScale();
        // A unit shape gets the mesh's size here; the other shapes have it in their vertices
        // already. A box of size 0.5 under a scale of 2 is stretched by 1.
        Vec3 stretch = shape.unit
                           ? Vec3{scale.x * m->size.x, scale.y * m->size.y, scale.z * m->size.z}
                           : scale;
        if (shape.unit && m->shape != MeshShape::Box)
            stretch.z = scale.z * m->size.x; // round shapes: x is the diameter
        // A sphere takes its height from size.x as well, while a cylinder keeps size.y. At scale 1
        // a sphere of size (3, 1, 1) is stretched by (3, 3, 3).
        if (shape.unit && m->shape == MeshShape::Sphere) stretch.y = scale.y * m->size.x;
        Quat q = o.Rotation();
        // The columns of the model matrix: where the shape's own axes end up in the world, turned
        // and stretched.
        Vec3 x = q * Vec3::Right() * stretch.x, y = q * Vec3::Up() * stretch.y,
             z = q * Vec3::Forward() * stretch.z;
        Vec3 origin = o.Position();
        if (shape.unit)
            origin = o.Position() +
                     q * Vec3{m->center.x * scale.x, m->center.y * scale.y, m->center.z * scale.z};
        // World bounds of the shape's bounds.
        Vec3 c = (shape.min + shape.max) * 0.5f, h = (shape.max - shape.min) * 0.5f;
        Vec3 wc = origin + x * c.x + y * c.y + z * c.z;
        // Absolute values give the half size of the world box around the turned one. A unit box
        // turned 45 degrees about y has h = 0.5 and reaches 0.707 * 0.5 + 0.707 * 0.5 = 0.707
        // along x.
        Vec3 wh{std::fabs(x.x) * h.x + std::fabs(y.x) * h.y + std::fabs(z.x) * h.z,
                std::fabs(x.y) * h.x + std::fabs(y.y) * h.y + std::fabs(z.y) * h.z,
                std::fabs(x.z) * h.x + std::fabs(y.z) * h.y + std::fabs(z.z) * h.z};
        // The instance index is the slot that the push_back at the end of this round will fill, so
        // nothing may be added to instances_ before that.
        Item it{shapeIndex,
                m->material.mainTexture,
                0,
                int(instances_.size()),
                m->castShadows,
                false,
                0,
                wc - wh,
                wc + wh,
                m};
        if (!BoxInside(planes, it.min, it.max)) {
            // An unseen mesh is kept for the shadow it may throw into the view. Nothing has been
            // pushed yet, so leaving here keeps the two lists in step.
            if (!m->castShadows) continue;
            it.distance = -1; // a shadow caster only
        } else {
            it.distance = DistanceToBox(view.position, it.min, it.max);
        }
        // Big boxes hide what is behind them: walls, floors, table tops.
        if (shape.unit && m->shape == MeshShape::Box && it.distance >= 0) {
            float e[3] = {std::fabs(stretch.x), std::fabs(stretch.y), std::fabs(stretch.z)};
            std::sort(e, e + 3);
            // Sorted, e[1] is the second largest side. A wall of 4 by 3 by 0.1 has e[1] = 3 and
            // counts; a post of 0.3 by 0.3 by 3 has 0.3 and does not. The axes are halved because
            // the box runs half its length either way from its centre.
            if (e[1] >= kOccluderSize)
                occluders_.push_back({it.distance, origin, x * 0.5f, y * 0.5f, z * 0.5f});
        }
        Instance in{};
        // Laid out by rows, since the shader takes the dot product of each row with the point; the
        // columns x, y, z and origin are read across.
        const float rows[12] = {x.x, y.x,      z.x, origin.x, x.y, y.y,
                                z.y, origin.y, x.z, y.z,      z.z, origin.z};
        std::copy(rows, rows + 12, in.rows);
        // The distinction is used by the shadow passes alone, so meshes that cast nothing are not
        // tracked.
        if (it.caster) it.moving = !Settled(m, rows);
        // The inverse transpose of the 3 × 3 part: its cofactors (the scale of the
        // determinant is lost in the shader's normalize).
        Vec3 n0 = Cross(y, z), n1 = Cross(z, x), n2 = Cross(x, y);
        // Three columns for the shader's mat3. Stretched by (2, 1, 1) they are (1, 0, 0), (0, 2,
        // 0) and (0, 0, 2), which turns slanted normals away from the long axis, as the stretched
        // surface needs.
        const float normal[9] = {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
        std::copy(normal, normal + 9, in.normal);
        if (Dot(x, n0) < 0) // mirrored: keep normals pointing out
            for (float& v : in.normal)
                v = -v;
        Vec3 col = Linear(m->color);
        in.color[0] = col.x, in.color[1] = col.y, in.color[2] = col.z, in.color[3] = 1;
        Vec3 uv = shape.unit ? stretch : scale;
        // At a texture scale of 1 the pattern repeats once in 4 units: a stretch of 8 gives 8 * 1
        // * 0.25 = 2 repeats. A scale of 0 or less counts as 1.
        if (it.texture) uv = uv * (it.texture->scale > 0 ? it.texture->scale : 1) * 0.25f;
        in.uvScale[0] = std::fabs(uv.x), in.uvScale[1] = std::fabs(uv.y),
        in.uvScale[2] = std::fabs(uv.z);
        instances_.push_back(in);
        items_.push_back(it);
    }
}

// Tells whether a caster's matrix has stayed exactly the same for kSettleDraws draws. The first
// sighting and any later change set the count to 0, so a mesh that never moves is settled on its
// 31st draw. It counts calls, so it must run once per mesh in a draw.
bool Renderer::Settled(const Mesh* mesh, const float* rows) {
    // Entries of meshes long gone are dropped now and then; a mesh that comes back is
    // only taken as moving for a while.
    if (casterStates_.size() > 4 * meshes_.size() + 64) casterStates_.clear();
    // An existing entry is left alone, so `fresh` marks a mesh with no stored matrix to compare.
    auto [at, fresh] = casterStates_.try_emplace(mesh);
    CasterState& state = at->second;
    if (fresh || !std::equal(rows, rows + 12, state.rows)) {
        std::copy(rows, rows + 12, state.rows);
        state.still = 0;
        return false;
    }
    // Capped, so the count cannot overflow however long the mesh stands still.
    state.still = std::min(state.still + 1, kSettleDraws);
    return state.still >= kSettleDraws;
}

// Draws the large boxes into a coarse buffer and tests the items against it. It works on the lists
// Gather filled and must run before the point lights and batches are worked out, which skip what
// is hidden here.
void Renderer::CullHidden(const Mat4& viewProj, Vec3 eye, float aspect) {
    if (occluders_.empty()) return;
    const int w = kOcclusionWidth;
    // Rows follow from the aspect, so cells stay about square: 160 across at 16:9 gives 90 rows.
    // The limits cover windows that are extremely wide or narrow.
    occlusion_.Begin(viewProj, eye, w, std::clamp(int(std::lround(float(w) / aspect)), 1, w * 4));
    // Nearest first, so a wall hidden by a nearer one is not drawn at all.
    std::sort(occluders_.begin(), occluders_.end(),
              [](const Occluder& a, const Occluder& b) { return a.distance < b.distance; });
    for (const Occluder& o : occluders_) {
        Vec3 h{std::fabs(o.x.x) + std::fabs(o.y.x) + std::fabs(o.z.x),
               std::fabs(o.x.y) + std::fabs(o.y.y) + std::fabs(o.z.y),
               std::fabs(o.x.z) + std::fabs(o.y.z) + std::fabs(o.z.z)};
        if (!occlusion_.Hidden(o.center - h, o.center + h))
            occlusion_.AddBox(o.center, o.x, o.y, o.z);
    }
    // A distance of -1 takes the item out of the view alone. Its caster flag stays, because a
    // hidden mesh can still throw a shadow where the camera sees it.
    for (Item& it : items_)
        if (it.distance >= 0 && occlusion_.Hidden(it.min, it.max)) it.distance = -1;
}

// Picks the items of one pass, sorts them and appends their instances to upload_, so that a batch
// is one unbroken run there. It does not clear upload_, since the passes share it; Draw does that
// once before the first call.
void Renderer::MakeBatches(Pass pass, std::vector<Batch>& out) {
    out.clear();
    order_.clear();
    const bool casters = pass != Pass::View;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        // The view takes whatever has a distance of 0 or more, moving or not. The two caster
        // passes split the casters by their moving flag, whether or not they are in view.
        if (casters ? it.caster && it.moving == (pass == Pass::MovingCasters) : it.distance >= 0)
            order_.push_back(int(i));
    }
    // Grouped by shape and texture, nearest first inside a group.
    std::sort(order_.begin(), order_.end(), [&](int a, int b) {
        const Item &x = items_[size_t(a)], &y = items_[size_t(b)];
        if (x.shape != y.shape) return x.shape < y.shape;
        if (x.texture != y.texture) return x.texture < y.texture;
        if (x.lights != y.lights) return x.lights < y.lights;
        // Casters keep one order, so an unchanged scene gives the same shadow map input.
        return casters ? x.instance < y.instance : x.distance < y.distance;
    });
    for (size_t i = 0; i < order_.size(); ++i) {
        const Item& it = items_[size_t(order_[i])];
        // Sorting has put equal items side by side, so a change of shape, texture or lights starts
        // a new batch. Shapes 1, 1, 1, 2 with the rest equal give batches of 3 and 1. In the view
        // pass the first item is the nearest, so its distance serves for the group.
        if (out.empty() || out.back().shape != it.shape || out.back().texture != it.texture ||
            out.back().lights != it.lights)
            out.push_back({it.shape, it.texture, it.lights, int(upload_.size()), 0, it.distance});
        upload_.push_back(instances_[size_t(it.instance)]);
        ++out.back().count;
    }
    // Whole groups nearest first, so near walls hide what is behind them early.
    if (!casters)
        std::sort(out.begin(), out.end(),
                  [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
}

// Draws the batches from the instance buffer. With no lighting it leaves the program and textures
// as the caller set them, which is how the depth and shadow passes use it; with lighting it picks
// the lit variant for each batch.
void Renderer::DrawBatches(const std::vector<Batch>& batches, const Lighting* lighting) {
    const Texture* bound = nullptr;
    const MainProgram* program = nullptr;
    unsigned features = 0, lights = 0;
    for (const Batch& b : batches) {
        const Shape& s = shapes_[size_t(b.shape)];
        if (lighting) {
            // A point light costs every pixel it is computed for, so each batch is lit
            // only by the lights that reach it.
            unsigned want = lighting->features | (b.texture ? kTextured : 0u) |
                            (unsigned(std::popcount(b.lights)) << kPointShift);
            // The number of set bits in b.lights picks the program, not which lights they are:
            // bits 0 and 2 ask for the variant with two. Uniforms belong to a program, so after a
            // switch `lights` is reset to have the point lights sent again.
            if (!program || want != features) {
                program = &UseVariant(*lighting, want);
                features = want;
                lights = 0;
            }
            // Batches with the same number of lights can share a program and still be lit by
            // different ones, so the mask is compared as well.
            if (b.lights && b.lights != lights) UsePoints(*program, *lighting, b.lights);
            lights = b.lights;
            if (b.texture && b.texture != bound)
                glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
            bound = b.texture;
        }
        glBindVertexArray(s.vao);
        // Batches of one shape share its VAO, and so the instance pointers are set again before
        // each draw.
        SetInstanceAttributes(size_t(b.first), sizeof(Instance));
        glDrawElementsInstanced(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, nullptr, b.count);
        ++drawCalls_;
    }
}

// Brings the sun's depth map up to date and gives its matrix, which is set even when the map
// itself is kept. The batches must be made and the instance buffer filled before the call. When it
// does draw, it changes the program, framebuffer and viewport, and Draw sets its own afterwards.
void Renderer::DrawShadowMap(const Light& light, Mat4& lightViewProj) {
    const SceneObject& o = light.Object();
    Vec3 f = (o.Rotation() * Vec3::Forward()).Normalized();
    // A light pointing almost straight up or down is nearly parallel to the usual up vector, and
    // the cross product would shrink to nothing, so forward stands in.
    Vec3 up = std::fabs(f.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
    Vec3 r = Cross(up, f).Normalized();
    Vec3 u = Cross(f, r);
    const float half = std::max(light.shadowArea, 1.0f) * 0.5f, depth = 40;
    // The mapped box is 40 deep and centred on the light's position, so the eye goes 20 back.
    // Across, it is shadowArea wide, but at least 1.
    Vec3 eye = o.Position() - f * depth * 0.5f;
    Mat4 view = LookMatrix(r, u, f, eye);
    // An orthographic projection: w stays 1, the eye's plane lands at depth -1, the light's own
    // position at 0 and the far end, 40 ahead, at 1.
    Mat4 proj = {1 / half, 0, 0, 0, 0, 1 / half, 0, 0, 0, 0, -2 / depth, 0, 0, 0, -1, 1};
    lightViewProj = Multiply(proj, view);

    // Most casters keep still (walls, furniture): their map is drawn when that set or the
    // light changes, and each frame only copied, with the moving casters drawn over it.
    uint64_t stillKey = 0;
    size_t stillCount = 0;
    for (const Item& it : items_)
        if (it.caster && !it.moving) {
            // The hashed addresses are summed, so the key depends on the set of still casters and
            // not on their order. Their matrices need no part in it: a mesh that moves is taken as
            // moving by Settled at once and so leaves the set.
            uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(it.mesh)) * 0x9E3779B97F4A7C15ull;
            stillKey += h ^ (h >> 29);
            ++stillCount;
        }
    const bool lightSame = shadowValid_ && lightViewProj == shadowMatrix_;
    // A changed light matrix spoils the still map as well, so both maps are then drawn again.
    const bool stillSame = lightSame && stillKey == stillKey_ && stillCount == stillCount_;
    size_t moving = 0;
    for (const Batch& b : movingBatches_)
        moving += size_t(b.count);
    // One MakeBatches call appended all moving casters, and caster batches are not reordered
    // afterwards, so their instances are one run that starts at the first batch.
    const Instance* first = moving ? &upload_[size_t(movingBatches_.front().first)] : nullptr;
    bool movingSame = movingBatches_.size() == movingKeys_.size() &&
                      moving == movingCache_.size() &&
                      (!moving || std::equal(first, first + moving, movingCache_.begin(),
                                             [](const Instance& a, const Instance& b) {
                                                 // Only the model matrix is compared: colour and
                                                 // texture stretch leave no trace in a depth map.
                                                 return std::equal(a.rows, a.rows + 12, b.rows);
                                             }));
    for (size_t i = 0; movingSame && i < movingBatches_.size(); ++i)
        movingSame = movingKeys_[i] == movingBatches_[i].shape;
    // The map from an earlier draw is still right, and no GL state has been touched.
    if (stillSame && movingSame) return;
    shadowValid_ = true;
    shadowMatrix_ = lightViewProj;
    stillKey_ = stillKey;
    stillCount_ = stillCount;
    movingCache_.assign(first, first + moving);
    movingKeys_.clear();
    for (const Batch& b : movingBatches_)
        movingKeys_.push_back(b.shape);

    glUseProgram(depthProgram_);
    glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, lightViewProj.data());
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more so on faces steep to it, so rounding does
    // not speckle lit surfaces with shadow.
    glPolygonOffset(1.5f, 2.0f);
    glCullFace(GL_FRONT); // back faces cast: lit faces do not shadow themselves
    glViewport(0, 0, kShadowSize, kShadowSize);
    if (!stillSame) {
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawBatches(stillBatches_, nullptr);
    }
    // The copy covers the whole map and so wipes out last time's moving casters; shadowFbo_ needs
    // no clear of its own.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    glBlitFramebuffer(0, 0, kShadowSize, kShadowSize, 0, 0, kShadowSize, kShadowSize,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    DrawBatches(movingBatches_, nullptr);
    // Puts back what Draw set up, since the depth and lit passes that follow rely on it.
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sizes the scene target and the screen map to the frame: 1920 by 1080 gives a map of 480 by 270,
// and a tiny window still gets one texel. The names are made once and later calls only replace
// their storage. A resize leaves aoFbo_ bound, so the caller binds its target afterwards.
void Renderer::ScreenTargets(int width, int height) {
    // The map at a quarter of the size is enough for creases and soft shadows, and costs
    // little fill; it reads the depth of the full-size depth pass, drawn into a target of
    // the renderer's own so it can be read (and copied to the frame at the end).
    const int w = std::max(width / kScreenStep, 1), h = std::max(height / kScreenStep, 1);
    if (width == sceneWidth_ && height == sceneHeight_) return;
    sceneWidth_ = width;
    sceneHeight_ = height;
    aoWidth_ = w;
    aoHeight_ = h;
    if (!sceneFbo_) {
        glGenTextures(1, &sceneDepthTex_);
        glGenRenderbuffers(1, &sceneColourRb_);
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &aoTex_);
        glGenFramebuffers(1, &aoFbo_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneDepthTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColourRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              sceneColourRb_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTex_, 0);
    glBindTexture(GL_TEXTURE_2D, aoTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    // The lit pass reads this small map at full size, so filtering smooths the steps between its
    // texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, aoFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, aoTex_, 0);
}

// Fills aoTex_ from the depth in sceneDepthTex_, so the depth pass must be drawn first. Drawing
// goes to aoFbo_, as a texture cannot be read while it is also the target's depth. The viewport is
// left at the map's size for the caller to reset.
void Renderer::DrawScreenMap(const Mat4& viewProj, const Mat4& lightViewProj, const View& view,
                             unsigned features) {
    const int w = aoWidth_, h = aoHeight_;
    glBindFramebuffer(GL_FRAMEBUFFER, aoFbo_);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    // The full-screen triangle turns counterclockwise, which the front face Draw sets would cull.
    glDisable(GL_CULL_FACE);
    const ScreenProgram& sp = screenPrograms_[features & (kShadows | kOcclusionBit)];
    glUseProgram(sp.id);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, sceneDepthTex_);
    // View depth z from window depth d: 1/z = (f + n - (2d - 1)(f - n)) / 2fn.
    const float n = view.nearPlane, f = view.farPlane;
    // These come to 1 / n and 1 / n - 1 / f. With n = 0.1 and f = 100 they are 10 and 9.99: window
    // depth 0 gives 10, the near plane, and depth 1 gives 0.01, the far one.
    glUniform2f(sp.inverse, f / (f * n), (f - n) / (f * n));
    glUniform2i(sp.last, w - 1, h - 1);
    glUniform2i(sp.depthLast, sceneWidth_ - 1, sceneHeight_ - 1);
    glUniform1i(sp.step, kScreenStep);
    if (features & kShadows) {
        // Window coordinates (0..1) to normalised ones, back through the view, into the
        // sun's map (0..1).
        const Mat4 toNdc = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -1, -1, -1, 1};
        const Mat4 toMap = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
        // Applied from right to left. Folding it into one matrix leaves the shader a single
        // product per pixel and a division by w, which the inverse of a perspective view needs.
        Mat4 m = Multiply(toMap, Multiply(lightViewProj, Multiply(Inverse(viewProj), toNdc)));
        glUniformMatrix4fv(sp.screenToLight, 1, GL_FALSE, m.data());
    }
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Back to unit 0, because DrawBatches and TextureFor bind to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Draws one frame into the framebuffer bound on entry and leaves that one bound. The order is
// fixed by what each step reads: lights are assigned before MakeBatches groups by them, all
// batches are made before the one upload, and the screen map needs the finished depth pass.
void Renderer::Draw(const World& world, int width, int height) {
    int target = 0;
    // Asked before the shadow and screen targets replace the binding.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    drawn_ = 0;
    drawCalls_ = 0;

    View view = FindView(world);
    Mat4 viewProj = ViewProjection(view, float(width) / float(std::max(height, 1)));
    float planes[6][4];
    FrustumPlanes(viewProj, planes);
    Gather(world, view, planes);
    if (look.cullHidden)
        CullHidden(viewProj, view.position, float(width) / float(std::max(height, 1)));

    // The main light: the first directional light, or a sun over the left shoulder.
    const Light* sun = nullptr;
    for (const Light* l : lights_)
        if (l->kind == LightKind::Directional) {
            sun = l;
            break;
        }
    const bool shadows = look.shadows && sun && sun->shadows;
    Vec3 lightDir = sun ? (sun->Object().Rotation() * Vec3::Forward()).Normalized()
                        : Vec3{-0.4f, -1.0f, 0.55f}.Normalized();
    Vec3 lightColor = sun ? Linear(sun->color) * sun->intensity : Vec3{0.62f, 0.6f, 0.56f};
    if (shadows) {
        // What lies above the light does not shadow below it.
        const float top = sun->Object().Position().y;
        // Judged by the lowest point: with the light at a height of 5, a box from 4 to 6 still
        // casts and one from 5 to 6 does not.
        for (Item& it : items_)
            it.caster = it.caster && it.min.y < top;
    }

    // The point lights that reach into the view, and for each mesh those that reach it.
    float pointPos[kMaxPointLights * 4];
    float pointColor[kMaxPointLights * 3];
    int points = 0;
    for (const Light* l : lights_) {
        // Slots go to lights in the order of the walk, not by nearness, until kMaxPointLights are
        // taken. A range of 0 or less is skipped, which also keeps UsePoints from dividing by
        // zero.
        if (l->kind != LightKind::Point || points == kMaxPointLights || l->range <= 0) continue;
        Vec3 p = l->Object().Position();
        Vec3 r{l->range, l->range, l->range};
        if (!BoxInside(planes, p - r, p + r)) continue;
        Vec3 c = Linear(l->color) * l->intensity;
        pointPos[points * 4] = p.x, pointPos[points * 4 + 1] = p.y, pointPos[points * 4 + 2] = p.z;
        // The range itself is kept for the reach test below; UsePoints turns it into the 1 / range
        // the shader wants.
        pointPos[points * 4 + 3] = l->range;
        pointColor[points * 3] = c.x, pointColor[points * 3 + 1] = c.y,
                            pointColor[points * 3 + 2] = c.z;
        ++points;
    }
    for (Item& it : items_) {
        if (it.distance < 0) continue;
        for (int i = 0; i < points; ++i) {
            const float* p = &pointPos[i * 4];
            // The point of the mesh's box nearest to the light. With the light at x = 5 and a box
            // from 0 to 3 it is 3, so a range of 3 reaches it across a gap of 2.
            Vec3 c{std::clamp(p[0], it.min.x, it.max.x), std::clamp(p[1], it.min.y, it.max.y),
                   std::clamp(p[2], it.min.z, it.max.z)};
            Vec3 d = c - Vec3{p[0], p[1], p[2]};
            // Bit i stands for slot i of pointPos. Squares are compared to save a root, and a
            // light exactly at its range adds nothing, hence the strict test.
            if (Dot(d, d) < p[3] * p[3]) it.lights |= 1u << unsigned(i);
        }
    }
    // Cleared once for all passes: the batches keep offsets into this list, so clearing it between
    // them would spoil the earlier ones.
    upload_.clear();
    MakeBatches(Pass::View, viewBatches_);
    if (shadows) {
        MakeBatches(Pass::StillCasters, stillBatches_);
        MakeBatches(Pass::MovingCasters, movingBatches_);
    }
    for (const Batch& b : viewBatches_)
        drawn_ += b.count;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = upload_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        // At least doubled, so a scene that grows little by little does not enlarge the buffer
        // each frame.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Asking again for the same size without data lets the driver hand out fresh storage while
        // earlier draws still read the old one, instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), upload_.data());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The scene's axes are left-handed (z forward): outward faces turn clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    Mat4 lightViewProj{};
    if (shadows) DrawShadowMap(*sun, lightViewProj);
    const bool ao = look.ambientOcclusion && !viewBatches_.empty();
    // With nothing in view there are no pixels to shade, so the map is skipped and the clear goes
    // straight to the caller's framebuffer.
    const unsigned screenFeatures =
        viewBatches_.empty() ? 0u : (shadows ? kShadows : 0u) | (ao ? kOcclusionBit : 0u);
    if (screenFeatures) ScreenTargets(width, height);
    // With the screen map the scene is drawn in the renderer's own target, whose depth
    // the map reads, and copied to the frame at the end.
    const GLuint drawTo = screenFeatures ? sceneFbo_ : GLuint(target);

    const auto bindTarget = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, drawTo);
        glViewport(0, 0, width, height);
    };
    bindTarget();
    const Sky fallback;
    const Sky& sky = sky_ ? *sky_ : fallback;
    glClearColor(sky.background.x, sky.background.y, sky.background.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Lighting lighting;
    // Lighting points at viewProj, pointPos and pointColor on this call's stack, so it must not
    // outlive the call.
    lighting.viewProj = &viewProj;
    lighting.lightDir = lightDir;
    lighting.lightColor = lightColor;
    lighting.eye = view.position;
    lighting.sky = Linear(sky.sky);
    lighting.ground = Linear(sky.ground);
    lighting.features = screenFeatures;
    lighting.screen[0] = 1.0f / float(std::max(width, 1));
    lighting.screen[1] = 1.0f / float(std::max(height, 1));
    lighting.points = points;
    lighting.pointPos = pointPos;
    lighting.pointColor = pointColor;

    // Depth first, so every pixel is shaded once: the lit pass costs far more a pixel
    // than the depth pass.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, viewProj.data());
    DrawBatches(viewBatches_, nullptr);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (screenFeatures) {
        // Worked out only now: the software rasteriser draws the sun's map and the
        // small depth while this thread lays out the depth pass, instead of idling.
        DrawScreenMap(viewProj, lightViewProj, view, screenFeatures);
        // DrawScreenMap left its own framebuffer and viewport set.
        bindTarget();
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, screenFeatures ? aoTex_ : whiteTex_);
    glActiveTexture(GL_TEXTURE0);
    // The depth pass has already stored these very depths, so a strict comparison would reject the
    // surfaces that should show. Depth writes go off as there is nothing left to change.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    DrawBatches(viewBatches_, &lighting);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // After the solid meshes, whose depth hides particles behind them, and before the copy, so
    // that they are part of it.
    if (!effects_.empty()) DrawParticles(view, viewProj);
    if (screenFeatures) {
        // Colour alone is copied; the depth stays in the renderer's own target, and the caller's
        // framebuffer gets none from this path.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Makes a variant current and sends it the frame's lighting. Uniforms stay with their program, so
// one last used in an earlier frame still holds that frame's camera and light until this runs.
const Renderer::MainProgram& Renderer::UseVariant(const Lighting& l, unsigned features) {
    const MainProgram& p = Variant(features);
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, l.viewProj->data());
    glUniform3f(p.light, l.lightDir.x, l.lightDir.y, l.lightDir.z);
    glUniform3f(p.lightColor, l.lightColor.x, l.lightColor.y, l.lightColor.z);
    glUniform3f(p.sky, l.sky.x, l.sky.y, l.sky.z);
    glUniform3f(p.ground, l.ground.x, l.ground.y, l.ground.z);
    glUniform3f(p.eye, l.eye.x, l.eye.y, l.eye.z);
    if (features & (kShadows | kOcclusionBit)) glUniform2f(p.screen, l.screen[0], l.screen[1]);
    return p;
}

// Packs the chosen lights into the first slots, since the shader loops from 0 to its fixed count:
// a mask with bits 0 and 2 puts light 2 in slot 1. The count n must match the program's, and p
// must be the program in use.
void Renderer::UsePoints(const MainProgram& p, const Lighting& l, unsigned lights) {
    float pos[kMaxPointLights * 4], color[kMaxPointLights * 3];
    int n = 0;
    for (int i = 0; i < l.points; ++i) {
        if (!(lights & (1u << unsigned(i)))) continue;
        std::copy(l.pointPos + i * 4, l.pointPos + i * 4 + 3, pos + n * 4);
        // The shader's fade is the square of 1 - distance / range: with a range of 4 this is 0.25,
        // and at a distance of 2 the fade is 0.5 * 0.5 = 0.25.
        pos[n * 4 + 3] = 1 / l.pointPos[i * 4 + 3];
        std::copy(l.pointColor + i * 3, l.pointColor + i * 3 + 3, color + n * 3);
        ++n;
    }
    glUniform4fv(p.pointPos, n, pos);
    glUniform3fv(p.pointColor, n, color);
}

// Samples the effects at their current time and draws the particles in one call. Corners are
// worked out here in world space along the camera's right and up, so the shader has only to
// project them.
void Renderer::DrawParticles(const View& view, const Mat4& viewProj) {
    particleVerts_.clear();
    Vec3 right = view.rotation * Vec3::Right(), up = view.rotation * Vec3::Up();
    for (const ParticleEffect* e : effects_) {
        if (view.camera && !view.camera->WithinDrawDistance(e->Object())) continue;
        // Billboards facing the camera: squares, or turning triangles for shards.
        const float t = e->Elapsed();
        const Vec3 origin = e->Object().Position();
        // Keeps the count within what Sample is asked for; a negative count draws nothing.
        const int count = std::clamp(e->count, 0, ParticleEffect::kMaxParticles);
        for (int i = 0; i < count; ++i) {
            Particle q = e->Sample(i, t);
            if (q.alpha <= 0) continue;
            Vec3 p = origin + q.offset;
            auto put = [&](Vec3 v, float u, float w) {
                particleVerts_.insert(particleVerts_.end(), {v.x, v.y, v.z, q.color.x, q.color.y,
                                                             q.color.z, q.alpha, u, w});
            };
            if (e->kind == ParticleKind::Shards) {
                for (int k = 0; k < 3; ++k) {
                    // A third of a turn between corners, on top of the particle's own spin.
                    float a = q.spin + float(k) * 2.0944f;
                    // The first corner reaches 1.8 times as far as the others, which makes a long
                    // splinter. Corner values of 0 keep the fragment shader from rounding it off.
                    put(p + (right * std::cos(a) + up * std::sin(a)) * q.size * (k ? 1.0f : 1.8f),
                        0, 0);
                }
                continue;
            }
            // A little larger than the square was, so the round blob covers about as much.
            float half = q.size * 1.2f;
            Vec3 a = p - right * half - up * half, b = p + right * half - up * half,
                 c = p + right * half + up * half, d = p - right * half + up * half;
            // Two triangles that share the diagonal from a to c. The corner values run from -1 to
            // 1 across the square, and the fragment shader cuts the round blob out of them.
            put(a, -1, -1), put(b, 1, -1), put(c, 1, 1);
            put(a, -1, -1), put(c, 1, 1), put(d, -1, 1);
        }
    }
    if (particleVerts_.empty()) return;
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(uParticleViewProj_, 1, GL_FALSE, viewProj.data());
    // A particle is a flat piece with no back, and should show whichever way its corners turn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so walls hide particles, but writes are off so that a see-through
    // particle does not block those drawn after it.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts_.size() * sizeof(float)),
                 particleVerts_.data(), GL_STREAM_DRAW);
    // Nine floats to a vertex: a single blob is 54 floats and so 6 vertices.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVerts_.size() / kParticleFloats));
    // The mask also governs glClear: left off, the next frame's depth would not be cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace sneak::client
