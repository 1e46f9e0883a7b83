/*
 * Brings up SDL, a window, its OpenGL context, the renderer and Dear ImGui in that order, and
 * takes them down in reverse. Open fills a Desktop step by step, so a failure part way leaves an
 * object whose destructor undoes just what was made. Capture draws a frame into an OffscreenTarget
 * instead of the window and fetches it through ReadPixels. Both of those work on whichever
 * framebuffer is bound, so the target has to stay alive until the pixels are read.
 */
#include "client/Desktop.hpp"
#include "client/Theme.hpp"

#include "client/Renderer.hpp"
#include "platform/object/World.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace sneak::client {

namespace {
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Under the leak checker: the GL driver stays mapped after SDL lets go of it, so what it
// leaves behind is reported with its own names (and matched by the suppressions)
// instead of as nameless addresses of an unloaded library.
void KeepGlDriverMapped() {
#if defined(__SANITIZE_ADDRESS__)
    // Visits each library loaded in the process. Opening one again with RTLD_NOLOAD loads nothing
    // new, and RTLD_NODELETE marks the copy already there to stay mapped after its last close.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "GL") || std::strstr(name, "dri") ||
                         std::strstr(name, "gallium") || std::strstr(name, "LLVM") ||
                         std::strstr(name, "glapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero carries the walk on to the next library; any other value would end it.
            return 0;
        },
        nullptr);
#endif
}
} // namespace

std::unique_ptr<Desktop> Desktop::Open(const WindowOptions& o, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display for a window: ") + SDL_GetError();
        return nullptr;
    }
    // From here on every early return destroys d, and its destructor calls SDL_Quit to match the
    // SDL_Init above.
    std::unique_ptr<Desktop> d(new Desktop());
    // A window nobody sees is no place to play: only pictures may do with one.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    if (!o.offscreen && (name == "offscreen" || name == "dummy")) {
        error = "no display for a window (only SDL's \"" + std::string(name) + "\" video driver)";
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    d->window_ = SDL_CreateWindow("sneakhouse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (!d->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    d->context_ = SDL_GL_CreateContext(d->window_);
    if (!d->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(d->window_, d->context_);
    // Called once a context exists, because the driver's libraries are loaded by then and the walk
    // can find them.
    KeepGlDriverMapped();
    d->SetVsync(o.vsync);
    d->renderer_ = std::make_unique<Renderer>();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing written next to the game
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // Made large once and drawn smaller: text stays sharp at every window size.
    // Latin text and the dash of the action prompts.
    static ImVector<ImWchar> ranges;
    // The font atlas keeps a pointer to the ranges rather than a copy, and reads them when it is
    // built, after this function may have returned. Hence the static, which is filled by the first
    // Open and reused by later ones.
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
        builder.AddText("\u2014\u2013\u2026");
        builder.BuildRanges(&ranges);
    }
    if (std::filesystem::exists(kFont))
        d->font_ = io.Fonts->AddFontFromFileTTF(kFont, 48.0f, nullptr, ranges.Data);
    if (!d->font_) d->font_ = io.Fonts->AddFontDefault();
    ApplyTheme(GameTheme(), ImGui::GetStyle(), 1.5f);
    ImGui_ImplSDL2_InitForOpenGL(d->window_, d->context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only after both back ends are up, so the destructor does not shut down an ImGui that an
    // early return never started.
    d->imgui_ = true;
    if (o.fullscreen) d->SetFullscreen(true);
    return d;
}

// The renderer and ImGui's OpenGL back end go first, while the context is still there for them to
// release GL objects in; the context goes before its window, and SDL last.
Desktop::~Desktop() {
    renderer_.reset();
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Desktop::Size(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Desktop::SetVsync(bool on) {
    // Adaptive first, then plain; without either the frame cap does the pacing.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Desktop::SetFullscreen(bool on) {
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Reads from the lower left corner of the framebuffer bound for reading, so the caller binds the
// right one and passes a size that fits it.
Picture ReadPixels(int width, int height) {
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.rgba.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> raw(pic.rgba.size());
    // Rows come without padding whatever alignment was set before, which the row arithmetic below
    // relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows start at the bottom; a picture's at the top.
    size_t row = size_t(width) * 4;
    // With a height of 3, picture row 0 is copied from GL's row 2, and row 2 from row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + row * size_t(height - 1 - y), row,
                    pic.rgba.data() + row * size_t(y));
    // Blending can leave alpha below 255 in the framebuffer; the picture is made opaque so nothing
    // shows through it.
    for (size_t i = 3; i < pic.rgba.size(); i += 4)
        pic.rgba[i] = 255;
    return pic;
}

// Leaves the new framebuffer bound, so drawing after construction lands in it without a further
// bind.
OffscreenTarget::OffscreenTarget(int width, int height) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

OffscreenTarget::~OffscreenTarget() {
    // Goes back to the window's own framebuffer, not to whichever one was bound before the
    // constructor ran.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);
}

bool OffscreenTarget::Complete() const {
    // Asks about the bound framebuffer rather than about fbo, so the answer is for this target
    // only while it is bound.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

Picture Desktop::Capture(const World& world, WidgetStyle style) {
    const int width = int(style.screen.x), height = int(style.screen.y);
    OffscreenTarget target(width, height);
    Picture pic;
    // An incomplete target gives back the default-constructed Picture with nothing read into it.
    if (target.Complete()) {
        renderer_->Draw(world, width, height);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // The SDL back end's NewFrame has just written the window's size and scale here. They are
        // replaced before ImGui::NewFrame takes them up, or the widgets would be laid out for the
        // window instead of the picture.
        io.DisplaySize = ImVec2(float(width), float(height));
        io.DisplayFramebufferScale = ImVec2(1, 1);
        ImGui::NewFrame();
        // The frames before the picture laid the widgets out in these units.
        style.font = font_;
        DrawWidgets(world, *ImGui::GetBackgroundDrawList(), style);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();

        pic = ReadPixels(width, height);
    }
    return pic;
}

} // namespace sneak::client
