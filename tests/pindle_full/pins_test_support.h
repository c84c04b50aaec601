#pragma once
// Helpers of the pin and force tests: a pair's no-collision counter read without changing it,
// whether two bodies touch in the world's contact list, and gameplay options that a test may
// change (made in a private home, gone with the scope).

#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/temp_home.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"

namespace pinstest {

// The pair's counter, found by lowering it to 0 and raising it back.
inline int NoCollisionCounter(b2Body* a, b2Body* b)
{
    int n = 0;
    while (!pindle::CNoCollisionTable::CanCollide(a, b) && n < 1000) {
        pindle::CNoCollisionTable::ReleasePair(a, b);
        ++n;
    }
    for (int i = 0; i < n; ++i)
        pindle::CNoCollisionTable::AddPair(a, b);
    return n;
}

// A contact with manifold points between the two bodies.
inline bool Touching(b2World* world, b2Body* a, b2Body* b)
{
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
        b2Body* x = c->GetShape1()->GetBody();
        b2Body* y = c->GetShape2()->GetBody();
        if (c->GetManifoldCount() > 0 && ((x == a && y == b) || (x == b && y == a)))
            return true;
    }
    return false;
}

class CGameplayOptionsScope
{
public:
    CGameplayOptionsScope()
    {
        testsupport::CTempHome::MakeFolder("data");
        testsupport::CTempHome::MakeFolder("data/dev");
        options = pindle::CGlobalOptions::Create();
    }
    ~CGameplayOptionsScope() { pindle::CGlobalOptions::Destroy(); }
    pindle::COptionsGameplay& Gameplay() { return *options->gameplay; }

private:
    testsupport::CTempHome home;  // made first: the options' files go there
    pindle::CGlobalOptions* options = nullptr;
};

}  // namespace pinstest
