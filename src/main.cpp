// The game's process entry: the HTTP library before any thread exists, SDL (without its crash
// handler, and before anything reads its tick counter), then the application with the
// arguments after the program name and the game's services around its run. Standard output and error stay on the terminal.
#include <SDL/SDL.h>
#include <curl/curl.h>

#include <string>
#include <vector>

#include "pindle_full/gameservices.h"
#include "vosk/tasks/application.h"

int main(int argc, char** argv)
{
    // The online requests run their transfers on threads of their own.
    curl_global_init(CURL_GLOBAL_DEFAULT);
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
