/*
 * Reads how many records a benchmark uses from the environment, clamped to the store's limit, and
 * the process's peak resident memory from /proc.
 */
#include "benchsupport.h"

#include "records/speechdictionary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

int benchRecords()
{
    const char *value = std::getenv("CINDRAL_BENCH_RECORDS");
    const int wanted = value && *value ? std::atoi(value) : records::SpeechDictionary::MaxRecords;
    // An unreadable value gives atoi's 0, which clamps to 1.
    return std::clamp(wanted, 1, records::SpeechDictionary::MaxRecords);
}

long peakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}
