// The ambient event queue's sounds and the distance rule of effect names.
#include <gtest/gtest.h>

#include "app/audio/ambient_events.h"
#include "core/audio/audio_synth.h"

namespace {

using namespace mirt::app::audio;
using mirt::core::audio::AmbientEvent;
using mirt::core::audio::AmbientKind;

}  // namespace

TEST(SoundDistanceRange, TriesTheRulesInOrder) {
    struct Case {
        const char* name;
        float reference, maximum;
    };
    const Case cases[] = {
        {"", 2, 60},
        {"tree-fall.mp3", 8, 300},
        {"tree-fall.wav", 2, 60},
        {"xtree-fall.mp3", 2, 60},
        {"hout/val-0.mp3", 8, 300},
        {"hout/hak-0.mp3", 2, 60},
        {"laser/geweer-1.mp3", 4, 180},
        {"laser/blaster-2.mp3", 8, 300},
        {"laser", 2, 60},
        {"stoplicht/rood.mp3", 3, 30},
        {"stoplicht", 2, 60},
        {"arcline/gong.mp3", 6, 170},
        {"bots/veld-uit-1.mp3", 6, 200},
        {"vezav/veld-aan-0.mp3", 4, 120},
        {"bots/gevel-0.mp3", 6, 200},
        {"bots/glas-1.mp3", 4, 120},
        {"bots/boom-val-1.mp3", 8, 300},
        {"voertuig/toeter.mp3", 4, 120},
        {"police-siren.mp3", 4, 120},
        {"gun-shot.mp3", 4, 180},
        {"enemy-roar.mp3", 2, 60},
        {"body-thud.mp3", 2, 60},
    };
    for (const Case& c : cases) {
        const auto [reference, maximum] = sound_distance_range(c.name);
        EXPECT_EQ(reference, c.reference) << c.name;
        EXPECT_EQ(maximum, c.maximum) << c.name;
    }
}

TEST(AmbientEvents, ThudsScaleWithTheImpactAndCueAIsThePing) {
    struct Case {
        float strength, volume;
    };
    for (const Case c : {Case{0.5f, 0.15f}, Case{4.5f, 0.5f}, Case{20.0f, 0.9f}}) {
        const AmbientSound s = ambient_sound({AmbientKind::BodyThud, c.strength});
        EXPECT_EQ(s.name, "body-thud.mp3");
        EXPECT_FLOAT_EQ(s.volume, c.volume) << c.strength;
        EXPECT_EQ(s.pitch, 1.0f);
    }
    const AmbientSound cue = ambient_sound({AmbientKind::CueA, 0.0f});
    EXPECT_TRUE(cue.name.empty());
    EXPECT_EQ(cue.volume, 0.45f);
    EXPECT_EQ(cue.samples, mirt::core::audio_synth::ping(44100));
}

TEST(AmbientEvents, DrainingWithoutAudioEmptiesTheQueue) {
    std::vector<AmbientEvent> queue{{AmbientKind::CueA, 0.0f}, {AmbientKind::BodyThud, 3.0f}};
    drain_ambient_events(queue, nullptr);
    EXPECT_TRUE(queue.empty());
}
