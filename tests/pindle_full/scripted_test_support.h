#pragma once
// Helpers of the scripted-events, particle and collision-listener tests: the effects'
// pictures in a private working folder, and a command of the global console that records
// its calls.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene_test_support.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"

namespace scriptedtest {

// A working folder with the pictures of every effect.
class CEffectFiles : public scenetest::CGameFiles
{
public:
    CEffectFiles()
    {
        for (int i = 1; i <= 5; ++i) {
            Copy("data/gfx/smoke_0" + std::to_string(i) + ".png");
            Copy("data/gfx/spark_0" + std::to_string(i) + ".png");
        }
        Copy("data/gfx/vudir.png");
    }
};

// "name(a|b)" for each call of the command, registered in the global console while it lives.
class CRecorder : public vosk::CConsoleCommand
{
public:
    explicit CRecorder(const std::string& name) : name(name)
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->AddCommand(name, this);
    }
    ~CRecorder() override
    {
        if (vosk::CApplicationFactory* factory = vosk::CApplicationFactory::GetExisting())
            factory->GetConsole()->RemoveCommand(name);
    }

    std::string Execute(vosk::CConsoleParams* params) override
    {
        std::string text = name + "(";
        for (std::size_t i = 0; i < params->GetCount(); ++i)
            text += (i ? "|" : "") + params->GetString(i);
        calls.push_back(text + ")");
        if (onCall)
            onCall();
        return "";
    }
    std::string Execute() override
    {
        calls.push_back(name);
        if (onCall)
            onCall();
        return "";
    }

    std::string name;
    std::vector<std::string> calls;
    std::function<void()> onCall;
};

}  // namespace scriptedtest
