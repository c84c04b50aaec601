// Ropes: cutting a path into segments, the segment bodies and their joints, walking a rope's
// chain, rope ids, the rope entries of the physics task and the rope pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cscriptedevents.h"
#include "rope_test_support.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

using pindle::CPindleGraphicsBridge;
using pindle::GetPindleBridge;
using ropetest::RopeTest;
using Vec2f = vosk::math::CVector2<float>;

// Tests ropes from the bottom up: first the pure cutting of a path into boxes of equal length,
// then rope names and their counter, then the bodies, joints, pictures and pins that a physics
// task makes from them. The first tests need no world and read the box definitions directly. The
// later ones use the rope fixture, whose task owns the world, and most add a rope, step or query
// the task and compare bodies with the path. Refused ropes are checked for what they leave behind:
// bodies, joints, numbers and log lines.
const float kTolerance = 1e-4f;

// The world points where a segment box starts and ends along its own axis (without overlap).
struct SegmentEnds
{
    Vec2f start, end;
};

// Works back from the box's centre and rotation. The length is passed in because the box itself is
// longer by the overlap at both ends: a centre of (2.5, 1) without rotation and length 1 gives (2,
// 1) and (3, 1), while the box reaches from 1.8 to 3.2.
SegmentEnds Ends(const pindle::CRopeSegment& segment, float length)
{
    const b2BoxDef& box = *segment.box;
    const Vec2f axis(std::cos(box.localRotation), std::sin(box.localRotation));
    const Vec2f middle(box.localPosition.x, box.localPosition.y);
    return {middle - axis * (length / 2), middle + axis * (length / 2)};
}

// Fixes all but the path and the length: half thickness 0.2, friction 0.9, density 0.5 and an
// overlap of 0.2 at each end.
std::vector<pindle::CRopeSegment> Segments(const std::vector<Vec2f>& points, float length = 1.0f)
{
    return pindle::BuildRopeSegments(points, length, 0.2f, 0.9f, 0.5f, 0.2f);
}

// The path is 3.5 long, so three segments of length 1 fit and the last half is dropped. The middle
// point at x = 3.5 falls inside the second segment, which must run straight on from 3 to 4 instead
// of ending there.
TEST(RopeSegments, AStraightPathOfThreeAndAHalf)
{
    const std::vector<pindle::CRopeSegment> segments = Segments({{2, 1}, {3.5f, 1}, {5.5f, 1}});
    ASSERT_EQ(3u, segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        const b2BoxDef& box = *segments[i].box;
        EXPECT_NEAR(2.0f + static_cast<float>(i), segments[i].start.x, kTolerance);
        EXPECT_NEAR(1.0f, segments[i].start.y, kTolerance);
        EXPECT_NEAR(2.5f + static_cast<float>(i), box.localPosition.x, kTolerance);
        EXPECT_NEAR(0.7f, box.extents.x, kTolerance);  // L / 2 + overlap
        EXPECT_NEAR(0.2f, box.extents.y, kTolerance);
        EXPECT_NEAR(0.9f, box.friction, kTolerance);
        EXPECT_NEAR(0.5f, box.density, kTolerance);
    }
}

TEST(RopeSegments, AnLShapedPathCutsItsCorner)
{
    // Along x for 1.5, then down 2: the second segment starts at (1, 0) and points at the
    // corner's far vertex (1.5, 2) where the length 1 is used up, cutting the corner; the
    // third goes on towards that vertex and the rest is dropped.
    const std::vector<pindle::CRopeSegment> segments = Segments({{0, 0}, {1.5f, 0}, {1.5f, 2}});
    ASSERT_EQ(3u, segments.size());
    const SegmentEnds second = Ends(segments[1], 1.0f);
    EXPECT_NEAR(1.0f, second.start.x, kTolerance);
    EXPECT_NEAR(0.0f, second.start.y, kTolerance);
    // The direction from (1, 0) to (1.5, 2) is (0.5, 2); k scales it to length 1, which puts the
    // second segment's end at about (1.243, 0.970).
    const float k = 1.0f / std::sqrt(0.25f + 4.0f);
    EXPECT_NEAR(1.0f + 0.5f * k, second.end.x, kTolerance);
    EXPECT_NEAR(2.0f * k, second.end.y, kTolerance);
    for (const pindle::CRopeSegment& segment : segments) {
        const SegmentEnds ends = Ends(segment, 1.0f);
        EXPECT_NEAR(1.0f, std::hypot(ends.end.x - ends.start.x, ends.end.y - ends.start.y), kTolerance);
    }
}

struct BadPathCase
{
    const char* name;
    std::vector<Vec2f> points;
    float length;
    // The number of segments expected; 0 means that the path or the length is refused or too
    // short.
    size_t segments;
};

TEST(RopeSegments, BadPathsGiveNoZeroLengthOrRunawaySegments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Points that are repeated or not finite are passed over and the path goes on to the next good
    // one, so three of these paths still give two segments. At 1e9 neighbouring floats lie 64
    // apart, so adding a length of 1 would not move the position and a loop that waits for
    // progress would not end. The path of 2000 is stopped by the segment limit.
    const BadPathCase cases[] = {
        {"two equal points", {{3, 3}, {3, 3}}, 1.0f, 0},
        {"shorter than a segment", {{0, 0}, {0.9f, 0}}, 1.0f, 0},
        {"repeated points", {{0, 0}, {0, 0}, {1.2f, 0}, {1.2f, 0}, {1.2f, 0}, {2.5f, 0}}, 1.0f, 2},
        {"a point that is no number", {{0, 0}, {nan, 1}, {2.5f, 0}}, 1.0f, 2},
        {"an infinite point", {{0, 0}, {inf, 0}, {0, 2.5f}}, 1.0f, 2},
        {"coordinates too large to advance", {{1e9f, 0}, {3e9f, 0}}, 1.0f, 0},
        {"segment length 0.01", {{0, 0}, {5, 0}}, 0.01f, 0},
        {"segment length 0", {{0, 0}, {5, 0}}, 0.0f, 0},
        {"segment length below 0", {{0, 0}, {5, 0}}, -1.0f, 0},
        {"segment length no number", {{0, 0}, {5, 0}}, nan, 0},
        {"a very long path", {{0, 0}, {2000, 0}}, 1.0f, static_cast<size_t>(pindle::kMaxRopeSegments)},
    };
    for (const BadPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<pindle::CRopeSegment> segments = Segments(c.points, c.length);
        EXPECT_EQ(c.segments, segments.size());
        for (const pindle::CRopeSegment& segment : segments) {
            const SegmentEnds ends = Ends(segment, c.length);
            // A centre or rotation that is not finite makes this distance NaN, which fails the
            // comparison, so a bad point that leaked into a box shows up here.
            EXPECT_NEAR(c.length, std::hypot(ends.end.x - ends.start.x, ends.end.y - ends.start.y), 1e-3f);
        }
    }
}

TEST(RopeSegments, ATooShortSegmentLengthIsLoggedOnce)
{
    logtest::CRecordedLog log;
    EXPECT_TRUE(Segments({{0, 0}, {5, 0}}, 0.005f).empty());
    EXPECT_EQ(1u, log.listener.lines.size());
}

TEST(RopeIds, NumbersAndTheCounterAfterLoadedIds)
{
    // Every new name takes the next number, with or without the prefix. MakeNameOf keeps a name
    // that already is a rope id and spends no number on it, so the counter stands at 4 after five
    // calls.
    pindle::CRopeIds ids;
    EXPECT_EQ("da_rope_1", ids.MakeName(false));
    EXPECT_EQ("removeable_da_rope_2", ids.MakeName(true));
    EXPECT_EQ("da_rope_3", ids.MakeNameOf(""));
    EXPECT_EQ("hook_da_rope_4", ids.MakeNameOf("hook"));
    EXPECT_EQ("removeable_da_rope_2", ids.MakeNameOf("removeable_da_rope_2")) << "a rope id stays";
    EXPECT_EQ(4, ids.GetCounter());

    // An id read from a level raises the counter; a lower or malformed one does not.
    ids.RaiseFor("removeable_da_rope_40");
    // These have a lower number, no digits, a letter in place of the digits, no rope part, or more
    // digits than an int can hold. The counter has to stay at 40 through all of them.
    for (const char* id : {"da_rope_3", "da_rope_", "da_rope_x7", "removeable", "da_rope_99999999999999"})
        ids.RaiseFor(id);
    EXPECT_EQ("da_rope_41", ids.MakeName(false));

    EXPECT_EQ(12, pindle::GetRopeNumber("removeable_da_rope_12"));
    EXPECT_EQ(-1, pindle::GetRopeNumber("da_ball"));
}

// Physics task ----------------------------------------------------------------------------------

std::vector<b2Joint*> JointsBetween(b2World* world, b2Body* a, b2Body* b)
{
    std::vector<b2Joint*> joints;
    // Matches the pair in either order; the caller checks separately which body comes first.
    for (b2Joint* j = world->GetJointList(); j; j = j->GetNext())
        if ((j->GetBody1() == a && j->GetBody2() == b) || (j->GetBody1() == b && j->GetBody2() == a))
            joints.push_back(j);
    return joints;
}

// Three bodies have two links of two joints each, hence four joints. The offset (10, -5) is added
// to the path, so the centres lie at x = 10.5, 11.5 and 12.5.
TEST_F(RopeTest, BodiesInGroupMinusThreeJoinedTwicePerLink)
{
    const std::vector<b2Body*> bodies = task->BuildRopeBodies(Vec2f(10, -5), 0.0f, {{0, 0}, {3.5f, 0}}, -3);
    ASSERT_EQ(3u, bodies.size());
    EXPECT_EQ(4, World()->GetJointCount());
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const b2Body* body = bodies[i];
        EXPECT_NEAR(10.5f + static_cast<float>(i), body->GetCenterPosition().x, kTolerance);
        EXPECT_NEAR(-5.0f, body->GetCenterPosition().y, kTolerance);
        b2Shape* shape = const_cast<b2Body*>(body)->GetShapeList();
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ(nullptr, shape->GetNext());
        // Shapes that share a negative group index do not collide, which lets the overlapping
        // segments lie in one another.
        EXPECT_EQ(-3, shape->m_groupIndex);
        if (i == 0)
            continue;
        const std::vector<b2Joint*> joints = JointsBetween(World(), bodies[i - 1], bodies[i]);
        ASSERT_EQ(2u, joints.size());
        for (b2Joint* joint : joints) {
            EXPECT_EQ(bodies[i - 1], joint->GetBody1());
            const auto* revolute = static_cast<b2RevoluteJoint*>(joint);
            EXPECT_EQ(e_revoluteJoint, joint->GetType());
            EXPECT_TRUE(revolute->m_breakable);
            EXPECT_FALSE(joint->GetCollideConnected());
            // Both joints of a link sit at the same point, the end the two segments share without
            // their overlap: x = 11 for the first link and 12 for the second.
            EXPECT_NEAR(10.0f + static_cast<float>(i), joint->GetAnchor1().x, kTolerance);
            EXPECT_NEAR(-5.0f, joint->GetAnchor1().y, kTolerance);
        }
    }

    // A joint made through the general call stays unbreakable; the breakable flag belongs to the
    // joints of a rope.
    const b2Joint* plain = task->CreateRevoluteJoint(bodies[0], bodies[2], b2Vec2(11, -5));
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(static_cast<const b2RevoluteJoint*>(plain)->m_breakable);
}

TEST_F(RopeTest, SegmentsOfRopesNeverTouchEachOther)
{
    // Two ropes lying across each other, and a third on top of the first: their segments
    // overlap everywhere, yet after falling for a while no contact joins two rope bodies.
    const std::vector<b2Body*> a = AddRope({{-3, 0}, {3, 0}});
    const std::vector<b2Body*> b = AddRope({{0, -3}, {0, 3}});
    const std::vector<b2Body*> c = AddRope({{-3, 0.1f}, {3, 0.1f}});
    ASSERT_EQ(6u, a.size());
    ASSERT_EQ(6u, b.size());
    ASSERT_EQ(6u, c.size());
    // Density 0 makes this box static, so it serves as the ground below the ropes; y grows
    // downwards.
    physicstest::MakeBox(World(), b2Vec2(0, 6), b2Vec2(20, 0.5f), 0.0f);
    int groundContacts = 0;
    for (int step = 0; step < 120; ++step) {
        task->Update(0.017f);
        for (b2Contact* contact = World()->GetContactList(); contact; contact = contact->GetNext()) {
            const bool rope1 = pindle::IsRopeBody(contact->GetShape1()->GetBody());
            const bool rope2 = pindle::IsRopeBody(contact->GetShape2()->GetBody());
            EXPECT_FALSE(rope1 && rope2) << "step " << step;
            // A contact can exist while the shapes do not touch yet, so it counts with at least
            // one manifold and exactly one rope body. A count above zero shows that the ropes did
            // collide with something, which gives the check above its meaning.
            groundContacts += contact->GetManifoldCount() > 0 && rope1 != rope2;
        }
    }
    EXPECT_GT(groundContacts, 0) << "the ropes fell onto the ground";
}

TEST_F(RopeTest, ChainFromAnyBodyAndBodiesById)
{
    const std::vector<b2Body*> rope = AddRope({{0, 0}, {5.2f, 0}}, false);
    ASSERT_EQ(5u, rope.size());
    const std::string id = GetPindleBridge(rope[0])->GetId();
    EXPECT_EQ(0u, id.find("da_rope_"));

    // The start is found from any segment, but collecting goes forward only: from the third of
    // five bodies it returns the last three. Code that needs the whole rope has to go to the start
    // first.
    EXPECT_EQ(rope[0], pindle::FindRopeStart(rope[2]));
    EXPECT_EQ(rope, pindle::CollectRopeChain(pindle::FindRopeStart(rope[3])));
    EXPECT_EQ(std::vector<b2Body*>(rope.begin() + 2, rope.end()), pindle::CollectRopeChain(rope[2]));

    b2Body* plain = physicstest::MakeBox(World(), b2Vec2(0, -5), b2Vec2(0.5f, 0.5f));
    physicstest::Attach(plain, "removeable");
    // A body outside any rope is its own start, so a start that is not null does not prove a rope;
    // the empty chain does.
    EXPECT_EQ(plain, pindle::FindRopeStart(plain));
    EXPECT_TRUE(pindle::CollectRopeChain(plain).empty());
    EXPECT_EQ(nullptr, pindle::FindRopeStart(nullptr));

    // Built from the last segment, the record still holds the whole rope in order from its start.
    pindle::CRopeRecord record(rope[4]);
    EXPECT_EQ(rope, record.bodies);
    EXPECT_EQ(id, record.name);
    pindle::CRopeRecord none(plain);
    EXPECT_TRUE(none.bodies.empty());
    EXPECT_TRUE(none.name.empty());
    EXPECT_EQ(255, none.colour.a);

    // Compared as sets, because the order of the bodies found by id is not part of what is tested.
    std::vector<b2Body*> byId = task->GetBodiesById(id);
    EXPECT_EQ(std::set<b2Body*>(rope.begin(), rope.end()), std::set<b2Body*>(byId.begin(), byId.end()));
    // The id has to match whole; a common beginning is not enough.
    EXPECT_TRUE(task->GetBodiesById("da_rope").empty());
}

TEST_F(RopeTest, PicturesLinksAndIds)
{
    pindle::CPindleDrawingData drawing({}, 20, 40, 200, 255, vosk::math::CVector2<int>(0, 0));
    std::vector<b2Body*> first;
    task->AddRope(Vec2f(1, 1), 0.0f, {{0, 0}, {2.5f, 0}}, &first, false, false, &drawing);
    ASSERT_EQ(2u, first.size());
    // The second rope is compared with the number the first one got, not with a fixed value.
    const int n = pindle::GetRopeNumber(GetPindleBridge(first[0])->GetId());
    const std::vector<b2Body*> second = AddRope({{0, 3}, {2.5f, 3}}, true);
    ASSERT_EQ(2u, second.size());
    EXPECT_EQ("removeable_da_rope_" + std::to_string(n + 1), GetPindleBridge(second[1])->GetId());

    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        const CPindleGraphicsBridge* bridge = GetPindleBridge(first[i]);
        ASSERT_NE(nullptr, bridge);
        EXPECT_EQ("da_rope_" + std::to_string(n), bridge->GetId());
        EXPECT_EQ(CPindleGraphicsBridge::kKindRopeSegment, bridge->GetDrawingKind());
        EXPECT_FALSE(bridge->IsSaved());
        EXPECT_EQ(first[i], bridge->GetBody());
        EXPECT_EQ(20, bridge->GetSpriteColor().r);
        EXPECT_EQ(200, bridge->GetSpriteColor().b);
        // The neighbours form a list linked both ways, with null before the first body and after
        // the last.
        EXPECT_EQ(i == 0 ? nullptr : first[i - 1], bridge->GetPreviousBody());
        EXPECT_EQ(i + 1 == first.size() ? nullptr : first[i + 1], bridge->GetNextBody());
        ASSERT_EQ(1u, bridge->GetSprites().size());
        ASSERT_FALSE(bridge->GetSprites()[0].IsNull());
    }
    // Without drawing data the rope is opaque black.
    EXPECT_EQ(0, GetPindleBridge(second[0])->GetSpriteColor().r);
    EXPECT_EQ(255, GetPindleBridge(second[0])->GetSpriteColor().a);
}

struct PieceWidthCase
{
    float length;  // ropeExtents.x
    // For example, L = 0.4 gives (int)13.3 + 8 = 21, and L = 2 gives 64 + 8 = 72, wider than the
    // picture.
    int width;     // (int)(32 L + 0.5) + 8; the pieces are 48 pixels wide
};

TEST_F(RopeTest, PiecesAreCutOrStretchedToTheSegmentWidth)
{
    const PieceWidthCase cases[] = {{1.0f, 40}, {1.25f, 48}, {2.0f, 72}, {0.4f, 21}};
    for (const PieceWidthCase& c : cases) {
        SCOPED_TRACE(c.length);
        Options().ropeExtents.x = c.length;
        // The tenth of a length left over keeps float rounding from losing the third segment.
        const std::vector<b2Body*> rope = AddRope({{0, 0}, {3.1f * c.length, 0}});
        ASSERT_EQ(3u, rope.size());
        // The first piece is placed before it has a neighbour, so it keeps the width it was
        // given; the others are then stretched between their joints by their bridges.
        const vosk::CSprite* first = GetPindleBridge(rope[0])->GetSprites()[0].Get();
        EXPECT_NEAR(static_cast<float>(c.width), static_cast<float>(first->GetRect().w) * first->GetScaleX(), 0.01f);
        for (b2Body* body : rope) {
            vosk::CSprite* piece = GetPindleBridge(body)->GetSprites()[0].Get();
            EXPECT_EQ(12, piece->GetRect().h);
            const vosk::CRect<int> clip = piece->GetClipRect();
            // A narrower piece is cut from the picture; a wider one uses all 48 pixels and is
            // scaled up, by 1.5 for a width of 72. Where the cut starts is left open, so the next
            // checks only require that it stays inside the picture.
            EXPECT_EQ(std::min(c.width, 48), clip.w);
            EXPECT_GE(clip.x, 0);
            EXPECT_LE(clip.x + clip.w, 48);
        }
    }
}

TEST_F(RopeTest, ARopeHangsFromThePinsAtItsEnds)
{
    // Pins on the background at (-4, -2) and (4, -2), and one at (10, -2) for a rope with one end.
    for (float x : {-4.0f, 4.0f, 10.0f})
        ASSERT_TRUE(task->PlaceUserPin(b2Vec2(x, -2), pindle::CSpriteHandle(), true));
    // Done before the ground box and the ropes exist, so the pins have neither under them when
    // they are attached.
    task->GetUserPins()->AttachLoosePins();
    physicstest::MakeBox(World(), b2Vec2(0, 3), b2Vec2(15, 0.5f), 0.0f);

    // With the offset (0, -2) the path's ends fall on the first two pins, at (-4, -2) and (4, -2).
    const std::vector<b2Body*> between = AddRope({{-4, 0}, {-2, 0.5f}, {0, 0.7f}, {2, 0.5f}, {4, 0}}, true,
                                                 Vec2f(0, -2));
    const std::vector<b2Body*> hanging = AddRope({{10, -2}, {10.5f, -2}, {13.5f, -2}});
    ASSERT_GE(between.size(), 7u);
    ASSERT_EQ(3u, hanging.size());
    for (int step = 0; step < 300; ++step)
        task->Update(0.017f);

    // Both ends stay at their pins, the middle hangs below them and above the ground.
    const float half = Options().ropeExtents.x / 2;
    // The point half a length before the centre is the segment's start without its overlap, which
    // is where the pin holds it.
    const b2Vec2 start = between.front()->GetWorldPoint(b2Vec2(-half, 0));
    EXPECT_LT((start - b2Vec2(-4, -2)).Length(), 0.25f);
    const b2Vec2 middle = between[between.size() / 2]->GetCenterPosition();
    EXPECT_GT(middle.y, -2.0f);
    // The ground box is centred at y = 3 with a half height of 0.5, so its top is at 2.5.
    EXPECT_LT(middle.y, 2.5f);
    for (b2Body* body : between) {
        EXPECT_GT(body->GetCenterPosition().x, -4.5f);
        EXPECT_LT(body->GetCenterPosition().x, 4.5f);
    }
    // The rope with one pinned end swings from it and does not fall away.
    const b2Vec2 top = hanging.front()->GetWorldPoint(b2Vec2(-half, 0));
    EXPECT_LT((top - b2Vec2(10, -2)).Length(), 0.25f);
    // Three segments of length 1 put the last centre at most about 2.5 from the pin when the rope
    // is stretched, so 3 leaves room for some give in the joints.
    EXPECT_LT((hanging.back()->GetCenterPosition() - b2Vec2(10, -2)).Length(), 3.0f);
    EXPECT_EQ(task->GetUserPinAt(b2Vec2(10, -2), 0.0f), task->GetUserPins()->GetPins()[2]);
    EXPECT_EQ(nullptr, task->GetUserPinAt(b2Vec2(7, -2), 0.0f));
}

TEST_F(RopeTest, OneBodyRopeAndRefusals)
{
    // A path of 1.5 holds one segment. With no neighbour to link to, the body carries a rope id
    // but is in no chain and has no joint.
    const std::vector<b2Body*> one = AddRope({{0, 0}, {1.5f, 0}});
    ASSERT_EQ(1u, one.size());
    EXPECT_FALSE(GetPindleBridge(one[0])->IsInRopeChain());
    EXPECT_EQ(0, World()->GetJointCount());

    const int bodies = World()->GetBodyCount();
    const int counter = task->GetRopeIds().GetCounter();
    EXPECT_TRUE(AddRope({{0, 0}}).empty());
    EXPECT_TRUE(AddRope({}).empty());
    // Covers the two calls with fewer than two points; the calls after it are checked for leaving
    // no body.
    EXPECT_EQ(counter, task->GetRopeIds().GetCounter()) << "a refused rope takes no number";
    EXPECT_TRUE(AddRope({{0, 0}, {0.5f, 0}}).empty());
    EXPECT_TRUE(AddRope({{4, 4}, {4, 4}}).empty());
    EXPECT_EQ(bodies, World()->GetBodyCount());

    Options().ropeExtents.x = 0.0f;
    EXPECT_TRUE(AddRope({{0, 0}, {5, 0}}).empty());
    EXPECT_EQ(bodies, World()->GetBodyCount());
    EXPECT_EQ(1, CountLines("too small"));

    b2SetPairOverflow(true);
    // The length is valid again, so the overflow set above is the one reason left to refuse this
    // rope.
    Options().ropeExtents.x = 1.0f;
    EXPECT_TRUE(AddRope({{0, 0}, {5, 0}}).empty());
    EXPECT_EQ(bodies, World()->GetBodyCount());
    b2SetPairOverflow(false);
}

TEST_F(RopeTest, DrawnRopesAreCountedOutsideTheEditor)
{
    // Points at the task's live counters, so each check below reads the current value.
    const pindle::CLevelStats* stats = task->GetScriptedEvents()->GetLevelStats();
    const int drawn = stats->drawn_ropes;
    AddRope({{0, 0}, {2.5f, 0}});
    EXPECT_EQ(drawn + 1, stats->drawn_ropes);
    AddRope({{0, 0}});
    EXPECT_EQ(drawn + 1, stats->drawn_ropes) << "a refused rope is not counted";
    task->SetEditorMode(true);
    AddRope({{0, 3}, {2.5f, 3}});
    EXPECT_EQ(drawn + 1, stats->drawn_ropes);
}

TEST_F(RopeTest, ARopeStoppedByPairOverflowLeavesNothing)
{
    // 91 boxes on one spot fill 4095 of the 4096 pairs; the rope's first segment overlaps
    // them all.
    for (int i = 0; i < 91; ++i)
        physicstest::MakeBox(World(), b2Vec2(10, 10), b2Vec2(0.5f, 0.5f));
    ASSERT_FALSE(b2GetPairOverflow());
    const int bodies = World()->GetBodyCount();

    // The path is 5.5 long and would give five segments. The first reaches 9.7 with its overlap
    // and so meets the boxes, which begin at x = 9.5.
    std::vector<b2Body*> made = task->BuildRopeBodies(Vec2f(0, 0), 0.0f, {{8.5f, 10}, {14, 10}}, -3);
    EXPECT_TRUE(b2GetPairOverflow());
    ASSERT_FALSE(made.empty());
    EXPECT_LT(made.size(), 5u) << "the builder stopped at the overflow";
    EXPECT_EQ(0, World()->GetJointCount()) << "and joined nothing";
    // The builder hands back the bodies made before the overflow and leaves their removal to its
    // caller.
    for (b2Body* body : made)
        task->RemoveBody(body, true);
    World()->CleanBodyList();
    // Cleared so that the next attempt starts as the first did and has to run into the overflow
    // itself.
    b2SetPairOverflow(false);

    // The rope entry removes what the builder left; the overflow is the world's state.
    const std::vector<b2Body*> rope = [&] {
        std::vector<b2Body*> out;
        // The fixed id lets the last check look for leftover segments by name.
        task->AddRopeWithId(Vec2f(0, 0), 0.0f, {{8.5f, 10}, {14, 10}}, &out, false, false, nullptr, "da_rope_7");
        return out;
    }();
    EXPECT_TRUE(rope.empty());
    EXPECT_TRUE(b2GetPairOverflow());
    // Removed bodies are released here, before the body count is compared with the one taken at
    // the start.
    World()->CleanBodyList();
    EXPECT_EQ(bodies, World()->GetBodyCount());
    EXPECT_EQ(0, World()->GetJointCount());
    EXPECT_TRUE(task->GetBodiesById("da_rope_7").empty());
}

}  // namespace
