#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// How a scene's navigation mesh is baked: the agent it is made for and the grid it is
// sampled on. One per scene, usually on a root object; without one the defaults hold.
class NavMeshSettings : public Component {
public:
    float agentRadius = 0.5f;   // the mesh keeps this far from walls
    float agentHeight = 2.0f;   // lower ceilings are not walkable
    float agentMaxClimb = 0.4f; // highest step
    float agentMaxSlope = 45;   // degrees
    float cellSize = 0.1f;      // horizontal sampling, world units
    float cellHeight = 0.05f;   // vertical sampling

    static void Reflect(TypeBuilder<NavMeshSettings>& t) {
        t.Field("agentRadius", &NavMeshSettings::agentRadius)
            .Field("agentHeight", &NavMeshSettings::agentHeight)
            .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
            .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
            .Field("cellSize", &NavMeshSettings::cellSize)
            .Field("cellHeight", &NavMeshSettings::cellHeight);
    }
};

} // namespace sneak
