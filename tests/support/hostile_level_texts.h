#pragma once
// Level files made to exceed what the world holds or what a level is worth reading, written out
// as text: shared by the hostile level tests and the hostile level benchmark, so that both load
// the very same files. Header only.

#include <cmath>
#include <cstdio>
#include <string>

#include "pindle_full/levellimits.h"

namespace hostilelevels {

inline std::string Shape(int type, const std::string& geometry)
{
    return "<Shape shape_type=\"" + std::to_string(type) +
           "\"><LocalPosition x=\"0\" y=\"0\"/><Friction>0.3</Friction><Restitution>0</Restitution>"
           "<Density>1</Density><GroupIndex>0</GroupIndex>" +
           geometry + "</Shape>";
}

inline std::string Circle(float radius) { return Shape(0, "<Radius>" + std::to_string(radius) + "</Radius>"); }

inline std::string Body(const std::string& x, const std::string& y, const std::string& shapes,
                        const std::string& gfx = "")
{
    return "<Body><Position x=\"" + x + "\" y=\"" + y + "\"/><Rotation>0</Rotation><Shapes>" + shapes +
           "</Shapes>" + gfx + "</Body>\n";
}

inline std::string Gfx(const std::string& id, const std::string& file)
{
    return "<Gfx shape=\"1\" type=\"file\"><GameSpecificData>" + id + "</GameSpecificData><GfxFilename>" + file +
           "</GfxFilename></Gfx>";
}

inline std::string Ball() { return Body("0", "-8", Circle(0.75f), Gfx("da_ball", "data/gfx/the_ball.xml")); }

// A level document: the parts before "World", the bodies (the ball first), the ropes.
inline std::string Level(const std::string& before, const std::string& bodies, const std::string& ropes = "")
{
    return "<Level version=\"1.8.0\">" + before + "<World><Bodies>" + Ball() + bodies + "</Bodies></World><Ropes>" +
           ropes + "</Ropes></Level>\n";
}

// Bodies of a circle each, on a grid (about 280 bytes a body).
inline std::string CircleBodies(int count)
{
    std::string bodies;
    for (int i = 0; i < count; ++i)
        bodies += Body(std::to_string(-30 + (i % 300) * 0.2f), std::to_string(-30 + (i / 300) * 0.2f), Circle(0.05f));
    return bodies;
}

inline std::string ManyBodies(int count) { return Level("", CircleBodies(count)); }

// Bodies of nothing but their tag: many of them in a small file.
inline std::string BareBodies(int count)
{
    std::string bodies;
    bodies.reserve(std::size_t(count) * 8);
    for (int i = 0; i < count; ++i)
        bodies += "<Body/>\n";
    return Level("", bodies);
}

// The outline of a unit circle, counter-clockwise, as "Vertex" elements (bare: without
// coordinates, 9 bytes each).
inline std::string Vertices(int count, bool bare = false)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (bare) {
            list += "<Vertex/>";
            continue;
        }
        const double a = -2 * M_PI * i / count;
        list += "<Vertex x=\"" + std::to_string(std::cos(a)) + "\" y=\"" + std::to_string(std::sin(a)) + "\"/>";
    }
    return list;
}

// One polygon shape of the given vertices.
inline std::string HugePolygon(int vertices, bool bare = false)
{
    return Level("", Body("3", "0", Shape(2, "<Vertices>" + Vertices(vertices, bare) + "</Vertices>")));
}

// One polygon in the layout of levels older than "1.3.0", with a ball beside it.
inline std::string OldPolygon(int vertices, bool bare = false)
{
    return "<Level version=\"1.2.2\"><World>"
           "<Body shape=\"1\"><Position x=\"0\" y=\"-8\"/><Radius x=\"1.5\" y=\"1.5\"/>"
           "<GameSpecificData>da_ball</GameSpecificData>"
           "<Gfx shape=\"1\" type=\"file\"><GfxFilename>data/gfx/the_ball.xml</GfxFilename></Gfx></Body>"
           "<Body shape=\"2\" is_static=\"1\"><Position x=\"3\" y=\"0\"/>"
           "<Gfx shape=\"1\" type=\"file\"><GfxFilename>data/gfx/the_ball.xml</GfxFilename></Gfx>"
           "<PolygonVertices>" +
           Vertices(vertices, bare) + "</PolygonVertices></Body></World></Level>\n";
}

// A rope through points 8 pixels apart (a rope segment of the shipped options is shorter):
// `steps` steps make 8 x `steps` rope segments.
inline std::string Rope(int steps)
{
    std::string points;
    for (int i = 0; i <= steps; ++i)
        points += std::to_string(100 + (i % 100) * 8) + "," + std::to_string(100 + (i / 100) * 5) + ";";
    return "<RopeBody game_specific=\"da_rope_7\"><Color r=\"9\" g=\"8\" b=\"7\" a=\"255\"/>"
           "<RopeData><DrawData>" + points + "</DrawData></RopeData></RopeBody>";
}

inline std::string LongRope(int steps) { return Level("", "", Rope(steps)); }

// Elements of no meaning, one a line.
inline std::string ManyElements(int count)
{
    std::string elements;
    elements.reserve(std::size_t(count) * 8);
    for (int i = 0; i < count; ++i)
        elements += "<Note/>\n";
    return Level("<Notes>" + elements + "</Notes>", "");
}

// One element of no meaning with `count` attributes, first in the level (12 bytes each from
// the 10,000th on).
inline std::string ManyAttributes(int count)
{
    std::string note = "<Note";
    note.reserve(std::size_t(count) * 12 + 8);
    for (int i = 0; i < count; ++i)
        note += " a" + std::to_string(i) + "=\"1\"";
    return Level(note + "/>", "");
}

// A background drawing of one stroke through `count` points, first in the level (16 bytes a
// point: "xxx.xxx,yyy.yyy;").
inline std::string Drawing(int count)
{
    std::string points;
    points.reserve(std::size_t(count) * 16);
    char point[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(point, sizeof(point), "%07.3f,%07.3f;", 100 + (i % 800) * 0.999, 100 + (i / 800 % 500) * 0.999);
        points += point;
    }
    return Level("<Background><BackgroundDrawingData><MoveBy x=\"0\" y=\"0\"/>"
                 "<DrawData is_erasable=\"0\" version=\"1.3.1\"><Color a=\"255\" b=\"220\" g=\"190\" r=\"150\"/>"
                 "<BrushFile>data/gfx/pindle_brush.xml</BrushFile><CenterPoint x=\"256\" y=\"136\"/>"
                 "<Points><DrawData>" + points + "</DrawData></Points></DrawData>"
                 "</BackgroundDrawingData></Background>",
                 "");
}

// An element of no meaning holding a text of `bytes` letters, first in the level.
inline std::string LongText(std::size_t bytes) { return Level("<Note>" + std::string(bytes, 'x') + "</Note>", ""); }

// A level holding `bytes` bytes in one CDATA section, first in the level, in lines of 100
// (as data pasted into a file would lie).
inline std::string LongCdata(std::size_t bytes)
{
    std::string section = "<![CDATA[\n";
    section.reserve(bytes + 16);
    while (section.size() < bytes) {
        section.append(99, 'x');
        section += '\n';
    }
    return Level(section + "]]>", "");
}

// A level holding a comment of `bytes` bytes on one line, first in the level.
inline std::string LongComment(std::size_t bytes)
{
    return Level("<!--" + std::string(bytes, 'x') + "-->", "");
}

// Levels of `bytes` bytes of what the reader skips or keeps outside texts: blank lines between
// two tags, blanks between two tags on one line, the name of one element, and an element's
// text spread over lines of 100 bytes, each indented by 96 blanks.
inline std::string BlankLines(std::size_t bytes) { return Level(std::string(bytes, '\n'), ""); }
inline std::string Blanks(std::size_t bytes) { return Level(std::string(bytes, ' '), ""); }
inline std::string LongName(std::size_t bytes) { return Level("<" + std::string(bytes, 'N') + "/>", ""); }
inline std::string IndentedLines(std::size_t bytes)
{
    std::string note = "<Note>\n";
    note.reserve(bytes + 16);
    while (note.size() < bytes)
        note += std::string(96, ' ') + "abc\n";
    return Level(note + "</Note>", "");
}

// What the smallest level with one element of no meaning holds, as the level reader counts
// it: the files at a limit below fill the rest up to it.
inline const vosk::CXmlTreeCounts& SmallLevel()
{
    static const vosk::CXmlTreeCounts counts = pindle::ReadLevelTree(Level("<Note></Note>", "")).made;
    return counts;
}

// Files at the reader's limits of elements, attributes, points and text, or `more` past them.
inline std::string ElementsAtLimit(int more = 0)
{
    return ManyElements(int(pindle::kMaxLevelElements - SmallLevel().elements) + more);
}
inline std::string AttributesAtLimit(int more = 0)
{
    return ManyAttributes(int(pindle::kMaxLevelAttributes - SmallLevel().attributes) + more);
}
inline std::string PointsAtLimit(int more = 0) { return Drawing(int(pindle::kMaxLevelPoints) + more); }
inline std::string TextAtLimit(std::size_t more = 0)
{
    return LongText(pindle::kMaxLevelTextBytes - SmallLevel().textBytes + more);
}

// A small level padded to `bytes` with a comment after its end.
inline std::string Padded(std::size_t bytes)
{
    std::string text = Level("", "") + "<!--";
    text.resize(bytes - 4, 'x');
    return text + "-->\n";
}

}  // namespace hostilelevels
