// The ad inspector on Dear ImGui (Debian's libimgui, with its SDL2 and OpenGL ES 3 backends
// compiled in). It draws into the game's frame, over the widgets, so screenshots show it.
#include "app/AdInspector.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <map>
#include <string>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "ads/AdvertReport.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FontLookup.h"
#include "service/VESSAManager.h"

namespace app {

namespace {

namespace ad = Vessa::advertisement;

// Hooks itself into the window's event filter and the renderer's overlay pass, so input arrives in
// one callback and drawing happens in another, with the open flag gating both. F2 toggles the
// panel, the first opening creates the Dear ImGui context, and the engine's time scale is held at
// zero until the panel closes. Pointer state gathered from events is handed to ImGui at the next
// draw. Buttons act on the ad units from inside that draw, and their outcome is printed at the
// bottom of the same frame.
constexpr float kFontPixels = 20;  // legible on a 540 x 960 phone-shaped window
const ImVec4 kGood{0.45f, 0.85f, 0.45f, 1};
const ImVec4 kBad{1.0f, 0.45f, 0.40f, 1};
const ImVec4 kDim{0.65f, 0.65f, 0.65f, 1};

// The hooks capture `this`, so the object must stay at one address, and the window and the
// renderer must outlive it because the destructor calls both.
class ImGuiInspector final : public AdInspector {
public:
    ImGuiInspector(eng::Engine& engine, eng::Window& window, eng::Renderer& renderer)
        : engine_(engine), window_(window), renderer_(renderer) {
        window_.setEventFilter([this](const void* e) { return filter(*static_cast<const SDL_Event*>(e)); });
        renderer_.setOverlay([this](int w, int h) { draw(w, h); });
    }
    ~ImGuiInspector() override {
        // The hooks go first, so neither callback can run on a half-destroyed object. The context
        // is null if the panel never opened. Otherwise the backends shut down before the context
        // they work with, and the GL context must still exist because the OpenGL backend frees its
        // objects.
        window_.setEventFilter({});
        renderer_.setOverlay({});
        if (!context_) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
    }

    bool isOpen() const override { return open_; }

    void beforePresent() override {
        if (!open_) return;
        engine_.timeScale = 0;  // also after a full-screen ad shown from here let the game go
        // The game is paused, so a redraw is asked for each time; the panel has to follow the
        // pointer and the changing ad states.
        renderer_.invalidate();
    }

    std::optional<Rect> buttonRect(const std::string& id) const override {
        // Finds only buttons drawn in the last frame: nothing while shut, before the first draw,
        // or under a collapsed header.
        auto it = buttons_.find(id);
        if (it == buttons_.end()) return std::nullopt;
        return it->second;
    }

private:
    bool filter(const SDL_Event& e) {
        // Key repeats are left out so that holding F2 toggles once.
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && e.key.keysym.sym == SDLK_F2) {
            // Opening needs debug mode, but an open panel can be closed without it. In a non-debug
            // run with the panel shut, F2 passes on to the game.
            if (open_ || Vessa::VESSAManager::ifDebug()) setOpen(!open_);
            return open_ || Vessa::VESSAManager::ifDebug();
        }
        if (!open_) return false;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
            setOpen(false);
            return true;
        }
        // ImGui sees the event before it is swallowed below, which is how the wheel and the keys
        // reach the panel.
        ImGui_ImplSDL2_ProcessEvent(&e);
        trackMouse(e);
        switch (e.type) {  // input is the inspector's while it is open; the rest goes on
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEWHEEL:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
                return true;
            default:
                return false;
        }
    }

    /// The pointer from the events, as pixels of the play field (the frame ImGui draws
    /// into: a wide window has bars at the sides, a high-density one more pixels than
    /// points). The SDL backend of this ImGui polls SDL's own mouse state instead, which
    /// knows window points only.
    void trackMouse(const SDL_Event& e) {
        Sint32 x = 0, y = 0;
        if (e.type == SDL_MOUSEMOTION) {
            x = e.motion.x;
            y = e.motion.y;
        } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                   e.button.button == SDL_BUTTON_LEFT) {
            x = e.button.x;
            y = e.button.y;
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            mousePressed_ = mousePressed_ || mouseDown_;  // a click shorter than a frame still counts
        } else {
            return;
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window_.sdlWindow()), &ww, &wh);
        // Avoids a division by zero and keeps the last position. The button state is already
        // updated, so a release is not lost here.
        if (ww <= 0 || wh <= 0) return;
        const eng::Viewport f = window_.viewport();
        // The viewport's y counts from the bottom of the drawable and the pointer's from the top,
        // so this is the gap above the play field.
        const float top = float(window_.drawableHeight() - f.y - f.h);
        // Scales points to pixels, then subtracts the bar. With a window 1000 points wide, a
        // drawable of 2000 pixels and a field starting at 460, x = 500 gives 500 * 2000 / 1000 -
        // 460 = 540.
        mouse_ = ImVec2(float(x) * float(window_.drawableWidth()) / float(ww) - float(f.x),
                        float(y) * float(window_.drawableHeight()) / float(wh) - top);
    }

    void setOpen(bool open) {
        // A repeated open must stop here, or the saved scale would be overwritten with the panel's
        // own zero.
        if (open == open_) return;
        // If ImGui cannot start, the panel stays shut and the game keeps running; the next F2
        // tries again.
        if (open && !context_ && !makeContext()) return;
        open_ = open;
        if (open) {
            // Saved before the scale is zeroed below, since closing may restore it.
            heldScale_ = engine_.timeScale;
            heldByAd_ = ad::sandbox::SandboxScreen::current().has_value();
            engine_.timeScale = 0;
        } else {
            // A full-screen ad on screen holds the game until it ends (the ad overlay lets it
            // go then); otherwise the scale it had, unless an ad held it then.
            const bool adUp = ad::sandbox::SandboxScreen::current().has_value();
            // Opened at 0.5 with no ad, it closes back to 0.5. Opened under an ad that has since
            // ended, it closes to 1, because the saved scale may be that ad's pause. With an ad up
            // now, it stays 0.
            engine_.timeScale = adUp ? 0.0f : heldByAd_ ? 1.0f : heldScale_;
            buttons_.clear();
        }
        renderer_.invalidate();
        eng::Log::info(open ? "Ad inspector opened" : "Ad inspector closed");
    }

    bool makeContext() {
        IMGUI_CHECKVERSION();
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini in whatever folder the game runs from
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui::GetStyle().ScaleAllSizes(1.4f);
        if (auto face = eng::findTextFace()) {
            ImFontConfig cfg;
            // Picks the face inside a font file that holds several.
            cfg.FontNo = face->index;
            if (!io.Fonts->AddFontFromFileTTF(face->file.c_str(), kFontPixels, &cfg)) io.Fonts->AddFontDefault();
        } else {
            io.Fonts->AddFontDefault();
        }
        if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_.sdlWindow()), window_.glContext()) ||
            !ImGui_ImplOpenGL3_Init("#version 300 es")) {
            eng::Log::error("Ad inspector: Dear ImGui could not start on this window");
            ImGui::DestroyContext(context_);
            // Null means not started: `draw` stays out and a later opening builds a new context.
            context_ = nullptr;
            return false;
        }
        return true;
    }

    void draw(int width, int height) {
        if (!open_ || !context_) return;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // The SDL backend's new-frame call fills in the display size and pointer from the window,
        // so these overrides must come after it and before `ImGui::NewFrame`, which reads them.
        io.DisplaySize = ImVec2(float(width), float(height));  // the play field, in pixels
        io.DisplayFramebufferScale = ImVec2(1, 1);
        io.MousePos = mouse_;
        // A press and release between two frames leaves `mouseDown_` false and `mousePressed_`
        // true: ImGui sees the button down for this frame and up in the next, which makes a full
        // click.
        io.MouseDown[0] = mouseDown_ || mousePressed_;
        mousePressed_ = false;
        ImGui::NewFrame();
        // Rebuilt in each frame, so positions follow scrolling and collapsed sections drop out.
        buttons_.clear();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::SetNextWindowBgAlpha(0.90f);
        ImGui::Begin("Ad inspector  (F2 closes; the game is paused)", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings);
        const ad::AdvertManager* manager = ad::AdvertManager::existing();
        if (!manager) {
            ImGui::TextColored(kDim, "The ad layer has not started.");
        } else {
            networks(*manager);
            for (ad::AdvertPlacement* p : manager->placements()) placement(*p);
        }
        // Drawn after the placements, so a click's result shows in the frame that handled it.
        if (!status_.empty()) {
            ImGui::Separator();
            ImGui::TextWrapped("%s", status_.c_str());
        }
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    void networks(const ad::AdvertManager& manager) {
        ImGui::TextUnformatted("Networks");
        for (const auto& [source, appId] : manager.vendors()) {
            const bool started = ad::advertNetworkStarted(source);
            ImGui::BulletText("%s", source.c_str());
            ImGui::SameLine();
            ImGui::TextColored(started ? kGood : kDim, started ? "started" : "not started");
        }
    }

    void placement(ad::AdvertPlacement& p) {
        ImGui::Spacing();
        // ImGui identifies widgets by label within the ID stack. Without this scope, the "Load" of
        // unit 0 in two placements would be the same widget.
        ImGui::PushID(p.position().c_str());
        if (ImGui::CollapsingHeader(p.position().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::TextColored(p.ifShow() ? kGood : kBad, "%s, %s, launch gate %d, %s",
                               ad::AdvertManager::getAdTtypeString(p.type()).c_str(),
                               ad::advertPlayModelName(p.showType()), p.ValidLaunchTime(),
                               p.ifShow() ? "enabled" : "disabled");
            const auto& units = p.controllers();
            if (units.empty()) ImGui::TextColored(kDim, "no units");
            for (std::size_t i = 0; i < units.size(); ++i) unit(p, *units[i], int(i));
        }
        // Outside the `if`, because the push above happens for a collapsed header too.
        ImGui::PopID();
    }

    void unit(ad::AdvertPlacement& p, ad::AdvertBaseController& u, int index) {
        // Separates the equally labelled buttons of units within one placement.
        ImGui::PushID(index);
        ImGui::Separator();
        ImGui::TextWrapped("%s %s", u.source().c_str(), u.ID().c_str());
        // For a placement at position "home", the second unit's buttons are stored as "Load home
        // 1" and "Show home 1".
        const std::string suffix = " " + p.position() + " " + std::to_string(index);
        if (button("Load", suffix)) {
            const bool asked = u.load({}, &p);
            status_ = "Load " + u.source() + " " + u.ID() + (asked ? ": asked" : ": refused");
        }
        ImGui::SameLine();
        if (button("Show", suffix)) {
            const bool shown = u.show({}, &p);
            status_ = "Show " + u.source() + " " + u.ID() + (shown ? ": shown" : ": not ready (a load was asked)");
        }
        ImGui::SameLine();
        // Read after the buttons, so the colour and name reflect what a click just did.
        const int state = u.state();
        const ImVec4 stateColour = state == ad::AdvertBaseController::STATE_LOADED  ? kGood
                                   : state == ad::AdvertBaseController::STATE_ERROR ? kBad
                                                                                    : kDim;
        ImGui::TextColored(stateColour, "%s", ad::advertStateName(state));
        ImGui::SameLine();
        ImGui::Text(" age %s  shows %s", ad::advertAgeText(u).c_str(), ad::advertShowsText(u).c_str());
        const ad::AdvertUnitStats& s = u.stats();
        ImGui::Text("requests %d  fills %d  shows %d  clicks %d", s.requests, s.fills, s.shows, s.clicks);
        ImGui::Text("rewards %d  errors %d  time-outs %d", s.rewards, s.errors, s.timeouts);
        if (s.lastError) ImGui::TextColored(kBad, "last error: %s", s.lastError->c_str());
        ImGui::PopID();
    }

    /// A button, remembered by its label and `suffix` for tests.
    bool button(const char* label, const std::string& suffix) {
        const bool pressed = ImGui::Button(label);
        // These calls refer to the last item submitted, so they must directly follow the button.
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        // Corners become origin and size in play-field pixels: (20, 100) to (80, 130) is stored as
        // 20, 100, 60, 30. A repeated key keeps the later button.
        buttons_[label + suffix] = Rect{min.x, min.y, max.x - min.x, max.y - min.y};
        return pressed;
    }

    eng::Engine& engine_;
    eng::Window& window_;
    eng::Renderer& renderer_;
    ImGuiContext* context_ = nullptr;
    bool open_ = false;
    float heldScale_ = 1;
    bool heldByAd_ = false;
    // ImGui's value for no pointer, so nothing is hovered before the first mouse event.
    ImVec2 mouse_{-FLT_MAX, -FLT_MAX};
    bool mouseDown_ = false;
    bool mousePressed_ = false;
    std::string status_;  ///< what the last button did
    std::map<std::string, Rect> buttons_;
};

}  // namespace

// The constructor installs the hooks, so the inspector works only as long as the caller keeps the
// returned object; destroying it unhooks it.
std::unique_ptr<AdInspector> AdInspector::attach(eng::Engine& engine, eng::Window& window, eng::Renderer& renderer) {
    return std::make_unique<ImGuiInspector>(engine, window, renderer);
}

}  // namespace app
