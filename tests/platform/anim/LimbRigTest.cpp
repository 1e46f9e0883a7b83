#include "platform/anim/LimbRig.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sneak::test {
namespace {

// The owner's figure walking past a camera, as the shot test pictures it.
class LimbRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("owner_walk");
        owner = engine.Find("HouseOwner");
        rig = engine.Find("HouseOwner/Model/Rig")->GetComponent<LimbRig>();
        animator = owner->GetComponent<Animator>();
        ASSERT_NE(rig, nullptr);
    }
    SceneObject* Part(const char* path) {
        return engine.Find(std::string("HouseOwner/Model/Rig/") + path);
    }
    // Where a part sits in the owner's own frame: x to his right, y up, z ahead.
    Vec3 InOwner(const char* path) {
        return owner->Rotation().Inverse() * (Part(path)->Position() - owner->Position());
    }
    float Angle(const char* path) { // of a joint about its x axis, -180..180
        float a = Part(path)->LocalEulerAngles().x;
        return a > 180 ? a - 360 : a;
    }
    TestEngine engine;
    SceneObject* owner = nullptr;
    LimbRig* rig = nullptr;
    Animator* animator = nullptr;
};

constexpr const char* kLeftHand = "Torso/ArmL/ForearmL/HandL";
constexpr const char* kRightHand = "Torso/ArmR/ForearmR/HandR";
constexpr const char* kLeftFoot = "LegL/ShinL/FootL";

TEST_F(LimbRigTest, WalkingSwingsArmsAndLegsInTurnAtThePaceOfTheGround) {
    engine.Frames(20);
    EXPECT_EQ(rig->pose, "walk");
    EXPECT_NEAR(rig->speed, 2.5f, 0.2f) << "the clip moves him 2.5 units a second";
    const Vec3 hand20 = InOwner(kLeftHand);
    engine.Frames(14);
    const Vec3 hand34 = InOwner(kLeftHand);
    EXPECT_GT(std::abs(hand34.z - hand20.z), 0.1f) << "the arm is elsewhere in another frame";

    // Over two seconds: the legs swing opposite each other, and the left arm against the
    // left leg; a full cycle every 1.6 units, so 2.5 u/s for 2 s is about 3 cycles.
    int swings = 0;
    float before = Angle("LegL");
    for (int i = 0; i < 120; ++i) {
        engine.Frames(1);
        const float l = Angle("LegL"), r = Angle("LegR"), arm = Angle("Torso/ArmL");
        if (std::abs(l) > 8) {
            EXPECT_LT(l * r, 0) << "frame " << i;
            EXPECT_LT(l * arm, 0) << "frame " << i;
        }
        if ((before < 0) != (l < 0)) ++swings;
        before = l;
    }
    EXPECT_NEAR(swings, 2 * 2.5 * 2 / 1.6, 1.5);
    // The foot that is ahead is ahead of the hips by about half the swing.
    EXPECT_LT(std::abs(InOwner(kLeftFoot).z), 0.6f);
}

TEST_F(LimbRigTest, StandingStillTheLimbsComeToRest) {
    engine.Frames(30);
    animator->Play("Idle");
    engine.Advance(1.5);
    EXPECT_EQ(rig->pose, "idle");
    EXPECT_LT(rig->speed, 0.05f);
    EXPECT_NEAR(Angle("LegL"), 0, 1);
    EXPECT_NEAR(Angle("LegR"), 0, 1);
    EXPECT_LT(InOwner(kLeftFoot).y, 0.1f) << "feet on the floor";
}

// The right hand winds up high, then swings across in front of him when the hit is
// heard (the "Attack" clip's event plays the hit sound).
TEST_F(LimbRigTest, TheSlapLandsOnTheClipEvent) {
    engine.Frames(10);
    animator->SetTrigger("Attack");
    AudioSource* hit = owner->GetComponent<AudioSource>();
    float highest = -1;
    Vec3 atHit;
    bool heard = false;
    for (int i = 0; i < 60 && !heard; ++i) {
        engine.Frames(1);
        highest = std::max(highest, InOwner(kRightHand).y);
        if (hit->IsPlaying()) {
            heard = true;
            atHit = InOwner(kRightHand);
        }
    }
    ASSERT_TRUE(heard);
    EXPECT_EQ(rig->pose, "slap");
    const float shoulder = InOwner("Torso/ArmR").y;
    EXPECT_GT(highest, shoulder + 0.15f) << "wound up above the shoulder";
    EXPECT_GT(atHit.z, 0.35f) << "the hand is out in front as the hit sounds";
    EXPECT_LT(atHit.x, 0.2f) << "and swung across towards his middle";
    engine.Advance(1.5);
    EXPECT_NE(rig->pose, "slap") << "back to standing when the clip is over";
}

TEST_F(LimbRigTest, SitCryAndYellHoldTheirPoses) {
    animator->Play("Idle");
    engine.Frames(10);
    const float standingHips = InOwner("LegL").y;
    const float head = InOwner("Torso/Head").y;
    struct Case {
        const char* flag;
        const char* pose;
    };
    for (const Case c : {Case{"Sit", "sit"}, Case{"Cry", "cry"}, Case{"Yelling", "yell"}}) {
        animator->SetBool(c.flag, true);
        engine.Advance(1.5);
        EXPECT_EQ(rig->pose, c.pose);
        const Vec3 left = InOwner(kLeftHand), right = InOwner(kRightHand);
        if (std::string(c.pose) == "sit") {
            EXPECT_LT(InOwner("LegL").y, standingHips - 0.3f) << "hips down on the seat";
            EXPECT_GT(InOwner(kLeftFoot).z, 0.3f) << "knees out in front";
        } else if (std::string(c.pose) == "cry") {
            EXPECT_GT(left.y, head - 0.25f) << "hands up at the face";
            EXPECT_GT(right.y, head - 0.25f);
            EXPECT_GT(left.z, 0.05f);
        } else {
            EXPECT_GT(left.y, head + 0.1f) << "fists above the head";
            EXPECT_GT(right.y, head + 0.1f);
        }
        animator->SetBool(c.flag, false);
    }
}

// A figure twice the size walking twice as fast takes steps at the same rate.
TEST_F(LimbRigTest, StrideScalesWithTheFigure) {
    owner->SetLocalScale({2, 2, 2});
    engine.Frames(30);
    EXPECT_NEAR(rig->speed, 1.25f, 0.15f) << "2.5 world units a second is 1.25 of his own";
}

} // namespace
} // namespace sneak::test
