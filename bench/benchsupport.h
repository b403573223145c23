#pragma once

// What every benchmark program of the editor shares: how many records to
// measure with, and the process's peak memory.

// CINDRAL_BENCH_RECORDS, or the store's limit when unset; at least 1, at most 32767.
int benchRecords();

// VmHWM of /proc/self/status in kB, or -1 when it cannot be read.
long peakMemoryKb();
