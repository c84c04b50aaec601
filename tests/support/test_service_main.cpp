// pindle_test_service: the level-sharing and update service on 127.0.0.1 for manual and
// scripted checks of the game's online parts.
//
//   pindle_test_service [--data DIR] [--update FROM:TO] [--fault KIND[,KIND...]]
//
// KIND: the broken server's drop, slow, garbage, junk, huge or status500, the hostile
// server's hang, trickle, biglength, tofile, loop, lines or badutf8 (http_test_service.h and
// level_service.h say what each sends), or none (a proper answer). Several faults, separated
// by commas, go to the requests in turn; the last one stays.
//
// Prints "port N" (the free port it listens on) on a line of its own, and "client closed <ms>"
// (the wall clock's milliseconds since 1970) each time a client closes a connection that a
// hanging or trickling reply held; serves until SIGTERM or
// SIGINT, then exits with 0. State and "requests.log" live in DIR (default: the working
// folder). Exit status 2 for bad arguments, 1 when the service cannot start.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "http_test_service.h"
#include "level_service.h"

namespace {

// One fault, or several separated by commas: the requests get them in turn, the last stays.
bool ParseFaults(const std::string& text, std::vector<testsupport::EHttpFault>& faults)
{
    faults.clear();
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        testsupport::EHttpFault fault = testsupport::EHttpFault::None;
        if (!testsupport::ParseHttpFault(text.substr(from, comma - from), fault))
            return false;
        faults.push_back(fault);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data = ".";
    std::string update;
    std::vector<testsupport::EHttpFault> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "pindle_test_service: %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--data") {
            data = value;
        } else if (option == "--update" && value.find(':') != std::string::npos) {
            update = value;
        } else if (option == "--fault" && ParseFaults(value, faults)) {
        } else {
            std::fprintf(stderr,
                         "usage: pindle_test_service [--data DIR] [--update FROM:TO] "
                         "[--fault KIND[,KIND...]]\n"
                         "KIND: none, drop, slow, garbage, junk, huge, status500, hang, trickle, biglength, "
                         "tofile, loop, lines, badutf8\n");
            return 2;
        }
    }

    // The signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    testsupport::CLevelService service(data, update, testsupport::EHttpFault::None);
    service.SetFaultSequence(faults);
    if (!service.Prepare()) {
        std::fprintf(stderr, "pindle_test_service: cannot use the data folder %s\n", data.c_str());
        return 1;
    }
    testsupport::CHttpTestService server(
        [&service](const testsupport::CHttpRequest& request) { return service.Handle(request); });
    if (!server.Start()) {
        std::fprintf(stderr, "pindle_test_service: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        return 1;
    }
    // A client that closed a connection the service held (a hanging or trickling reply), with
    // the wall clock's milliseconds, so that a check can tell how soon after its own step.
    server.SetCloseListener([] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("client closed %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
        std::fflush(stdout);
    });
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
