#pragma once

namespace sneak {
class Store;
}

namespace sneak::client {

// While the store holds writes it could not save, the game stands still behind a notice
// that says why, with Retry and Quit: progress is never lost without the player knowing.
bool StoreNoticeUp(const Store& store);
// Draws the notice when it is up (an ImGui frame must be open); true when the player
// chose Quit.
bool DrawStoreNotice(Store& store, float width, float height, float textPixels);

} // namespace sneak::client
