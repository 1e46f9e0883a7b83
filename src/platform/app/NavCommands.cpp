/*
 * Registers a scenario check that compares a navigation agent's destination, path status or
 * remaining distance with the value on the script line. ExpectNav checks the wording in full
 * before it looks up the agent, so a malformed line gets the usage text whether or not the agent
 * exists.
 */
#include "platform/app/NavCommands.hpp"

#include "platform/app/Scenario.hpp"
#include "platform/nav/NavAgent.hpp"

#include <cmath>

namespace sneak {

namespace {

using R = ScenarioRunner;

bool ExpectNav(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 4) return runner.Usage(line, error);
    const std::string& what = w[2];
    Vec3 destination;
    double remaining = 0, tolerance = 0.01;
    NavPathStatus status{};
    const bool infinite = what == "remaining" && w[3] == "infinity";
    if (what == "destination") {
        if ((w.size() != 6 && w.size() != 7) || !R::ParseVec3(line, 3, destination))
            return runner.Usage(line, error);
    } else if (what == "status") {
        if (w.size() != 4 || (w[3] != "pending" && !R::ParseEnum(w[3], status)))
            return runner.Usage(line, error);
    } else if (what == "remaining") {
        if ((w.size() != 4 && w.size() != 5) || (!infinite && !R::ParseNumber(w[3], remaining)))
            return runner.Usage(line, error);
    } else {
        return runner.Usage(line, error);
    }
    // The tolerance follows the expected value: a destination fills words 3 to 5, so it is word 6,
    // while a single distance leaves it at word 4. A status takes none.
    if (what != "status" &&
        !runner.ParseTolerance(line, what == "remaining" ? 4 : 6, tolerance, error))
        return false;
    NavAgent* agent = runner.ResolveAs<NavAgent>(w[1], error);
    if (!agent) return false;
    if (what == "destination")
        return R::ExpectNear("destination", destination, agent->Destination(), tolerance, error);
    if (what == "status") {
        // A path still being worked out reads as "pending", whatever PathStatus holds, so
        // expecting any other status fails until it is done.
        std::string got = "pending";
        if (!agent->PathPending()) {
            got.clear();
            FieldTraits<NavPathStatus>::Format(agent->PathStatus(), got);
        }
        return R::ExpectSame(w[3], got, error);
    }
    const float got = agent->RemainingDistance();
    // Infinity needs its own test: infinity minus infinity is not a number, and no tolerance would
    // accept that.
    if (infinite ? std::isinf(got) : std::fabs(got - remaining) <= tolerance) return true;
    error = "expected remaining distance " + (infinite ? w[3] : FormatFloat(remaining)) + ", got " +
            (std::isinf(got) ? "infinity" : FormatFloat(got));
    return false;
}

} // namespace

void RegisterNavCommands() {
    R::RegisterCommand(
        "expect-nav",
        "expect nav @AGENT destination X Y Z [TOLERANCE]\n"
        "expect nav @AGENT status pending|" +
            R::EnumList<NavPathStatus>() +
            "\n"
            "expect nav @AGENT remaining D|infinity [TOLERANCE]  # along the path; infinity "
            "without one",
        ExpectNav);
}

} // namespace sneak
