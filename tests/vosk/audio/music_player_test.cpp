// The music rules on the fake mixer and the fake clock: playlist, restart, fades, nested
// pauses, and starts that wait for the mixer's fade-out.
#include <cmath>
#include <list>

#include "audio_fixtures.h"

namespace audiotest {
namespace {

using vosk::CSDLMixerMusicPlayer;

class MusicTest : public AudioTaskTest
{
protected:
    // The music ends; the update notices it, and the next one comes after the delay.
    Calls EndAndRestart()
    {
        mixer.EndMusic();
        // Two ticks are needed because the delay counts from the update that notices the end. One
        // long tick would notice the end but not restart anything.
        Tick(16);
        Tick(2001);
        return mixer.Take();
    }
};

TEST_F(MusicTest, PlaylistAddedWhileAPiecePlaysRepeatsInOrder)
{
    Run("PlayMusic(z.ogg)");
    Run("AddToPlaylist(x.ogg)");
    Run("AddToPlaylist(y.ogg)");
    mixer.Take();

    // The next piece is loaded and started before the old one is freed, so the mixer never holds
    // freed music. There is no fade, since the first start of z.ogg used it.
    EXPECT_EQ((Calls{"LoadMusic(x.ogg)", "PlayMusic(x.ogg,0)", "FreeMusic(z.ogg)"}), EndAndRestart());
    EXPECT_EQ((Calls{"LoadMusic(y.ogg)", "PlayMusic(y.ogg,0)", "FreeMusic(x.ogg)"}), EndAndRestart());
    EXPECT_EQ((Calls{"LoadMusic(x.ogg)", "PlayMusic(x.ogg,0)", "FreeMusic(y.ogg)"}), EndAndRestart());
    // A piece moves to the back of the list when it starts: [x, y] becomes [y, x], then [x, y],
    // then [y, x] again. z.ogg was played directly and never joined the list, so it does not come
    // round.
    EXPECT_EQ((std::list<std::string>{"y.ogg", "x.ogg"}), Music().GetPlaylist());
}

TEST_F(MusicTest, AnEmptyPlaylistRestartsThePieceOnlyAfterMoreThan2000ms)
{
    Run("PlayMusic(z.ogg)");
    Tick(5000);  // still playing: nothing
    mixer.Take();

    mixer.EndMusic();
    Tick(16);  // the end is noticed here
    // 1999 + 1 gives exactly 2000 ms since the end was noticed, which is not yet enough; the
    // single millisecond further down makes it 2001.
    Tick(1999);
    Tick(1);  // exactly 2000 ms: still waiting
    EXPECT_EQ(Calls{}, mixer.Take());
    Tick(1);
    EXPECT_EQ(Calls{"PlayMusic(z.ogg,0)"}, mixer.Take());  // cached, kept, no fade
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_PLAYING, Music().GetState());
}

TEST_F(MusicTest, NoRestartWhilePausedOrStopped)
{
    Run("PlayMusic(z.ogg)");
    Run("ToggleMusic");
    mixer.Take();
    mixer.EndMusic();
    Tick(16);
    Tick(5000);
    // Stopping replaces the paused state, so the second long wait checks a different reason for
    // not restarting.
    Run("StopMusic");
    Tick(16);
    Tick(5000);
    EXPECT_EQ(Calls{}, mixer.Take());
}

TEST_F(MusicTest, TwoPausesNeedTwoResumes)
{
    Run("PlayMusic(z.ogg)");
    mixer.Take();

    Run("ToggleMusic");  // the game pauses the music
    task.Pause();        // and the window loses the focus
    // The second pause raises the count without another PauseMusic, since the stream already
    // stands still.
    EXPECT_EQ((Calls{"PauseMusic", "Pause(-1)"}), mixer.Take());
    EXPECT_EQ(2, Music().GetPauseCount());

    task.Resume();
    // The effects resume at once, but the music count falls from 2 to 1 and the stream stays
    // paused. Otherwise regaining the focus would undo the pause made by the game.
    EXPECT_EQ(Calls{"Resume(-1)"}, mixer.Take());
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_PAUSED, Music().GetState());

    Run("ToggleMusic");
    EXPECT_EQ(Calls{"ResumeMusic"}, mixer.Take());
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_PLAYING, Music().GetState());
}

TEST_F(MusicTest, TheFirstPlayFadesInOverThreeSecondsTheSecondStartsAtOnce)
{
    EXPECT_TRUE(Music().IsFadeOn());
    EXPECT_EQ(3000, Music().GetFadeTime());
    Run("PlayMusic(a.ogg)");
    EXPECT_EQ((Calls{"LoadMusic(a.ogg)", "FadeInMusicPos(a.ogg,0,3000,0)"}), mixer.Take());
    Run("PlayMusic(b.ogg)");
    // The fade is good for one start: the first play switched it off, so this one uses plain
    // PlayMusic.
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "PlayMusic(b.ogg,0)", "FreeMusic(a.ogg)"}), mixer.Take());
}

TEST_F(MusicTest, AFadeOutStopLeavesTheFadeOnForTheNextStart)
{
    Run("PlayMusic(a.ogg)");
    mixer.Take();
    Run("StopMusicFadeOut(1000)");
    EXPECT_EQ(Calls{"FadeOutMusic(1000)"}, mixer.Take());
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_STOPPED, Music().GetState());
    // Without this the mixer would still report a fade-out and the next play would wait instead of
    // starting.
    mixer.EndMusic();  // the fade has ended by the time the next piece starts

    Run("PlayMusic(b.ogg)");
    // The 1000 ms of the fade-out have replaced the initial 3000 ms as the fade time, and this
    // start switches the fade off again.
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "FadeInMusicPos(b.ogg,0,1000,0)", "FreeMusic(a.ogg)"}), mixer.Take());
    EXPECT_FALSE(Music().IsFadeOn());
}

TEST_F(MusicTest, StoppingWhilePausedLeavesTheStreamPausedAndALaterPlayStartsTheNewPiece)
{
    Run("PlayMusic(a.ogg)");
    Run("ToggleMusic");
    mixer.Take();

    Run("StopMusic");
    // No HaltMusic is sent for a paused stream, so the player is stopped while the mixer still
    // holds a.ogg.
    EXPECT_EQ(Calls{}, mixer.Take());
    EXPECT_TRUE(mixer.musicPaused);
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_STOPPED, Music().GetState());

    Run("PlayMusic(b.ogg)");
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "PlayMusic(b.ogg,0)", "FreeMusic(a.ogg)"}), mixer.Take());
    // The fake cleared the flag when b.ogg started; no ResumeMusic was sent, because the player
    // was stopped, not paused.
    EXPECT_FALSE(mixer.musicPaused);
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_PLAYING, Music().GetState());
}

TEST_F(MusicTest, PlayingWhilePausedResumesFirst)
{
    Run("PlayMusic(a.ogg)");
    Run("ToggleMusic");
    mixer.Take();
    Run("PlayMusic(b.ogg)");
    // Here the player is still paused, so the pause is lifted before the new piece is loaded.
    // Compare the test above, where the stop had already ended the paused state.
    EXPECT_EQ((Calls{"ResumeMusic", "LoadMusic(b.ogg)", "PlayMusic(b.ogg,0)", "FreeMusic(a.ogg)"}), mixer.Take());
}

TEST_F(MusicTest, PreloadedMusicIsKeptWhenReplaced)
{
    Run("PreloadMusic(theme.ogg)");
    Run("PlayMusic(theme.ogg)");
    Run("PlayMusic(b.ogg)");
    Run("PlayMusic(theme.ogg)");
    // theme.ogg is loaded once and never freed, although b.ogg replaces it in between. b.ogg was
    // not preloaded, so it goes as soon as it is replaced.
    EXPECT_EQ((Calls{"LoadMusic(theme.ogg)", "FadeInMusicPos(theme.ogg,0,3000,0)", "LoadMusic(b.ogg)",
                     "PlayMusic(b.ogg,0)", "PlayMusic(theme.ogg,0)", "FreeMusic(b.ogg)"}),
              mixer.Take());
}

TEST_F(MusicTest, AMissingFileChangesNothing)
{
    Run("PlayMusic(a.ogg)");
    mixer.unloadable = {"gone.ogg"};
    mixer.Take();
    Run("PlayMusic(gone.ogg)");
    Run("PreloadMusic(gone.ogg)");
    // Two loads for two commands: a failure is not remembered, so a file that turns up later can
    // still be loaded.
    EXPECT_EQ((Calls{"LoadMusic(gone.ogg)", "LoadMusic(gone.ogg)"}), mixer.Take());  // nothing cached
    EXPECT_EQ((std::vector<std::string>{"Could not load music-file  gone.ogg\n", "SDL_Mixer says: fake says no\n",
                                        "Could not load music-file  gone.ogg\n", "SDL_Mixer says: fake says no\n"}),
              Lines(vosk::LOG_ERROR));
    // The load is tried before anything is changed, so a.ogg stays current and loaded. The fade is
    // off because a.ogg used it, not because of the failure.
    EXPECT_EQ("a.ogg", Music().GetCurrentName());
    EXPECT_FALSE(Music().IsFadeOn());
    EXPECT_EQ(1u, mixer.LoadedMusic());
}

// A start asked for while the mixer fades the previous piece out waits for the fade to end
// (SDL_mixer would block inside the call until then), and so does freeing that piece.
class FadeOutWaitTest : public MusicTest
{
protected:
    // Leaves z.ogg fading out in the mixer with the fade setting on at 1000 ms. The fade lasts
    // until a test calls EndMusic or the player halts the music.
    void SetUp() override
    {
        MusicTest::SetUp();
        Run("PlayMusic(z.ogg)");
        Run("StopMusicFadeOut(1000)");
        mixer.Take();
    }
};

TEST_F(FadeOutWaitTest, TheNewPieceStartsOnTheFirstUpdateAfterTheFadeWithTheSameFade)
{
    Run("PlayMusicFadeIn(menu.ogg, 2000)");
    EXPECT_EQ(Calls{"LoadMusic(menu.ogg)"}, mixer.Take());  // no play, no free during the fade
    // The player already counts as playing the new piece, although the mixer is still busy with
    // z.ogg. IsStartWaiting tells the two situations apart.
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_PLAYING, Music().GetState());
    EXPECT_EQ("menu.ogg", Music().GetCurrentName());

    Tick(500);
    Tick(400);
    EXPECT_EQ(Calls{}, mixer.Take());

    mixer.EndMusic();
    Tick(16);
    // The waiting start keeps its own 2000 ms, and z.ogg is freed only after menu.ogg has taken
    // over the stream.
    EXPECT_EQ((Calls{"FadeInMusicPos(menu.ogg,0,2000,0)", "FreeMusic(z.ogg)"}), mixer.Take());
    EXPECT_FALSE(Music().IsStartWaiting());
    Tick(5000);
    EXPECT_EQ(Calls{}, mixer.Take());
}

TEST_F(FadeOutWaitTest, APlainPlayTakesTheFadeOutTime)
{
    Run("PlayMusic(b.ogg)");
    mixer.EndMusic();
    Tick(16);
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "FadeInMusicPos(b.ogg,0,1000,0)", "FreeMusic(z.ogg)"}), mixer.Take());
}

TEST_F(FadeOutWaitTest, AStopDropsTheWaitingStart)
{
    Run("PlayMusic(b.ogg)");
    Run("StopMusic");  // the fade setting is off once the start was taken
    // Taking the start of b.ogg used up the fade setting even though b.ogg has not sounded yet, so
    // this stop halts z.ogg at once instead of fading.
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "HaltMusic"}), mixer.Take());
    Tick(16);
    Tick(5000);
    // z.ogg is freed by an update once its fade is over. b.ogg is not started, however long the
    // wait.
    EXPECT_EQ(Calls{"FreeMusic(z.ogg)"}, mixer.Take());
    EXPECT_EQ(CSDLMixerMusicPlayer::STATE_STOPPED, Music().GetState());
}

TEST_F(FadeOutWaitTest, ALaterPlayReplacesTheWaitingOne)
{
    Run("PlayMusic(b.ogg)");
    Run("PlayMusic(c.ogg)");
    // b.ogg never reached the mixer, so it can be freed immediately, while z.ogg is still being
    // read and has to wait.
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "LoadMusic(c.ogg)", "FreeMusic(b.ogg)"}), mixer.Take());
    mixer.EndMusic();
    Tick(16);
    // No fade here: b.ogg took the fade setting when it was asked for, and dropping b.ogg does not
    // give it back.
    EXPECT_EQ((Calls{"PlayMusic(c.ogg,0)", "FreeMusic(z.ogg)"}), mixer.Take());
}

TEST_F(FadeOutWaitTest, ReplayingTheFadingPieceKeepsIt)
{
    Run("PlayMusic(z.ogg)");
    mixer.EndMusic();
    Tick(16);
    // No load and no free: the fading piece is also the next one, so freeing it after the fade
    // would destroy the music about to start.
    EXPECT_EQ(Calls{"FadeInMusicPos(z.ogg,0,1000,0)"}, mixer.Take());
    EXPECT_EQ(1u, mixer.LoadedMusic());
}

TEST_F(FadeOutWaitTest, APausedWaitStartsAfterTheResumeAndTheFade)
{
    Run("PlayMusic(b.ogg)");
    task.Pause();  // the fade stands still with the stream
    Tick(16);
    EXPECT_EQ((Calls{"LoadMusic(b.ogg)", "PauseMusic", "Pause(-1)"}), mixer.Take());
    task.Resume();
    Tick(16);
    // The resume alone does not start b.ogg, as the mixer still reports the fade-out; the start
    // comes on the update after EndMusic.
    EXPECT_EQ((Calls{"ResumeMusic", "Resume(-1)"}), mixer.Take());
    mixer.EndMusic();
    Tick(16);
    EXPECT_EQ((Calls{"FadeInMusicPos(b.ogg,0,1000,0)", "FreeMusic(z.ogg)"}), mixer.Take());
}

TEST_F(FadeOutWaitTest, AFadeThatIsPausedInTheMixerIsHaltedByTheNextPlay)
{
    Run("PlayMusic(b.ogg)");
    task.Pause();
    Run("StopMusic");  // stopped while paused: the mixer keeps the paused, fading stream
    mixer.Take();
    Run("PlayMusic(c.ogg)");
    // A paused stream makes no progress, so its fade would never end and a waiting start would
    // never come. The play therefore halts it and starts at once, then frees both z.ogg and the
    // b.ogg that never started.
    EXPECT_EQ((Calls{"LoadMusic(c.ogg)", "HaltMusic", "PlayMusic(c.ogg,0)", "FreeMusic(z.ogg)", "FreeMusic(b.ogg)"}),
              mixer.Take());
}

TEST_F(MusicTest, VolumesAreClampedIntoTheMixersRange)
{
    struct SCase
    {
        double factor;
        int level;
    };
    // The level is the factor times 128, held between 0 and 128: 0.5 gives 64, and 2.0 stops at
    // 128. 1e300 does not fit in a float, so it has to be bounded before the conversion.
    const SCase cases[] = {{1.0, 128}, {0.5, 64}, {0.0, 0}, {2.0, 128}, {-3.0, 0}, {1e300, 128}, {-1e300, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.factor);
        float factor = 0;
        ASSERT_TRUE(vosk::ToVolumeFactor(c.factor, factor));
        task.SetMusicVolume(factor);
        task.SetEffectVolume(factor);
        EXPECT_EQ((Calls{"VolumeMusic(" + std::to_string(c.level) + ")", "Volume(-1," + std::to_string(c.level) + ")"}),
                  mixer.Take());
    }
    // NaN has no place in the range, so the conversion reports failure and leaves the output as it
    // was.
    float untouched = 0.25f;
    EXPECT_FALSE(vosk::ToVolumeFactor(std::nan(""), untouched));
    EXPECT_EQ(0.25f, untouched);
    // Sets a known volume first, so that the last check can tell an ignored NaN from one that was
    // stored.
    task.SetMusicVolume(0.5f);
    mixer.Take();
    task.SetMusicVolume(std::nanf(""));
    task.SetEffectVolume(std::nanf(""));
    EXPECT_EQ(Calls{}, mixer.Take());
    EXPECT_EQ(0.5f, Music().GetVolume());
}

TEST(FadeTimes, AreClampedBeforeConversion)
{
    struct SCase
    {
        double value;
        int ms;
    };
    // Fractions are cut off, not rounded: 250.9 gives 250. 1e12 and infinity do not fit in an int,
    // so the limit must be applied while the value is still a double.
    const SCase cases[] = {{1000, 1000},     {250.9, 250}, {-40, 0}, {1e12, vosk::kMaxFadeTime},
                           {-1e300, 0},      {HUGE_VAL, vosk::kMaxFadeTime}};
    for (const SCase& c : cases) {
        // Negative values are clamped to 0, so -1 cannot be a result and would reveal an output
        // that was never written.
        int ms = -1;
        EXPECT_TRUE(vosk::ToFadeTime(c.value, ms)) << c.value;
        EXPECT_EQ(c.ms, ms) << c.value;
    }
    int ms = 77;
    EXPECT_FALSE(vosk::ToFadeTime(std::nan(""), ms));
    EXPECT_EQ(77, ms);
}

}  // namespace
}  // namespace audiotest
