#pragma once

#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace sneak::test {

inline std::filesystem::path FixtureDir() {
    return SNEAK_TEST_FIXTURES;
}
inline std::filesystem::path AssetDir() {
    return SNEAK_SOURCE_ASSETS;
}

// A headless engine on the real assets, an in-memory store and a quiet log.
class TestEngine {
public:
    explicit TestEngine(std::string storePath = ":memory:");
    Engine& operator*() { return *engine_; }
    Engine* operator->() { return engine_.get(); }

    // Loads a fixture scene (tests/fixtures/NAME.scene.json) at once.
    void LoadFixture(const std::string& name);
    // Loads an inline scene text at once; returns its data errors.
    DataErrors LoadText(const std::string& json);
    void Frames(int n);
    void Advance(double seconds);
    SceneObject* Find(std::string_view path) { return engine_->GetWorld().Find(path); }

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace sneak::test
