#pragma once

#include <string_view>
#include <type_traits>

namespace sneak {

class AnimatorSystem;
class Application;
class AudioSystem;
class CameraSystem;
class Clock;
class Input;
class NavigationSystem;
class PhysicsWorld;
class SceneManager;
class Store;
class TextureBank;
class ModelBank;
namespace ads {
class AdsSystem;
}

// The systems a world's components may reach. Whoever owns the systems (the engine)
// fills it; a bare world, as a unit test makes one, has every entry null and a
// component asking for one gets an error naming the service, not a crash.
struct Services {
    PhysicsWorld* physics = nullptr;
    NavigationSystem* navigation = nullptr;
    AudioSystem* audio = nullptr;
    AnimatorSystem* animators = nullptr;
    CameraSystem* cameras = nullptr;
    TextureBank* textures = nullptr;
    ModelBank* models = nullptr;
    Input* input = nullptr;
    Application* application = nullptr;
    Store* store = nullptr;
    SceneManager* scenes = nullptr;
    Clock* clock = nullptr;
    ads::AdsSystem* ads = nullptr;

    // The entry of type T (null when the world runs without it).
    template <class T>
    T* Get() const {
        return this->*Entry<T>().member;
    }
    // Its name in error messages: "physics", "audio", ...
    template <class T>
    static constexpr std::string_view NameOf() {
        return Entry<T>().name;
    }

private:
    template <class T>
    struct Named {
        T* Services::*member;
        std::string_view name;
    };
    template <class T>
    static constexpr Named<T> Entry() {
        if constexpr (std::is_same_v<T, PhysicsWorld>)
            return {&Services::physics, "physics"};
        else if constexpr (std::is_same_v<T, NavigationSystem>)
            return {&Services::navigation, "navigation"};
        else if constexpr (std::is_same_v<T, AudioSystem>)
            return {&Services::audio, "audio"};
        else if constexpr (std::is_same_v<T, AnimatorSystem>)
            return {&Services::animators, "animators"};
        else if constexpr (std::is_same_v<T, CameraSystem>)
            return {&Services::cameras, "cameras"};
        else if constexpr (std::is_same_v<T, TextureBank>)
            return {&Services::textures, "textures"};
        else if constexpr (std::is_same_v<T, ModelBank>)
            return {&Services::models, "models"};
        else if constexpr (std::is_same_v<T, Input>)
            return {&Services::input, "input"};
        else if constexpr (std::is_same_v<T, Application>)
            return {&Services::application, "application"};
        else if constexpr (std::is_same_v<T, Store>)
            return {&Services::store, "store"};
        else if constexpr (std::is_same_v<T, SceneManager>)
            return {&Services::scenes, "scenes"};
        else if constexpr (std::is_same_v<T, Clock>)
            return {&Services::clock, "clock"};
        else if constexpr (std::is_same_v<T, ads::AdsSystem>)
            return {&Services::ads, "ads"};
        else
            static_assert(!std::is_same_v<T, T>, "not a service");
    }
};

} // namespace sneak
