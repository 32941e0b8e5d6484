// libFuzzer target over the snapshot loader: every input is loaded into a
// machine that has started as korvo_headless starts it, and must either
// load or fail, without reading or writing outside what it owns.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/shell.h"
#include "media/snapshot.h"

namespace {

bool start_once()
{
    ShellSession session;
    session.keep_default_snapshot = false;
    session.save_settings = false;
    int exit_code = 0;
    return shell_startup("", session, &exit_code);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = start_once();
    // The loader reads a file: the input goes through one in the fuzzer's
    // current folder, removed once it is loaded.
    static const std::string path = "korvo_fuzz_snapshot_" + std::to_string(getpid()) + ".snap";
    if (!started)
        return 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    snapshot_transfer(path.c_str(), true);
    std::remove(path.c_str());
    return 0;
}
