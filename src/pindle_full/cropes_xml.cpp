// Ropes in the level XML: the rope record with its bodies ("RBody", the world's body record)
// and the level's "Ropes" element.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

// Element names as strings made once: a snapshot writes an entry for every body.
const std::string kRopeBodiesKey = "RopeBodies";
const std::string kRopeBodyKey = "RBody";
const std::string kColorKey = "Color";

// A body of the record read from the node, with its bridge; none when the world makes no body
// or the body has no shape.
b2Body* ReadRopeBody(vosk::CXmlNode* node, CPhysicsTask& task)
{
    CBodyXmlRecord record(nullptr, task.GetBridgeFactory(), 0);
    vosk::XmlConvertTo(node, record);
    b2World* world = task.GetWorld();
    b2Body* body = world->CreateBody(&record.GetBodyDef());
    if (!body)
        return nullptr;
    if (!body->GetShapeList() || !HasFiniteMassFrame(body)) {
        // No shapes, or a mass or centre that is not finite (the body would vanish at the
        // first step): the world reader's check.
        world->DestroyBody(body);
        world->CleanBodyList();
        return nullptr;
    }
    vosk::physics::IGraphicsBridge* bridge = record.ReleaseBridge();
    body->SetUserData(bridge);
    if (CPindleGraphicsBridge* pindleBridge = GetPindleBridge(body)) {
        pindleBridge->SetBody(body);
        RememberReadGeometry(record, body);
        pindleBridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
    }
    return body;
}

}  // namespace

void CRopeRecord::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    VOSK_XML_ATTRIBUTE(fs, "game_specific", name);
    CColorSerializer colourBinder{&colour};
    VOSK_XML_ELEMENT(fs, kColorKey, colourBinder);
    if (fs.IsWriting()) {
        vosk::physics::IGraphicsBridgeFactory* factory = physicsTask ? physicsTask->GetBridgeFactory() : nullptr;
        for (b2Body* body : bodies) {
            CBodyXmlRecord record(body, factory, 0);
            record.SerializeAs(fs, kRopeBodyKey);
        }
        return;
    }
    if (!physicsTask)
        return;
    bool failed = false;
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() != std::string_view("RBody"))
            continue;
        b2Body* body = ReadRopeBody(child, *physicsTask);
        if (!body) {
            failed = true;
            break;
        }
        bodies.push_back(body);
    }
    if (failed) {
        // A rope with a missing segment would be joined across the gap: none at all instead.
        vosk::CLog::GetSingleton()->Error() << "CRopeRecord::Serialize() - a body of rope \"" << name
                                            << "\" could not be made, the rope is left out" << std::endl;
        for (b2Body* body : bodies)
            physicsTask->RemoveBody(body, true);
        bodies.clear();
        // Gone now, as the world reader leaves its refused bodies: a body only marked for the
        // next step would still be found by the pins that attach after the read.
        physicsTask->GetWorld()->CleanBodyList();
    }
}

void CPhysicsTask::SerializeRopes(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        // One entry per body not yet written: its rope, or an empty entry (readers skip it).
        // A body the world's element writes (one that merely carries a rope's id) is no rope:
        // written here too it would come back twice. Only the ropes are kept as records; the
        // empty entries, one for nearly every body, share one.
        std::set<b2Body*> written;
        std::vector<CRopeRecord> ropes;
        std::vector<int> entries;  // the rope's index, or -1 for an empty entry
        entries.reserve(static_cast<size_t>(GetWorld()->GetBodyCount()) + 1);
        for (b2Body* body = GetWorld()->GetBodyList(); body; body = body->GetNext()) {
            if (written.count(body))
                continue;
            const vosk::physics::IGraphicsBridge* bridge = vosk::physics::GetGraphicsBridge(body);
            if ((bridge && bridge->IsSaved()) || !IsRopeBody(body)) {
                entries.push_back(-1);
                continue;
            }
            entries.push_back(static_cast<int>(ropes.size()));
            ropes.emplace_back(body);
            ropes.back().physicsTask = this;
            written.insert(ropes.back().bodies.begin(), ropes.back().bodies.end());
        }
        CRopeRecord empty;
        empty.physicsTask = this;
        // The world's list holds the newest body first: written oldest first, the ropes of a
        // level read back keep the order they were read in, and the level saves back the same.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            fs.WriteValue(*entry < 0 ? empty : ropes[static_cast<size_t>(*entry)], kRopeBodiesKey);
        return;
    }
    for (int i = 0; i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == std::string_view("RopeBodies")) {
            CRopeRecord record;
            record.physicsTask = this;
            vosk::XmlConvertTo(child, record);
            if (record.bodies.empty())
                continue;
            record.name = GetRopeIds().MakeNameOf(record.name);
            JoinRopeBodies(record.bodies);
            BuildRopeGraphics(record.bodies, record.colour, record.name);
            GetRopeIds().RaiseFor(record.name);
        } else if (child->GetName() == std::string_view("RopeBody")) {
            CRopeData data;
            vosk::XmlConvertTo(child, data);
            CPindleDrawingData drawing;
            drawing.color = data.colour;
            AddRopeWithId(Vec2f(0.0f, 0.0f), 0.0f, data.points, nullptr, false, false, &drawing,
                          GetRopeIds().MakeNameOf(data.name));
        }
    }
}

}  // namespace pindle
