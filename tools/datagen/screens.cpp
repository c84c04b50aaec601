#include "content.h"

namespace datagen {

void MakeScreens(COutput&) {}

}  // namespace datagen
