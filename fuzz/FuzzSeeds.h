#pragma once

#include <string>
#include <vector>

#include "FuzzInput.h"

// A named starting case for the export fuzz harness.
struct FUZZ_SEED {
    std::string name;
    CFuzzInput input;
};

// The seed corpus: small files with quotes, ampersands, high bytes and "Other" delimiters, and
// large ones whose fields and delimiters cross the preview scan's 64 KiB read, the preview's
// 16,383-byte text cut and the one-pass export's 1 MiB read and 512 KiB record limit.
std::vector<FUZZ_SEED> FuzzSeeds();
