#include "content.h"

namespace datagen {

void MakeTutorials(COutput&) {}

}  // namespace datagen
