/*
 * Seeds absent music and sound settings with 1, doing nothing when there is no store.
 */
#include "platform/widgets/FirstRunDefaults.hpp"

#include "platform/store/Store.hpp"

namespace sneak {

void FirstRunDefaults::OnCreate() {
    Store* store = Service<Store>();
    if (!store) return;
    for (const char* key : {kMusicKey, kSoundKey})
        if (!store->HasKey(key)) store->SetInt(key, 1);
}

} // namespace sneak
