/*
 * Loads a layer mask from JSON, either one integer or a list of layer numbers, and formats it as a
 * list that Load accepts.
 */
#include "platform/physics/LayerMask.hpp"

namespace sneak {

bool FieldTraits<LayerMask>::Load(LayerMask& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // Unsigned read as such, so a huge mask cannot wrap into range.
        if ((!j.is_number_unsigned() && j.get<long long>() < 0) ||
            j.get<unsigned long long>() > 0xFFFFFFFFull)
            return ctx.Fail("layer mask " + j.dump() + " out of range 0..4294967295");
        out = LayerMask(uint32_t(j.get<unsigned long long>()));
        return true;
    }
    if (!j.is_array())
        return ctx.Fail("expected a list of layers (0..31) or a mask, got " + JsonTypeName(j));
    uint32_t bits = 0;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        if (!j[i].is_number_integer()) {
            // The loop goes on after a bad entry, so one load reports them all.
            ok = ctx.Fail("expected a layer number, got " + JsonTypeName(j[i]));
            continue;
        }
        if ((!j[i].is_number_unsigned() && j[i].get<long long>() < 0) ||
            j[i].get<unsigned long long>() > 31) {
            ok = ctx.Fail("layer " + j[i].dump() + " out of range 0..31");
            continue;
        }
        const auto layer = j[i].get<unsigned long long>();
        // [9, 12] gives 0x1200. A repeated layer changes nothing, and an empty list gives a mask
        // of no layers.
        bits |= 1u << layer;
    }
    // Written only when every entry was good, so a failed load leaves the caller's mask as it was.
    if (ok) out = LayerMask(bits);
    return ok;
}

void FieldTraits<LayerMask>::Format(LayerMask v, std::string& out) {
    out += '[';
    bool first = true;
    for (int l = 0; l < 32; ++l)
        if (v.Contains(l)) {
            if (!first) out += ", ";
            out += std::to_string(l);
            first = false;
        }
    out += ']';
}

} // namespace sneak
