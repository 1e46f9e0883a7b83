#pragma once

// What every fuzz program shares: one quiet headless engine on the real assets with a
// memory store, and a private temporary folder for the files an input becomes.

#include "game/GameTypes.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace sneak::fuzz {

inline const std::filesystem::path& TempDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sneak_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TempDir(), ec);
        });
        return made;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const char* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
}

// Never destroyed: it would outlive the runtime's own statics at exit.
inline Engine& SharedEngine() {
    static Engine* engine = [] {
        game::RegisterAllTypes();
        Log::SetConsole(false);
        DataErrors errors;
        EngineOptions options;
        options.assetDir = SNEAK_SOURCE_ASSETS;
        auto made = Engine::Create(options, errors);
        if (!made) {
            std::fprintf(stderr, "fuzz: no engine: %s\n",
                         errors.empty() ? "?" : errors[0].Message().c_str());
            std::abort();
        }
        return made.release();
    }();
    return *engine;
}

} // namespace sneak::fuzz
