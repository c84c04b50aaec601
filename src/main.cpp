// The game's process entry: SDL (without its crash handler, and before anything reads its tick
// counter), then the application with the arguments after the program name and the game's
// services around its run. The HTTP library is opened by the first transfer
// (pindle_full/httptransfer.cpp). Standard output and error stay on the terminal.
#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "pindle_full/gameservices.h"
#include "vosk/tasks/application.h"

int main(int argc, char** argv)
{
    SDL_Init(SDL_INIT_NOPARACHUTE);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    vosk::SApplicationHooks hooks;
    hooks.start = pindle::StartGameServices;
    hooks.end = pindle::StopGameServices;
    const int result = vosk::ApplicationMain(arguments, hooks);
    SDL_Quit();
    return result;
}
