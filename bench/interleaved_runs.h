#pragma once
// The benchmarks' runs interleaved: every repetition of every benchmark of an executable runs in
// a shuffled order among the others' (Google Benchmark's random interleaving), so that the two
// sides of a comparison meet the machine's other load alike and their medians compare fairly.
// A benchmark that runs one repetition after another on one side, then on the other, lets a
// burst of load weigh on one side only.

#include <cstring>
#include <string>
#include <vector>

namespace bench {

// The arguments with random interleaving switched on, unless the caller set it; the strings
// live as long as the returned object.
class CInterleavedArguments
{
public:
    CInterleavedArguments(int argc, char** argv)
    {
        bool given = false;
        for (int i = 0; i < argc; ++i)
        {
            m_strings.emplace_back(argv[i]);
            given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
        }
        if (!given)
            m_strings.insert(m_strings.begin() + (argc > 0 ? 1 : 0), "--benchmark_enable_random_interleaving=true");
        for (std::string& s : m_strings)
            m_pointers.push_back(&s[0]);
        m_pointers.push_back(nullptr);
        m_count = static_cast<int>(m_strings.size());
    }
    CInterleavedArguments(const CInterleavedArguments&) = delete;
    CInterleavedArguments& operator=(const CInterleavedArguments&) = delete;

    int* Count() { return &m_count; }
    char** Values() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_pointers;
    int m_count = 0;
};

}  // namespace bench
