#pragma once
// Helpers of the level tests: the bodies of a level's world, two worlds compared within
// 1e-5 relative, a body list to 3 decimals, and work run in a child process whose heap was
// shifted first (objects there lie at other addresses, so whatever depends on addresses
// shows as a different result); a body's state and the stars as exact text; and small level
// files written from a physics task.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace leveltest {

// Every body with a game bridge, in the world's order.
inline std::vector<b2Body*> Bodies(pindle::CPhysicsTask& task)
{
    std::vector<b2Body*> bodies;
    for (b2Body* b = task.GetWorld()->GetBodyList(); b; b = b->GetNext())
        if (pindle::GetPindleBridge(b))
            bodies.push_back(b);
    return bodies;
}

inline std::vector<b2Shape*> Shapes(b2Body* body)
{
    std::vector<b2Shape*> shapes;
    for (b2Shape* s = body->GetShapeList(); s; s = s->GetNext())
        shapes.push_back(s);
    return shapes;
}

inline bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

// The two worlds hold the same bodies in the same order, equal within 1e-5 relative.
inline void ExpectSameWorld(pindle::CPhysicsTask& a, pindle::CPhysicsTask& b)
{
    const std::vector<b2Body*> first = Bodies(a), second = Bodies(b);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        b2Body* p = first[i];
        b2Body* q = second[i];
        const std::string id = pindle::GetPindleBridge(p)->GetId();
        EXPECT_EQ(id, pindle::GetPindleBridge(q)->GetId());
        EXPECT_TRUE(Near(p->GetCenterPosition().x, q->GetCenterPosition().x)) << id;
        EXPECT_TRUE(Near(p->GetCenterPosition().y, q->GetCenterPosition().y)) << id;
        EXPECT_TRUE(Near(p->GetRotation(), q->GetRotation())) << id;
        EXPECT_TRUE(Near(p->GetMass(), q->GetMass())) << id;
        const std::vector<b2Shape*> ps = Shapes(p), qs = Shapes(q);
        ASSERT_EQ(ps.size(), qs.size()) << id;
        for (size_t s = 0; s < ps.size(); ++s) {
            EXPECT_EQ(ps[s]->GetType(), qs[s]->GetType()) << id;
            EXPECT_TRUE(Near(ps[s]->m_position.x, qs[s]->m_position.x)) << id;
            EXPECT_TRUE(Near(ps[s]->m_position.y, qs[s]->m_position.y)) << id;
            EXPECT_EQ(ps[s]->m_friction, qs[s]->m_friction) << id;
            EXPECT_EQ(ps[s]->m_restitution, qs[s]->m_restitution) << id;
        }
    }
}

// Id, position and angle of every body with a bridge, to 3 decimals, in the world's order.
inline std::string ListBodies(pindle::CPhysicsTask& task)
{
    std::string list;
    for (b2Body* body : Bodies(task)) {
        char line[160];
        std::snprintf(line, sizeof line, " %.3f %.3f %.3f\n", body->GetCenterPosition().x,
                      body->GetCenterPosition().y, body->GetRotation());
        list += pindle::GetPindleBridge(body)->GetId() + line;
    }
    return list;
}

// The work's text, made in a child process whose heap was shifted first; empty when the
// child failed.
inline std::string RunInChild(const std::function<std::string()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::vector<std::unique_ptr<char[]>> padding;
        for (size_t size = 16; size <= 2048; size += 16)
            for (int i = 0; i < 5; ++i)
                padding.emplace_back(new char[size]);
        const std::string text = work();
        const bool written = ::write(fds[1], text.data(), text.size()) == ssize_t(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

// The body's pose and velocities as the bits of their floats, " %08x" each.
inline std::string StateBits(b2Body* body)
{
    std::string text;
    for (float v : {body->GetCenterPosition().x, body->GetCenterPosition().y, body->GetRotation(),
                    body->GetLinearVelocity().x, body->GetLinearVelocity().y, body->GetAngularVelocity()}) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        char hex[10];
        std::snprintf(hex, sizeof hex, " %08x", bits);
        text += hex;
    }
    return text;
}

// The stars in the task's order: "*" collected, "." not.
inline std::string StarMarks(pindle::CPhysicsTask& task)
{
    std::string text;
    for (const pindle::CCollectable& star : task.GetCollectables())
        text += star.collected ? "*" : ".";
    return text;
}

// A level file with the ball at the point, a star where given and, when given, a start-up rule
// that runs the line.
inline void WriteBallLevel(const std::string& file, const b2Vec2& ball, std::optional<b2Vec2> star = std::nullopt,
                           const std::string& startupLine = "")
{
    std::string text;
    {
        pindle::CPhysicsTask task;
        task.AddBall(ball);
        if (star)
            task.AddCollectable(*star);
        vosk::CXmlNode* root = task.SaveLevelToXml();
        vosk::CXmlStreamHandler writer;
        writer.WriteNodeTree(root, text);
        vosk::CXmlNode::FreeNode(root);
    }
    if (!startupLine.empty()) {
        const size_t at = text.find("<Events>");
        ASSERT_NE(at, std::string::npos);
        text.insert(at + 8, "<OnEvent event=\"event_startup\"><ExecuteScript>" + startupLine +
                                "</ExecuteScript></OnEvent>");
    }
    std::ofstream(file) << text;
}

}  // namespace leveltest
