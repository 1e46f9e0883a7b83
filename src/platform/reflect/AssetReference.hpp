#pragma once

#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/LoadContext.hpp"

#include <string>
#include <string_view>

namespace sneak {

// Loads an asset named in data as "KIND:NAME" from `bank` (null while that list is not
// loaded): `out` is the asset, or null for a null reference. `listName` and `file` name
// the list and its file in the error.
template <class Asset, class Bank>
bool LoadAssetReference(const Asset*& out, const nlohmann::json& j, LoadContext& ctx,
                        std::string_view kind, const Bank* bank, std::string_view listName,
                        std::string_view file) {
    out = nullptr;
    std::optional<std::string_view> ref;
    if (!ReadAssetReference(j, ctx, kind, ref)) return false;
    if (!ref) return true;
    if (!bank)
        return ctx.Fail("no " + std::string(listName) + " is loaded to find " + std::string(kind) +
                        "s in");
    out = bank->Find(*ref);
    if (!out)
        return ctx.Fail("unknown " + std::string(kind) + " \"" + std::string(*ref) + "\" (not in " +
                        std::string(file) + ")");
    return true;
}

} // namespace sneak
