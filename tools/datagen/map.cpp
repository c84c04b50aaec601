#include "content.h"

namespace datagen {

void MakeMap(COutput&) {}

}  // namespace datagen
