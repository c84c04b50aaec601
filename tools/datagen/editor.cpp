#include "content.h"

namespace datagen {

void MakeEditor(COutput&) {}

}  // namespace datagen
