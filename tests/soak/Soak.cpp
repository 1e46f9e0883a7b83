// Simulated play, headless, for as long as asked. On the fixture the house owner patrols
// and opens a door with his sight rays while a mover walks the player round a far
// corner; with --house it is the real house at level 0, where the player is put in front
// of the owner every twenty seconds, caught and sent back by a rewarded retry. Every ten
// simulated seconds it samples the frame cost, sight rays, live routines, the heap in use
// and resident memory; it fails when routines or the heap grow after the first minute.
//
//   sneak_soak [--minutes N] [--csv FILE] [--house]

#include "game/ai/DoorController.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/log/Log.hpp"
#include "support/HeadlessEngine.hpp"
#include "support/HouseChase.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SNEAK_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SNEAK_SOAK_ASAN 1
#endif
#endif
#ifdef SNEAK_SOAK_ASAN
// The sanitizer's own count; its header does not come with every compiler.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace sneak;

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSampleSeconds = 10;
constexpr int kFramesPerSample = kFramesPerSecond * kSampleSeconds;
// The heap may differ by this much between two moments of the same play.
constexpr double kHeapSlackKiB = 64;

size_t HeapBytes() {
#ifdef SNEAK_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Sample {
    double minutes = 0;    // simulated time at the end of the sample
    double usPerFrame = 0; // mean over the sample
    double usMaxFrame = 0;
    double raysPerSecond = 0;
    size_t routines = 0; // most live at once during the sample
    double heapKiB = 0;  // most in use at a frame's end during the sample
    double residentMiB = 0;
};

int Usage(const char* why) {
    std::fprintf(stderr, "sneak_soak: %s\nusage: sneak_soak [--minutes N] [--csv FILE] [--house]\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    std::string csv;
    bool house = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc) {
            char* end = nullptr;
            minutes = std::strtod(argv[++i], &end);
            if (*end || !(minutes >= 2)) return Usage("--minutes takes a number ≥ 2");
        } else if (a == "--csv" && i + 1 < argc) {
            csv = argv[++i];
        } else if (a == "--house") {
            house = true;
        } else {
            return Usage(("unknown argument \"" + a + "\"").c_str());
        }
    }

    auto engine = MakeHeadlessEngine("sneak_soak");
    if (DataErrors errors; !(house ? LoadHouseLevel0(*engine, errors)
                                   : engine->Scenes().LoadFileNow(
                                         SNEAK_TEST_FIXTURES "/soak_house.scene.json", errors))) {
        std::fprintf(stderr, "sneak_soak: %s\n",
                     errors.empty() ? "the scene did not load" : errors[0].Message().c_str());
        return 1;
    }
    engine->RunFrame();
    World& world = engine->GetWorld();
    game::GameManager* gm = game::GameManager::instance.Get();
    game::EnemyController* owner = game::EnemyController::instance.Get();
    SceneObject* player = world.Find("Player");
    SceneObject* doorObject = house ? nullptr : world.Find("Door");
    game::DoorController* door =
        doorObject ? doorObject->GetComponent<game::DoorController>() : nullptr;
    if (!gm || !owner || !player || (!house && !door)) {
        std::fprintf(stderr, "sneak_soak: the scene lacks its level, owner, player or door\n");
        return 1;
    }
    gm->ObjectiveOKButton();
    const Vec3 corner = player->Position();
    HouseChase chase;

    const int samples = int(std::lround(minutes * 60 / kSampleSeconds));
    std::vector<Sample> series;
    series.reserve(size_t(samples));
    uint64_t doorOpenings = 0, frames = 0;
    bool wasOpen = door && door->isOpen;
    const auto wallStart = std::chrono::steady_clock::now();
    for (int s = 0; s < samples; ++s) {
        Sample sample;
        const uint64_t raysBefore = owner->SightRayCount();
        double totalUs = 0;
        for (int f = 0; f < kFramesPerSample; ++f, ++frames) {
            if (house) {
                chase.Drive(*engine, int(frames));
            } else {
                // The mover: a slow lap round the corner, out of the owner's sight.
                double t = double(frames) / kFramesPerSecond;
                player->SetPosition(
                    corner + Vec3{float(3 * std::cos(t * 0.3)), 0, float(3 * std::sin(t * 0.3))});
            }
            const auto start = std::chrono::steady_clock::now();
            engine->RunFrame();
            double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            totalUs += us;
            sample.usMaxFrame = std::max(sample.usMaxFrame, us);
            if (door) {
                doorOpenings += door->isOpen && !wasOpen;
                wasOpen = door->isOpen;
            }
            sample.routines = std::max(sample.routines, engine->GetScheduler().RunningCount());
            sample.heapKiB = std::max(sample.heapKiB, double(HeapBytes()) / 1024.0);
        }
        Log::ClearCaptured(); // the capture is for tests; a long run would only fill it
        sample.minutes = double(frames) / (kFramesPerSecond * 60.0);
        sample.usPerFrame = totalUs / kFramesPerSample;
        sample.raysPerSecond = double(owner->SightRayCount() - raysBefore) / kSampleSeconds;
        sample.residentMiB = ResidentMiB();
        series.push_back(sample);
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    if (!csv.empty()) {
        std::ofstream out(csv);
        out << "minutes,us_per_frame,us_max_frame,rays_per_second,routines,heap_kib,"
               "resident_mib\n";
        for (const Sample& s : series)
            out << s.minutes << ',' << s.usPerFrame << ',' << s.usMaxFrame << ',' << s.raysPerSecond
                << ',' << s.routines << ',' << s.heapKiB << ',' << s.residentMiB << '\n';
        if (!out) {
            std::fprintf(stderr, "sneak_soak: cannot write \"%s\"\n", csv.c_str());
            return 1;
        }
    }

    // "Start" is the first minute after warm-up, "end" the last minute.
    const size_t perMinute = 60 / kSampleSeconds;
    auto window = [&](size_t from) {
        Sample w;
        for (size_t i = from; i < from + perMinute; ++i) {
            const Sample& s = series[i];
            w.usPerFrame += s.usPerFrame / double(perMinute);
            w.raysPerSecond += s.raysPerSecond / double(perMinute);
            w.routines = std::max(w.routines, s.routines);
            w.heapKiB = std::max(w.heapKiB, s.heapKiB);
            w.residentMiB = std::max(w.residentMiB, s.residentMiB);
        }
        return w;
    };
    const Sample start = window(perMinute), end = window(series.size() - perMinute);
    std::printf("soak: %.0f simulated minutes, %llu frames in %.1f s (%.0fx real time)\n", minutes,
                (unsigned long long)frames, wallSeconds, minutes * 60 / wallSeconds);
    if (house)
        std::printf("soak: caught %d times, %d rewarded retries\n", chase.Catches(),
                    chase.Retries());
    else
        std::printf("soak: door opened %llu times by the owner's sight\n",
                    (unsigned long long)doorOpenings);
    std::printf("%-6s %10s %8s %9s %11s %13s\n", "", "us/frame", "rays/s", "routines", "heap KiB",
                "resident MiB");
    for (const auto& [name, w] : {std::pair{"start", start}, std::pair{"end", end}})
        std::printf("%-6s %10.2f %8.2f %9zu %11.1f %13.1f\n", name, w.usPerFrame, w.raysPerSecond,
                    w.routines, w.heapKiB, w.residentMiB);

    int failures = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "soak: FAILED: %s\n", why.c_str());
        ++failures;
    };
    if (end.routines > start.routines)
        fail("live routines grew from " + std::to_string(start.routines) + " to " +
             std::to_string(end.routines));
    if (end.heapKiB > start.heapKiB + kHeapSlackKiB)
        fail("the heap grew from " + std::to_string(start.heapKiB) + " KiB to " +
             std::to_string(end.heapKiB) + " KiB");
    if (house) {
        // A catch every twenty seconds or so: far fewer means the chase no longer happens.
        if (chase.Catches() < int(minutes))
            fail("the owner caught the player only " + std::to_string(chase.Catches()) + " times");
    } else {
        if (gm->isGameOver) fail("the level ended: the soak no longer plays");
        if (doorOpenings < 2) fail("the owner's sight opened the door too rarely to test it");
    }
    if (end.raysPerSecond <= 0) fail("the owner stopped casting sight rays");
    if (failures == 0) std::printf("soak: passed (routines and heap flat)\n");
    return failures ? 1 : 0;
}
