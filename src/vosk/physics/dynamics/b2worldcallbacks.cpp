/*
 * Supplies the default collision filter, where a shared nonzero group index overrides the category
 * and mask bits.
 */
#include "vosk/physics/dynamics/b2worldcallbacks.h"

#include "vosk/physics/collision/b2shape.h"

b2CollisionFilter b2_defaultFilter;

bool b2CollisionFilter::ShouldCollide(b2Shape* shape1, b2Shape* shape2)
{
    // Positive groups always collide, negative groups never.
    if (shape1->m_groupIndex == shape2->m_groupIndex && shape1->m_groupIndex != 0)
        return shape1->m_groupIndex > 0;

    // Both shapes must accept each other; one refusal rejects the pair.
    return (shape1->m_maskBits & shape2->m_categoryBits) != 0 && (shape1->m_categoryBits & shape2->m_maskBits) != 0;
}
