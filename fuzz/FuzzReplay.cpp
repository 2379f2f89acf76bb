// Runs the export fuzz harness without libFuzzer: over the built-in seeds (no arguments), over
// the given files (crash reproducers, a corpus), or writes the seeds into a corpus directory
// (--write DIR). A difference from the model aborts, as under the fuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

namespace {

void RunOne(const std::string& bytes)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A seed must decode to itself, or the fuzzer would start from something else.
bool RoundTrips(const CFuzzInput& c, const std::string& bytes)
{
    const CFuzzInput d = CFuzzInput::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return d.fieldChoice == c.fieldChoice && d.recordChoice == c.recordChoice &&
           d.fieldOther == c.fieldOther && d.recordOther == c.recordOther && d.maps == c.maps &&
           d.nCancel == c.nCancel && d.file == c.file;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        for (const FUZZ_SEED& seed : FuzzSeeds())
            std::ofstream(std::string(argv[2]) + "/seed-" + seed.name, std::ios::binary) << seed.input.Encode();
        return 0;
    }
    int nRun = 0, nFailed = 0;
    if (argc == 1) {
        for (const FUZZ_SEED& seed : FuzzSeeds()) {
            const std::string bytes = seed.input.Encode();
            if (!RoundTrips(seed.input, bytes)) {
                std::fprintf(stderr, "seed %s does not decode to itself\n", seed.name.c_str());
                ++nFailed;
            }
            std::fprintf(stderr, "seed %s\n", seed.name.c_str());
            RunOne(bytes);
            ++nRun;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::fprintf(stderr, "file %s\n", argv[i]);
        RunOne(std::string(std::istreambuf_iterator<char>(in), {}));
        ++nRun;
    }
    std::printf("%d passed, %d failed\n", nRun - nFailed, nFailed);
    return nFailed == 0 ? 0 : 1;
}
