/*
 * Drives and checks sound from a scenario. One command sets the global listener's volume or pause
 * through the engine's audio system, and its counterpart reads them back. A third looks at a
 * single source, found by its operand. Each handler returns false with a reason in `error` when
 * the line is malformed or a check fails.
 */
#include "platform/app/AudioCommands.hpp"

#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"

namespace sneak {

namespace {

using R = ScenarioRunner;

// The playing state is checked before the optional clip, so when both differ the message is about
// the state.
bool ExpectAudio(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if ((w.size() != 3 && w.size() != 4) || (w[2] != "playing" && w[2] != "stopped"))
        return runner.Usage(line, error);
    AudioSource* source = runner.ResolveAs<AudioSource>(w[1], error);
    if (!source) return false;
    if (!R::ExpectSame(w[2], source->IsPlaying() ? "playing" : "stopped", error)) return false;
    if (w.size() == 3) return true;
    // A source without a clip compares as "none", so a scenario can expect that too.
    std::string clip = source->clip ? source->clip->Name() : "none";
    if (clip == w[3]) return true;
    error = "expected clip " + R::Quote(w[3]) + ", got " + R::Quote(clip);
    return false;
}

bool ExpectListener(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    double volume;
    bool paused;
    // The number is parsed only to validate the word. The comparison itself is given the word as
    // written and the volume as FormatFloat prints it.
    if (w.size() == 3 && w[1] == "volume" && R::ParseNumber(w[2], volume))
        return R::ExpectSame(w[2], FormatFloat(runner.GetEngine().Audio().ListenerVolume()), error);
    if (w.size() == 3 && w[1] == "paused" && R::ParseBool(w[2], paused))
        return R::ExpectSame(w[2], runner.GetEngine().Audio().ListenerPaused() ? "true" : "false",
                             error);
    return runner.Usage(line, error);
}

bool ListenerCommand(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    double volume;
    bool paused;
    // Parsing sits in the conditions, so a bad value falls through to the usage text with nothing
    // changed.
    if (w.size() == 3 && w[1] == "volume" && R::ParseNumber(w[2], volume))
        runner.GetEngine().Audio().SetListenerVolume(float(volume));
    else if (w.size() == 3 && w[1] == "paused" && R::ParseBool(w[2], paused))
        runner.GetEngine().Audio().SetListenerPaused(paused);
    else
        return runner.Usage(line, error);
    return true;
}

} // namespace

void RegisterAudioCommands() {
    R::RegisterCommand("listener",
                       "listener volume X  # the global listener's volume (kept within 0..1)\n"
                       "listener paused true|false",
                       ListenerCommand);
    R::RegisterCommand(
        "expect-audio",
        "expect audio @SOURCE playing|stopped [CLIP]  # CLIP: the source's clip, or none",
        ExpectAudio);
    R::RegisterCommand("expect-listener",
                       "expect listener volume X\n"
                       "expect listener paused true|false",
                       ExpectListener);
}

} // namespace sneak
