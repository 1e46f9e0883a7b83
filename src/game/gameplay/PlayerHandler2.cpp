/*
 * Places the peek camera once, on the first frame, by passing the camera and the three candidate
 * positions to the free function declared beside PlayerHandler; the reflected fields supply those
 * values.
 */
#include "game/gameplay/PlayerHandler2.hpp"

#include "game/gameplay/PlayerHandler.hpp"

namespace sneak::game {

void PlayerHandler2::OnFirstFrame() {
    SetPeekCameraPortraitPosition();
}

void PlayerHandler2::SetPeekCameraPortraitPosition() {
    PlacePeekCamera(playerCamera.Get(), position_1, position_2, position_3, "PlayerHandler2");
}

void PlayerHandler2::Reflect(TypeBuilder<PlayerHandler2>& t) {
    t.Field("playerCamera", &PlayerHandler2::playerCamera)
        .Field("dropPosition", &PlayerHandler2::dropPosition)
        .Field("position_1", &PlayerHandler2::position_1)
        .Field("position_2", &PlayerHandler2::position_2)
        .Field("position_3", &PlayerHandler2::position_3);
}

} // namespace sneak::game
