#include "content.h"

namespace datagen {

void MakeMenus(COutput&) {}

}  // namespace datagen
