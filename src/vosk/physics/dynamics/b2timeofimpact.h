#pragma once
// Impact fraction of a contact's motion in the last velocity pass: how far along their motion
// the two shapes first come within b2_linearSlop (conservative advancement on core
// distances). Only pairs with a static or continuous body are swept; bodies whose fraction is
// already fixed keep still at it. Lowers both bodies' impact fractions to the answer and
// leaves the shapes at the last pose tried.

class b2Contact;

float b2TimeOfImpact(b2Contact* contact);
