#include "platform/widgets/FirstRunDefaults.hpp"

#include "platform/app/Engine.hpp"

namespace sneak {

void FirstRunDefaults::OnCreate() {
    Store& store = Engine::Get().GetStore();
    for (const char* key : {kMusicKey, kSoundKey})
        if (!store.HasKey(key)) store.SetInt(key, 1);
}

} // namespace sneak
