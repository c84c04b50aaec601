/*
 * Chooses a sound file for an interface event or a collision and sends it through PlaySoundEffect
 * as a console line. PlayImpactSound is a chain of early returns whose order matters, because some
 * steps record times in CImpactSounds before a later test ends the call.
 */
#include "pindle_full/gamesounds.h"

#include <cstdint>
#include <map>
#include <utility>

#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/gameutils.h"
#include "vosk/tasks/console.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

std::pair<const b2Body*, const b2Body*> MakePair(const b2Body* a, const b2Body* b)
{
    // Ordering by address makes (a, b) and (b, a) share one entry in the pair table.
    return a > b ? std::make_pair(a, b) : std::make_pair(b, a);
}

bool IsRopePiece(const CPindleGraphicsBridge* bridge) { return bridge->GetNextBody() || bridge->GetPreviousBody(); }

}  // namespace

void PlaySoundEffect(const std::string& fileName)
{
    ExecuteConsoleLine("Audio::PlayEffect( " + vosk::QuoteConsoleArgument(fileName) + " );");
}

int PlayUiSound(int number)
{
    if (number == 1 || number == 2)
        PlaySoundEffect("data/sfx/star_pick.wav");
    else if (number == 3)
        PlaySoundEffect("data/sfx/menu_click.wav");
    return number;
}

void InstallUiSound()
{
    vosk::ui::SetUiSoundHook([](int number) { PlayUiSound(number); });
}

void UninstallUiSound() { vosk::ui::SetUiSoundHook(nullptr); }

void PlayImpactSound(CImpactSounds& sounds, b2Body* a, b2Body* b, float impulse)
{
    const CPindleGraphicsBridge* bridgeA = GetPindleBridge(a);
    const CPindleGraphicsBridge* bridgeB = GetPindleBridge(b);
    if (!bridgeA || !bridgeB || IsRopePiece(bridgeA) || IsRopePiece(bridgeB))
        return;

    const std::uint32_t t = vosk::CGlobalAppTimer::GetSingleton()->GetTime();
    if (!(impulse > 1.0f))
        return;

    std::uint32_t& pairTime = sounds.pairTimes[MakePair(a, b)];
    const std::uint32_t previous = pairTime;
    // Stored even when the hit stays silent, so a lasting contact keeps itself quiet: touches at
    // 500, 580 and 660 ms are each only 80 ms after the one before.
    pairTime = t;
    if (t - previous <= 100)
        return;

    if (impulse < 2.0f && vosk::RandomFloatInRange(0.0f, 1.0f) < 0.5f)
        return;

    const std::uint32_t sinceLast = t - sounds.lastSoundTime;
    if (sinceLast < 10 || (sounds.throttled && sinceLast < 50))
        return;

    sounds.lastSoundTime = t;
    if (t - sounds.windowStart > 1000) {
        sounds.windowStart = t;
        sounds.throttled = false;
        sounds.burstCount = 0;
    }
    if (++sounds.burstCount > 20)
        sounds.throttled = true;

    const float v = impulse / 13.0f;
    // An impulse of 6.5 gives v = 0.5 and a draw from 2.5 to 4.75, so sound 2, 3 or 4.
    const float draw = vosk::RandomFloatInRange(-1.0f, 2.5f * v) + 7.0f * v;
    const int n = draw >= 7.0f ? 7 : (draw > 1.0f ? static_cast<int>(draw) : 1);
    // Number 1 plays nothing, though the spacing and burst count have already been updated.
    if (n == 1)
        return;
    PlaySoundEffect("data/sfx/hit_0" + FormatTwoDigits(n) + ".wav");
}

void CImpactSounds::ForgetBody(b2Body* body)
{
    for (auto it = pairTimes.begin(); it != pairTimes.end();) {
        // Bodies are known by address, so a later body at the same address would otherwise inherit
        // these times.
        if (it->first.first == body || it->first.second == body)
            it = pairTimes.erase(it);
        else
            ++it;
    }
}

void CImpactSounds::Clear() { *this = CImpactSounds(); }

std::string FormatTwoDigits(int value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace pindle
