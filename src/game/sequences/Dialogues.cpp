/*
 * Reads one dialogue line from scene data, in a source file because the full ActionTrigger type is
 * included here and not in the header.
 */
#include "game/sequences/Dialogues.hpp"

#include "game/sequences/ActionTrigger.hpp"

namespace sneak {

bool FieldTraits<game::Dialogue>::Load(game::Dialogue& out, const nlohmann::json& j,
                                       LoadContext& ctx) {
    DataRecord r(j, ctx, "a dialogue line");
    bool ok = r.Read("sentences", out.sentences);
    ok = r.Read("Actions", out.Actions) && ok;
    ok = r.Read("TriggerEvents", out.TriggerEvents) && ok;
    return r.Finish() && ok;
}

} // namespace sneak
