// The talk-scene player on a live world: portrait slots, the dispatcher, the
// talk box and the scene's end, with the draw jobs read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/easing.h"
#include "game/assembly/all_patterns.h"
#include "game/scenes/cutscene_data.h"
#include "game/scenes/talk_player.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/log_capture.h"
#include "tests/support/looks_fixture.h"

namespace {

using namespace TalkPlayer;

// Priority of talk-box (balloon) jobs; JobsAt filters by it.
constexpr int kBalloonPriority = 24;

class TalkPlayerTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerAllPatterns();
    }
    // A talk spawner playing the script (stored as a universal scene).
    Entity* Start(const std::string& script) {
        CutsceneData::Bundle& bundle = CutsceneData::Bundle::GetInstance();
        bundle.fileLanguage = StrCode("universal");
        bundle.data_interpreter("talk-test", script);
        bundle.fileLanguage = 0;
        Entity* talk = createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
        talk->spriteId = StrCode("talk-test");
        return talk;
    }
    void Frames(Entity* talk, int count) {
        // The field is cleared before each frame, so the jobs left afterwards are only the last
        // frame's.
        for (int i = 0; i < count; ++i) {
            ClearJobs(field_);
            Draw(talk);
        }
    }
    std::vector<CapturedJob> JobsAt(int priority) const {
        std::vector<CapturedJob> all = Jobs(), out;
        std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                     [&](const CapturedJob& j) { return j.priority == priority; });
        return out;
    }
    // Records log output, so tests can count messages such as unknown event types.
    LogCapture log;
};

TEST_F(TalkPlayerTest, AnEnteringPortraitRampsToItsLevelAndDraws) {
    Entity* talk = Start("appear@1:hero;x0y0;\nwait_key\n");
    // After 6 frames an entering slot is at level 6 of 12. Its portrait is a quarter of the way
    // from (110, 580) to (230, 430), at alpha 127, drawn on layer 5 above base priority 18. Its
    // black shadow is drawn 20 pixels to the left.
    Frames(talk, 6);
    EXPECT_EQ(slotState(talk, 1), kSlotEntering);
    EXPECT_EQ(slotLevel(talk, 1), 6);
    const auto jobs = CaptureJobs(field_, StrCode("hero"));
    ASSERT_EQ(jobs.size(), 2u) << "shadow, then portrait";
    const CapturedJob& portrait = jobs[1];
    EXPECT_DOUBLE_EQ(portrait.x, 110 + 0.25 * (230 - 110));
    EXPECT_DOUBLE_EQ(portrait.y, 580 + 0.25 * (430 - 580));
    EXPECT_EQ(portrait.blendParam, 127);
    EXPECT_EQ(portrait.color, LerpColor(0, 0xFFFFFF, 0.575, 0, 1));
    EXPECT_EQ(portrait.priority, 18 + 5) << "the last raised slot is on top";
    EXPECT_EQ(jobs[0].color, 0);
    EXPECT_DOUBLE_EQ(jobs[0].x, portrait.x - 20);
    Frames(talk, 6);
    EXPECT_EQ(slotLevel(talk, 1), 12);
    Frames(talk, 3);
    EXPECT_EQ(slotLevel(talk, 1), 12) << "entering stops at 12";
}

TEST_F(TalkPlayerTest, RaisingKeepsTheLastRaisedSlotOnTop) {
    // Raising slot 0, then slot 2, then slot 0 again gives slot 0 layer 5 and slot 2 layer 4.
    Entity* talk = Start("appear@0:a\nappear@2:b\nappear@0:a\nwait_key\n");
    Frames(talk, 1);
    EXPECT_EQ(slotLayer(talk, 0), 5);
    EXPECT_EQ(slotLayer(talk, 2), 4);
}

TEST_F(TalkPlayerTest, PortraitEventsSetSlotStates) {
    struct Case {
        const char* script;
        int before;  // the slot's state before the event
        int after;
    } cases[] = {
        {"disappear@1", kSlotLit, kSlotLeavingFast},
        {"disappear@1", kSlotLit + kMirrored, kSlotLeaving},
        {"disappear@f1", kSlotLit, kSlotLeavingFast + kMirrored},
        {"disappear@f1", kSlotLit + kMirrored, kSlotLeaving + kMirrored},
        {"focus@1:hero", kSlotEmpty, kSlotEnteringFast},
        {"focus@1:hero", kSlotEnteringFast, kSlotLit},
        {"focus@1", kSlotDimming, kSlotDimming},
        {"defocus", kSlotLit + kMirrored, kSlotDimming + kMirrored},
    };
    // Each case replays the script's first event on slot 1 from a forced state. Disappear leaves
    // fast from an unmirrored slot and slowly from a mirrored one, and the f prefix mirrors the
    // result. Focus brings in an empty slot fast and lights a fast-entering one, but leaves a
    // dimming slot as it is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Entity* talk = Start(std::string(c.script) + "\nwait_key\n");
        Frames(talk, 1);  // the first frame only starts the scene
        // Winding the event index and frame back to 0 makes the next frame run the event again,
        // now against the forced state.
        talk->moveWork[kWordEventIndex] = 0;
        talk->moveWork[kWordEventFrame] = 0;
        slotState(talk, 1) = c.before;
        Frames(talk, 1);
        EXPECT_EQ(slotState(talk, 1), c.after);
        // Clearing the flags drops this case's spawner before the next case starts one.
        talk->flags = 0;
    }
}

TEST_F(TalkPlayerTest, WaitActorsIgnoresFastEntries) {
    // Focus brings slot 1 in fast, and wait_actors does not wait for it: the same frame moves on
    // to event 2, and the signal is counted on the next frame.
    Entity* talk = Start("focus@1:a\nwait_actors\nsignal\nwait_key\n");
    Frames(talk, 1);
    EXPECT_EQ(slotState(talk, 1), kSlotEnteringFast);
    EXPECT_EQ(talk->moveWork[kWordEventIndex], 2) << "state 5 does not hold the wait";
    Frames(talk, 1);
    EXPECT_EQ(talk->moveWork[kWordSignals], 1);
}

TEST_F(TalkPlayerTest, PassingTheLastEventEndsThenFreesTheSpawnerAndPortraits) {
    Entity* talk = Start("signal\nsignal\n");
    const EntityHandle handle = talk->handle;
    Frames(talk, 1);
    EXPECT_EQ(talk->moveWork[kWordFinished], 1);
    EXPECT_EQ(talk->moveWork[kWordSignals], 2);
    // The portrait handles are copied before the spawner is freed, because the slots go with it.
    int32_t portraits[kSlots];
    for (int s = 0; s < kSlots; ++s) portraits[s] = slotPortrait(talk, s);
    Frames(talk, 1);
    EXPECT_EQ(getSpawnerPtr(handle), nullptr);
    for (int s = 0; s < kSlots; ++s) EXPECT_EQ(getParticlePtr(static_cast<EntityHandle>(portraits[s])), nullptr);
}

TEST_F(TalkPlayerTest, AFinishingEventHolds) {
    // Finish holds at event 0 for all five frames, so the signal after it is never counted.
    Entity* talk = Start("finish\nsignal\n");
    Frames(talk, 5);
    EXPECT_EQ(talk->moveWork[kWordFinished], 1);
    EXPECT_EQ(talk->moveWork[kWordEventIndex], 0);
    EXPECT_EQ(talk->moveWork[kWordSignals], 0);
}

TEST_F(TalkPlayerTest, UnknownEventTypesArePassedOverOnce) {
    // The unknown type is logged once over three frames, and the following signal still runs.
    Entity* talk = Start("dance@1\nsignal\nwait_key\n");
    Frames(talk, 3);
    EXPECT_EQ(talk->moveWork[kWordSignals], 1);
    EXPECT_EQ(log.Count("unknown talk event type"), 1);
}

TEST_F(TalkPlayerTest, AMissingSceneEndsWithAnErrorWhenTheFallbackIsMissingToo) {
    // A scene id with no data switches the spawner to kMissingSceneId. When that is absent too,
    // the scene finishes with a single not-found-either message.
    Entity* talk = createSpawner(StrCode("mp_talk_spawner"), StrCode("ap_talk_spawner"));
    talk->spriteId = StrCode("no-such-scene");
    Frames(talk, 3);
    EXPECT_EQ(talk->spriteId, kMissingSceneId);
    EXPECT_EQ(talk->moveWork[kWordFinished], 1);
    EXPECT_EQ(log.Count("not found either"), 1);
}

TEST_F(TalkPlayerTest, WithNextAndWithPrevShowTwoBalloonsInOneFrame) {
    // A withNext line followed by a withPrev line puts both balloons on screen in the same frame.
    Entity* talk = Start("appear@1:a\nnormal_line_withNext@1\n\tfirst\njoyful_line_withPrev@2;x0y0\n\tsecond\n");
    Frames(talk, 2);
    EXPECT_EQ(JobsAt(kBalloonPriority).size(), 2u);
}

TEST_F(TalkPlayerTest, NowhereWithPrevDrawsOnlyItsOwnBox) {
    Entity* talk = Start("appear@1:a\nnormal_line_withNext@1\n\tfirst\nnowhere_line_withPrev@2\n\tsecond\n");
    Frames(talk, 2);
    EXPECT_EQ(JobsAt(kBalloonPriority).size(), 1u);
}

TEST_F(TalkPlayerTest, NoSlotInUseShowsNoBox) {
    // The line names slot 1, but no portrait appeared there, so no balloon is drawn in any of the
    // 8 frames.
    Entity* talk = Start("normal_line@1\n\tnobody speaks\n");
    Frames(talk, 8);
    EXPECT_TRUE(JobsAt(kBalloonPriority).empty());
}

TEST_F(TalkPlayerTest, BoxSitsAtTheOffsetPlusThePlacementShift) {
    CutsceneData::CutsceneEvent event;
    event.typeCode = StrCode("normal_line");
    event.offsetX = 10.7;
    event.offsetY = -5.2;
    struct {
        int placement;
        double dx, dy;
        bool mirror;
    } cases[] = {{0, -25, -30, true}, {1, 25, 0, true}, {2, 25, 0, false}, {3, 25, -30, false},
                 {4, -70, -30, false}, {5, -200, 0, false}, {9, 0, 0, false}, {-1, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        event.placement = c.placement;
        ClearJobs(field_);
        drawTalkBox(event, 6, &field_);
        const auto jobs = JobsAt(kBalloonPriority);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_DOUBLE_EQ(jobs[0].x, 650 + c.dx);
        EXPECT_DOUBLE_EQ(jobs[0].y, 286 + c.dy);
        EXPECT_EQ(jobs[0].mirror, c.mirror);
        EXPECT_DOUBLE_EQ(jobs[0].scaleX, 0.45);
    }
}

TEST_F(TalkPlayerTest, AContBalloonIsFullSizeFromFrameThree) {
    CutsceneData::CutsceneEvent event;
    event.typeCode = StrCode("normal_line_cont");
    // A cont balloon is already full size, 0.45 by 0.3, at frame 3.
    drawTalkBox(event, 3, &field_);
    const auto jobs = JobsAt(kBalloonPriority);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 0.45);
    EXPECT_DOUBLE_EQ(jobs[0].scaleY, 0.3);
}

TEST_F(TalkPlayerTest, AShakeEndsAfterFrame56AndSurvivesAStop) {
    // The second effect line sets the stop flag, yet the shake keeps going until its 56th frame
    // and only then clears the portrait's effect sprite.
    Entity* talk = Start("appear@1:a\neffect@1:shake_single\neffect@1:0\nwait_key\n");
    Frames(talk, 1);
    Entity* portrait = getParticlePtr(static_cast<EntityHandle>(slotPortrait(talk, 1)));
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->animWork[kFxStop], 1) << "the stop is set";
    EXPECT_EQ(portrait->spriteId, StrCode("ap_talksfx_shake_single"));
    Frames(talk, 54);  // 55 shake frames so far
    EXPECT_NE(portrait->spriteId, 0u);
    Frames(talk, 1);
    EXPECT_EQ(portrait->spriteId, 0u);
}

TEST_F(TalkPlayerTest, AStoppedRisingEffectFadesOverThirtyFrames) {
    Entity* talk = Start("appear@1:a\neffect@1:UOOOOOOO\nwait_key\n");
    Frames(talk, 3);
    Entity* portrait = getParticlePtr(static_cast<EntityHandle>(slotPortrait(talk, 1)));
    ASSERT_NE(portrait, nullptr);
    EXPECT_FALSE(CaptureJobs(field_, 0x931b0b2be63727d1ull).empty()) << "the strip is drawn";
    // Once the stop is set on a rising effect, it lasts 29 more frames and clears on the 30th.
    portrait->animWork[kFxStop] = 1;
    Frames(talk, 29);
    EXPECT_NE(portrait->spriteId, 0u);
    Frames(talk, 1);
    EXPECT_EQ(portrait->spriteId, 0u);
}

}  // namespace
