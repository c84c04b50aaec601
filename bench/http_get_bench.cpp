// A 20 MB GET from the loopback test service, through pindle::HttpGetToFile (streamed into a
// temporary file, flushed to the disk and renamed over the target) and, side by side, through
// bare libcurl saving the same file as safely with the system's calls, and reading as the game
// does (512 KiB at a time): write into a temporary file beside the target, the disk's
// write-back of each written mebibyte started while the transfer goes on (sync_file_range, as
// the game's safe save does), fsync, rename over the target and fsync of the folder. Both do
// the same work: a reference that left the file in the page cache without fsync was faster by
// the flush alone (12-27 ms of 20 MB on this disk), and one that wrote nothing back before its
// fsync waited there for all 20 MB at once, which made the game's path look faster than the
// bare transfer (0.71x).
// Runs both in turn 9 times (--rounds N) and prints the median times, their ratio and the peak
// memory each adds to the process. Goal: no slower than the bare transfer (1x at most) and
// under 2 MB (2048 KiB) more memory; a missed goal is printed as "GOAL NOT MET" (the exit
// status stays 0). Exit status 1 when a transfer fails or a file comes out wrong.

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "goals.h"
#include "http_test_service.h"
#include "pindle_full/httptransfer.h"

namespace {

const std::uint64_t kBodyBytes = 20u * 1000u * 1000u;
const int kDefaultRounds = 9;

// Peak resident memory in KiB since the last reset (VmHWM).
long PeakKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long CurrentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Makes the peak start again from the present resident size.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The library's receive buffer of the game's transfers: the writes come in the same sizes.
const long kReceiveBufferBytes = 512L * 1024L;
// How many written bytes the reference lets gather before it starts their write-back: the game's
// safe save's step.
const std::uint64_t kWriteBackStep = 1u << 20;

// The reference's file being written: its descriptor, and how far it has been written and its
// write-back started.
struct SBareFile
{
    int fd = -1;
    std::uint64_t written = 0, started = 0;
};

std::size_t WriteToFile(void* data, std::size_t size, std::size_t count, void* destination)
{
    SBareFile& file = *static_cast<SBareFile*>(destination);
    const char* bytes = static_cast<const char*>(data);
    std::size_t left = size * count;
    while (left > 0) {
        const ssize_t n = ::write(file.fd, bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        bytes += n;
        left -= std::size_t(n);
        file.written += std::uint64_t(n);
    }
    if (file.written - file.started >= kWriteBackStep) {
        ::sync_file_range(file.fd, off64_t(file.started), off64_t(file.written - file.started), SYNC_FILE_RANGE_WRITE);
        file.started = file.written;
    }
    return size * count;
}

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The transfer saved safely: a temporary file written with write (its write-back started every
// mebibyte), flushed to the disk, renamed over the target, and the folder's entry list flushed.
bool BareCurl(const std::string& url, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    SBareFile file;
    file.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file.fd < 0)
        return false;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    const bool flushed = ::fsync(file.fd) == 0;
    const bool closed = ::close(file.fd) == 0;
    if (code != CURLE_OK || !flushed || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0)
        ::close(folder);
    return synced;
}

struct CMeasure
{
    std::vector<double> seconds;
    long extraKib = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // "--rounds N"; the smoke run's "--benchmark_min_time=0" means one round.
    int rounds = kDefaultRounds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--benchmark_min_time=0")
            rounds = 1;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    testsupport::CHttpTestService service([](const testsupport::CHttpRequest&) {
        testsupport::CHttpReply reply;
        reply.generatedBytes = kBodyBytes;
        return reply;
    });
    if (!service.Start()) {
        std::fprintf(stderr, "cannot start the loopback service\n");
        return 1;
    }
    const std::string folder = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp"));
    const std::string ours = folder + "/pindle_http_bench_" + std::to_string(::getpid()) + "_ours.bin";
    const std::string bare = folder + "/pindle_http_bench_" + std::to_string(::getpid()) + "_bare.bin";
    const std::string url = service.Url("big.bin");

    CMeasure measureOurs, measureBare;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (int which = 0; which < 2 && ok; ++which) {
            const bool isOurs = (which + round) % 2 == 0;  // alternate which goes first
            CMeasure& measure = isOurs ? measureOurs : measureBare;
            ResetPeak();
            const long before = CurrentKib();
            const auto start = std::chrono::steady_clock::now();
            const bool done = isOurs ? pindle::HttpGetToFile(url, ours) : BareCurl(url, bare);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            measure.extraKib = std::max(measure.extraKib, PeakKib() - before);
            measure.seconds.push_back(seconds);
            if (!done || !testsupport::FileIsGenerated(isOurs ? ours : bare, kBodyBytes)) {
                std::fprintf(stderr, "%s transfer failed or its file is wrong\n", isOurs ? "HttpGetToFile" : "bare curl");
                ok = false;
            }
        }
    }
    std::remove(ours.c_str());
    std::remove(bare.c_str());
    service.Stop();
    if (!ok)
        return 1;

    const double oursMedian = Median(measureOurs.seconds);
    const double bareMedian = Median(measureBare.seconds);
    const long extraKib = measureOurs.extraKib - measureBare.extraKib;
    std::printf("20 MB GET over loopback, median of %d\n", rounds);
    std::printf("  HttpGetToFile (safe save):  %8.1f ms   peak +%ld KiB\n", oursMedian * 1000, measureOurs.extraKib);
    std::printf("  bare curl, write, fsync:    %8.1f ms   peak +%ld KiB\n", bareMedian * 1000, measureBare.extraKib);
    bench::PrintRatioGoal("time ratio HttpGetToFile / bare curl", oursMedian, bareMedian, bench::EGoal::kAtMost, 1);
    bench::PrintGoal("extra peak memory", double(extraKib), bench::EGoal::kUnder, 2048, " KiB");
    return 0;
}
