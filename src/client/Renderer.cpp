#include "client/Renderer.hpp"

#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/PrimitiveMesh.hpp"
#include "platform/render/ParticleEffect.hpp"
#include "platform/render/Texture.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace sneak::client {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(uModel))) * aNormal);
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform bool uLit;
uniform bool uTextured;
uniform float uScale;
uniform vec3 uLight;
uniform vec3 uEye;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
    if (!uLit) { fragColor = base; return; }
    vec3 n = normalize(vNormal);
    if (uTextured) {
        // Projected on the plane the face mostly lies in, so no mesh needs texture
        // coordinates and patterns keep their size on any shape.
        vec3 a = abs(n);
        vec2 uv = a.y > a.x && a.y > a.z ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy);
        base.rgb *= texture(uTexture, uv * uScale / 4.0).rgb;
    }
    float diffuse = max(dot(n, -uLight), 0.0);
    // A little light from below the horizon, so faces turned away still read.
    float fill = 0.5 + 0.5 * n.y;
    vec3 lit = base.rgb * (0.28 + 0.12 * fill + 0.7 * diffuse);
    float fog = clamp((distance(vWorld, uEye) - 40.0) / 200.0, 0.0, 0.6);
    fragColor = vec4(mix(lit, vec3(0.55, 0.62, 0.7), fog), base.a);
}
)";

unsigned Compile(GLenum kind, const char* source) {
    unsigned s = glCreateShader(kind);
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

// Object pose and scale as a matrix (rotation columns scaled).
Mat4 ModelMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    Vec3 x = rotation * Vec3::Right() * scale.x;
    Vec3 y = rotation * Vec3::Up() * scale.y;
    Vec3 z = rotation * Vec3::Forward() * scale.z;
    return {x.x, x.y, x.z, 0, y.x,        y.y,        y.z,        0,
            z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
}

float Hash(uint32_t n) {
    n = (n << 13U) ^ n;
    n = n * (n * n * 15731U + 789221U) + 1376312589U;
    return float(n & 0x7fffffffU) / float(0x7fffffff);
}

void AddVertex(std::vector<float>& v, Vec3 p, Vec3 n, Vec3 c, float a) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.x, c.y, c.z, a});
}

void SetAttributes() {
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
}

void Collect(const SceneObject& o, std::vector<const Mesh*>& meshes,
             std::vector<const ParticleEffect*>& effects) {
    if (!o.ActiveInHierarchy()) return;
    if (const Mesh* m = o.GetComponent<Mesh>(); m && m->visible && m->IsActiveAndEnabled())
        meshes.push_back(m);
    if (const ParticleEffect* p = o.GetComponent<ParticleEffect>(); p && p->IsPlaying())
        effects.push_back(p);
    for (const auto& c : o.Children())
        Collect(*c, meshes, effects);
}

} // namespace

View FindView(const World& world) {
    View view;
    const Camera* found = nullptr;
    world.ForEachRoot([&](SceneObject& root) {
        if (found) return;
        std::vector<Camera*> cams;
        root.GetComponentsInChildren(cams);
        for (Camera* c : cams)
            if (c->IsActiveAndEnabled()) {
                found = c;
                break;
            }
    });
    if (found) {
        view.position = found->Object().Position();
        view.rotation = found->Object().Rotation();
        view.fieldOfView = std::clamp(found->fieldOfView, 1.0f, 179.0f);
        view.nearPlane = std::max(found->nearClipPlane, 0.01f);
        view.farPlane = std::max(found->farClipPlane, view.nearPlane + 1);
        view.camera = found;
    }
    return view;
}

Mat4 ViewProjection(const View& v, float aspect) {
    // The scene's space has x right, y up and z forward; GL looks down -z.
    Vec3 r = v.rotation * Vec3::Right();
    Vec3 u = v.rotation * Vec3::Up();
    Vec3 f = v.rotation * Vec3::Forward();
    Vec3 e = v.position;
    Mat4 viewM = {r.x, u.x, -f.x, 0, r.y,        u.y,        -f.y,      0,
                  r.z, u.z, -f.z, 0, -Dot(r, e), -Dot(u, e), Dot(f, e), 1};
    float t = 1.0f / std::tan(v.fieldOfView * kDegToRad * 0.5f);
    float n = v.nearPlane, fa = v.farPlane;
    Mat4 proj = {
        t / std::max(aspect, 0.01f), 0, 0, 0, 0, t, 0, 0, 0, 0, (fa + n) / (n - fa), -1, 0, 0,
        2 * fa * n / (n - fa),       0};
    return Multiply(proj, viewM);
}

std::vector<unsigned char> TexturePixels(const Texture& tex, int n) {
    std::vector<unsigned char> px(size_t(n) * size_t(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool second = false;
            float mix = 0;
            switch (tex.pattern) {
            case TexturePattern::Flat:
                break;
            case TexturePattern::Checker:
                second = (x < n / 2) != (y < n / 2);
                break;
            case TexturePattern::Stripes:
                second = (y * 4 / n) % 2 == 1;
                break;
            case TexturePattern::Noise:
                mix = Hash(uint32_t(y * n + x));
                break;
            }
            Vec3 c = second ? tex.secondColor : tex.color;
            if (tex.pattern == TexturePattern::Noise)
                c = tex.color * (1 - mix) + tex.secondColor * mix;
            unsigned char* p = &px[(size_t(y) * size_t(n) + size_t(x)) * 4];
            p[0] = (unsigned char)(std::clamp(c.x, 0.0f, 1.0f) * 255);
            p[1] = (unsigned char)(std::clamp(c.y, 0.0f, 1.0f) * 255);
            p[2] = (unsigned char)(std::clamp(c.z, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    return px;
}

Renderer::Renderer() {
    unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    unsigned fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uLit_ = glGetUniformLocation(program_, "uLit");
    uTextured_ = glGetUniformLocation(program_, "uTextured");
    uScale_ = glGetUniformLocation(program_, "uScale");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uEye_ = glGetUniformLocation(program_, "uEye");
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    SetAttributes();
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    for (auto& [key, s] : shapes_) {
        glDeleteBuffers(1, &s.vbo);
        glDeleteVertexArrays(1, &s.vao);
    }
    for (auto& [t, id] : textures_)
        glDeleteTextures(1, &id);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteProgram(program_);
}

const Renderer::Shape& Renderer::ShapeFor(const Mesh& mesh) {
    ShapeKey key{int(mesh.shape), mesh.size.x,   mesh.size.y,  mesh.size.z,
                 mesh.center.x,   mesh.center.y, mesh.center.z};
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second;
    std::vector<Vec3> verts;
    std::vector<int> indices;
    AppendPrimitiveTriangles(mesh.shape, mesh.size, mesh.center, verts, indices, 20);
    // One normal a triangle: flat faces make edges and corners plain to see.
    std::vector<float> data;
    data.reserve(indices.size() * 10);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 a = verts[size_t(indices[i])], b = verts[size_t(indices[i + 1])],
             c = verts[size_t(indices[i + 2])];
        Vec3 n = Cross(b - a, c - a);
        float len = n.Length();
        n = len > 0 ? n / len : Vec3::Up();
        for (Vec3 p : {a, b, c})
            AddVertex(data, p, n, Vec3::One(), 1);
    }
    Shape s;
    s.count = int(data.size() / 10);
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    SetAttributes();
    glBindVertexArray(0);
    return shapes_.emplace(key, s).first->second;
}

unsigned Renderer::TextureFor(const Texture* texture) {
    auto it = textures_.find(texture);
    if (it != textures_.end()) return it->second;
    const int n = 64;
    std::vector<unsigned char> px = TexturePixels(*texture, n);
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_.emplace(texture, id);
    return id;
}

void Renderer::Draw(const World& world, int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0.55f, 0.62f, 0.7f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // primitives are closed; their winding need not match GL's
    glDisable(GL_BLEND);

    View view = FindView(world);
    Mat4 viewProj = ViewProjection(view, float(width) / float(std::max(height, 1)));
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.data());
    Vec3 light = Vec3{-0.4f, -1.0f, 0.55f}.Normalized();
    glUniform3f(uLight_, light.x, light.y, light.z);
    glUniform3f(uEye_, view.position.x, view.position.y, view.position.z);
    glUniform1i(uLit_, 1);
    glActiveTexture(GL_TEXTURE0);

    std::vector<const Mesh*> meshes;
    std::vector<const ParticleEffect*> effects;
    world.ForEachRoot([&](SceneObject& root) { Collect(root, meshes, effects); });
    drawn_ = 0;
    for (const Mesh* m : meshes) {
        const SceneObject& o = m->Object();
        if (view.camera && !view.camera->WithinDrawDistance(o)) continue;
        const Shape& s = ShapeFor(*m);
        Mat4 model = ModelMatrix(o.Position(), o.Rotation(), o.LossyScale());
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.data());
        glUniform4f(uColor_, m->color.x, m->color.y, m->color.z, 1);
        const Texture* tex = m->material.mainTexture;
        glUniform1i(uTextured_, tex ? 1 : 0);
        if (tex) {
            glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
            glUniform1f(uScale_, tex->scale > 0 ? tex->scale : 1);
        }
        glBindVertexArray(s.vao);
        glDrawArrays(GL_TRIANGLES, 0, s.count);
        ++drawn_;
    }
    if (!effects.empty()) {
        particleVerts_.clear();
        for (const ParticleEffect* e : effects) {
            if (view.camera && !view.camera->WithinDrawDistance(e->Object())) continue;
            // Billboards facing the camera, flying out from the object and fading.
            Vec3 right = view.rotation * Vec3::Right(), up = view.rotation * Vec3::Up();
            float t = e->Elapsed();
            float life =
                e->loop ? std::fmod(t, 1.0f) : std::min(t / std::max(e->duration, 0.01f), 1.0f);
            Vec3 origin = e->Object().Position();
            for (uint32_t i = 0; i < 24; ++i) {
                float phase = e->loop ? std::fmod(life + Hash(i * 7 + 3), 1.0f) : life;
                Vec3 dir =
                    Vec3{Hash(i * 3) - 0.5f, Hash(i * 3 + 1) * 0.8f + 0.2f, Hash(i * 3 + 2) - 0.5f}
                        .Normalized();
                Vec3 p = origin + dir * (phase * 1.5f);
                float half = 0.08f * (1.2f - phase);
                float alpha = 1 - phase;
                Vec3 a = p - right * half - up * half, b = p + right * half - up * half,
                     c = p + right * half + up * half, d = p - right * half + up * half;
                for (Vec3 q : {a, b, c, a, c, d})
                    AddVertex(particleVerts_, q, Vec3::Up(), e->color, alpha);
            }
        }
        Mat4 identity = ModelMatrix({}, Quat::Identity(), Vec3::One());
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, identity.data());
        glUniform4f(uColor_, 1, 1, 1, 1);
        glUniform1i(uLit_, 0);
        glUniform1i(uTextured_, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts_.size() * sizeof(float)),
                     particleVerts_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleVerts_.size() / 10));
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace sneak::client
