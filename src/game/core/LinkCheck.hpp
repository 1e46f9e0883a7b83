#pragma once

#include <string>
#include <string_view>

namespace sneak::game {

// A host name of letters, digits, '-' and dots, at most 253 bytes, no empty label: safe to
// put in a link as it stands.
bool IsPlainHostName(std::string_view host);

// Why `link` is no link the menu may open (only https, to the game's own hosts, with no
// user, port, spaces or control characters); empty when it is fine.
std::string MenuLinkProblem(std::string_view link);
// The same for the host of the store page.
std::string StoreHostProblem(std::string_view host);

// Registers the `check` rule over the links and ad identifiers that scenes define.
void AddLinkCheck();

} // namespace sneak::game
