#pragma once
// Helpers of the playback tests: the digest of a world (every body's id, without a rope's
// number, pose and velocities as bits, and the stars), a run's digest at every step, and a recorder and a player that
// take the digest once per fixed step, before the step's events.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/dynamics/b2body.h"

namespace playbacktest {

// Every body's id, pose and velocities as bits, and the stars.
inline std::string Digest(pindle::CPhysicsTask& task)
{
    std::string text;
    for (b2Body* body : leveltest::Bodies(task)) {
        const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        // A rope's number comes from a counter of the whole program, which goes on from one
        // level to the next: not part of the world's state.
        std::string id = bridge ? bridge->GetId() : std::string("?");
        const std::size_t rope = id.rfind("da_rope_");
        if (rope != std::string::npos)
            id.erase(rope + 7);
        text += id + leveltest::StateBits(body) + "\n";
    }
    return text + leveltest::StarMarks(task);
}

// What a run saw: the digest after every step and the step at which the level finished.
struct SRun
{
    std::vector<std::string> digests;
    int finishedAt = -1;

    void Step(pindle::CPhysicsTask& task)
    {
        digests.push_back(Digest(task));
        if (finishedAt < 0 && task.IsLevelFinished())
            finishedAt = static_cast<int>(digests.size());
    }
};

class CDigestRecorder : public pindle::CPlaybackRecorder
{
public:
    CDigestRecorder(pindle::CPindleGameplay& game, SRun& run) : game(game), run(run) {}
    void Update() override
    {
        CPlaybackRecorder::Update();
        run.Step(*game.GetPhysicsTask());
    }

private:
    pindle::CPindleGameplay& game;
    SRun& run;
};

class CDigestPlayer : public pindle::CPlaybackPlayer
{
public:
    CDigestPlayer(pindle::CPindleGameplay& game, SRun& run) : game(game), run(run) {}
    // Before the step's events, as play takes it before the mouse acts.
    void Update() override
    {
        run.Step(*game.GetPhysicsTask());
        pindle::CPlaybackPlayer::Update();
    }

private:
    pindle::CPindleGameplay& game;
    SRun& run;
};


// The first step (from 0) at which the runs differ within the first `count` steps; count
// when they agree that far.
inline std::size_t FirstDifference(const SRun& a, const SRun& b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (i >= a.digests.size() || i >= b.digests.size() || a.digests[i] != b.digests[i])
            return i;
    return count;
}

}  // namespace playbacktest
