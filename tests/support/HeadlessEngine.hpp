#pragma once

// The headless engine that benchmark, soak and fuzz programs stand on: real assets, a
// memory store, a quiet log. Exits with the reason when there is none.

#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sneak {

inline std::unique_ptr<Engine> MakeHeadlessEngine(const char* program) {
    game::RegisterAll();
    Log::SetConsole(false);
    DataErrors errors;
    EngineOptions options;
    options.assetDir = SNEAK_SOURCE_ASSETS;
    auto engine = Engine::Create(options, errors);
    if (!engine) {
        std::fprintf(stderr, "%s: %s\n", program,
                     errors.empty() ? "no engine" : errors[0].Message().c_str());
        std::exit(1);
    }
    return engine;
}

} // namespace sneak
