#include "game/sequences/SequenceChecks.hpp"
#include "platform/reflect/Registry.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// Stands in for the rewarded-video prompts where that component is not built in.
class PromptsStandIn : public Component {
public:
    static void Reflect(TypeBuilder<PromptsStandIn>&) {}
};

// The faults of the check, which a load reports the same as `check` does.
DataErrors CheckText(const std::string& objects) {
    if (!Registry::Get().Find("watchVideoManager"))
        Registry::Get().Register<PromptsStandIn>("watchVideoManager");
    TestEngine engine;
    DataErrors load = engine.LoadText("{ \"objects\": [" + objects + "] }");
    EXPECT_EQ(load.empty(), !engine->GetWorld().ActiveScene().roots.empty())
        << "a scene loads exactly when it has no faults";
    return load;
}

const char* kHub = R"({ "name": "GameManager1", "components": [ { "type": "GameManager1" } ] })";
const char* kPrompts =
    R"({ "name": "watchVideoManager", "components": [ { "type": "watchVideoManager" } ] })";

TEST(SequenceChecks, HubMustBeCreatedBeforeThePrompts) {
    EXPECT_TRUE(CheckText(std::string(kHub) + "," + kPrompts).empty());
    DataErrors late = CheckText(std::string(kPrompts) + "," + kHub);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_NE(late[0].reason.find("comes before the hub GameManager1 @GameManager1"),
              std::string::npos);
    EXPECT_EQ(CheckText(kPrompts).size(), 1u);
    // A scene without prompts needs no particular order.
    EXPECT_TRUE(CheckText(kHub).empty());
}

} // namespace
} // namespace sneak::test
