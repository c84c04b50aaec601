/*
 * Gives playbacks their neutral base behaviour; a derived class that overrides Update or
 * OnNextLevel must call the base one to keep the step counter right.
 */
#include "pindle_full/iplayback.h"

namespace pindle {

IPlayback::~IPlayback() = default;

std::string IPlayback::GetName() { return std::string(); }

vosk::CXmlNode* IPlayback::GetLevelXml() { return nullptr; }

void IPlayback::Start(const std::string&) {}

void IPlayback::SetMouseController(CMouseController* controller) { mouseController = controller; }

void IPlayback::Update() { ++stepCounter; }

void IPlayback::OnNextLevel() { stepCounter = 0; }

void IPlayback::Save(CPhysicsTask*) {}

void IPlayback::OnReset() {}

}  // namespace pindle
