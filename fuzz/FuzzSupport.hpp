#pragma once

// What every fuzz program shares: one quiet headless engine on the real assets with a
// memory store, and a private temporary folder for the files an input becomes.

#include "support/HeadlessEngine.hpp"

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
    static Engine* engine = MakeHeadlessEngine("fuzz").release();
    return *engine;
}

} // namespace sneak::fuzz
