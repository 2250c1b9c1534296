/*
 * Checks how fight and magic events become damage numbers, sounds and printed notices, without a
 * real scene or server. A recording host collects the effect sounds, and a session subclass
 * collects the printed lines. The blow test installs global hooks that point at its own locals, so
 * it has to take them out again before it returns.
 */
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/model/WorldObject.h"
#include "kestrin/shell/SceneHooks.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/fight/FightScene.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/scene/tests/RecordingSceneHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {

namespace {

TEST(SceneHooksTest, ShownDamageOfABlow)
{
    // Hit kinds 1 and 2 override the damage: 50 is shown as -1 or -2. With kind 0, -1 and -2 pass
    // through as they are, while another negative such as -7 becomes 0.
    const struct {
        int32_t damage, hitKind, shown;
    } cases[] = {{-1, 0, -1}, {50, 1, -1}, {-2, 0, -2}, {50, 2, -2}, {0, 0, 0}, {-7, 0, 0}, {35, 0, 35},
                 {1000000, 0, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << " hit kind " << c.hitKind);
        EXPECT_EQ(SceneHooks::ShownDamage(c.damage, c.hitKind), c.shown);
    }
}

// Sounds of a blow against a victim that has no fighter in the view.
TEST(SceneHooksTest, BlowSoundsFollowTheShownDamage)
{
    RecordingSceneHost host;
    SetSceneHost(&host);
    ResetEngineState();
    uint32_t now = 5000;
    SetFrameClock([&] { return now; });
    // Set after ResetEngineState, so that the reset cannot undo it.
    theEngine.fightScene = new FightScene(nullptr);
    GameConnection session;
    SceneHooks hooks(session);
    WorldObject attacker, victim;
    attacker.SetInt("object", 1);
    victim.SetInt("object", 2);
    const struct {
        int32_t damage;
        bool hit, heavy;
    } cases[] = {{-1, false, false}, {0, false, false}, {12, true, false}, {1000000, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Sound state and recorded effects are cleared and the clock moves on, so each case sees
        // only its own blow.
        ResetSceneSounds();
        host.effects.clear();
        now += 1000;
        hooks.FightAction(&attacker, &victim, c.damage, 0, "sword");
        // A hit replays the hit slot; a heavy one also the fight's own sound.
        const std::vector<int> hitOnly{4}, heavy{4, 5}, none;
        EXPECT_EQ(host.effects, c.heavy ? heavy : c.hit ? hitOnly : none);
    }
    const auto* fight = static_cast<FightScene*>(theEngine.fightScene);
    ASSERT_FALSE(fight->Actions().empty());
    EXPECT_EQ(fight->Actions().back().attackerId, 1);
    ReleaseEngine();
    ResetEngineState();
    // The clock lambda refers to the local counter and the host is a local too, so neither may
    // stay installed.
    SetFrameClock(nullptr);
    SetSceneHost(nullptr);
    ResetSceneSounds();
}

} // namespace

namespace {

// Keeps a copy of each printed line, so tests can compare the text after the call.
struct PrintingSession : UiSession {
    std::vector<std::string> lines;
    void PrintText(const char* text) override { lines.push_back(text); }
};

// The notice of a magic effect, by cast kind; a caster the server did not
// register still gives a line.
TEST(SceneHooksTest, MagicEffectNotices)
{
    WorldObject caster, target;
    caster.SetString("name", "张三");
    target.SetString("name", "李四");
    // Only kind 2 needs a target and reports an error without one. Kind 1 names the caster alone,
    // and kind 3 gives the general error even with both objects present.
    const struct {
        WorldObject* caster;
        WorldObject* target;
        int32_t kind;
        const char* line;
    } cases[] = {
        {&caster, &target, 2, "播放动画: 张三 攻击 李四. 动画<7>"},
        {&caster, nullptr, 2, "错误:对敌魔法没有目标!"},
        {&caster, nullptr, 1, "播放动画: 张三 对自己. 动画<7>"},
        {&caster, &target, 5, "播放动画: 张三 对本方全体. 动画<7>"},
        {&caster, &target, 6, "播放动画: 张三 对敌全体. 动画<7>"},
        {&caster, &target, 3, "动画错误!"},
        {nullptr, &target, 2, "播放动画: ? 攻击 李四. 动画<7>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PrintingSession session;
        session.OnMagicEffect(c.caster, c.target, 7, c.kind);
        // Comparing the whole list also fails if a second line is printed.
        EXPECT_EQ(session.lines, std::vector<std::string>{c.line});
    }
}

} // namespace

}  // namespace kestrin
