// The main of a harness outside the fuzz build: it feeds the harness each
// input named on the command line once (a file, or every file of a folder in
// name order), then the empty input, as libFuzzer replays a corpus, and says
// how many it fed. An input the harness fails on ends the run as it does
// (an abort, or a sanitizer's report); a name that holds no input fails it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The input files `name` holds, or none when it holds none.
std::vector<std::filesystem::path> inputsIn(const std::filesystem::path &name)
{
    std::error_code error;
    if (!std::filesystem::is_directory(name, error))
        return std::filesystem::is_regular_file(name, error) ? std::vector{name} : std::vector<std::filesystem::path>{};
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(name, error))
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void feed(const std::vector<uint8_t> &bytes)
{
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char **argv)
{
    int fed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> inputs = inputsIn(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "%s holds no input to replay\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path &input : inputs) {
            std::ifstream file(input, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (!file.good() && !file.eof()) {
                std::fprintf(stderr, "%s cannot be read\n", input.c_str());
                return 1;
            }
            std::fprintf(stderr, "Replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
            feed(bytes);
            ++fed;
        }
    }
    feed({});
    std::printf("%d inputs and the empty one replayed\n", fed);
    return 0;
}
