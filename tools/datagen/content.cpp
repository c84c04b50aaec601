/*
 * Builds sprite strips and writes a picture together with the sprite file that refers to it by the
 * same base path.
 */
#include "content.h"

namespace datagen {

// Nothing clips draw to its frame: with w = 20, frame 2 starts at 40 and must stay left of 60.
CImage Strip(int frames, int w, int h, const std::function<void(CImage&, float, int)>& draw)
{
    CImage image(frames * w, h);
    for (int k = 0; k < frames; ++k)
        draw(image, float(k * w), k);
    return image;
}

void PlainPicture(COutput& out, const std::string& base, const CImage& image, int x, int y, int z)
{
    out.Png(base + ".png", image);
    SSprite s;
    s.image = base + ".png";
    s.rect = {x, y, image.Width(), image.Height()};
    s.z = z;
    out.Xml(base + ".xml", PlainSprite(s));
}

void AnimatedPicture(COutput& out, const std::string& base, const CImage& strip, int w, int h,
                     const std::vector<SAnimation>& animations, const std::string& current, int x, int y, int z)
{
    out.Png(base + ".png", strip);
    SSprite s;
    s.image = base + ".png";
    s.rect = {x, y, w, h};
    // Shows the strip's first frame.
    s.clip = {0, 0, w, h};
    s.z = z;
    out.Xml(base + ".xml", AnimatedSprite(s, animations, current));
}

}  // namespace datagen
