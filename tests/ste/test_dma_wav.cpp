// The DMA sound as korvo_headless records it: an STE (--machine ste) runs
// the ste_writes test ROM with the buffer and the writes that play it
// appended to the image, --wav-out records every frame, and sox reads the
// file back. The sound chip, the drive noises and the low-pass are off (a
// settings file given with --ini), so that the DMA sound is heard alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/ste/dma_listen.h"

namespace {

namespace fs = std::filesystem;

class DmaSoundWav : public ::testing::TestWithParam<PlayCase> {
protected:
    DmaSoundWav()
        : folder_(fs::temp_directory_path() /
                  (std::string("korvo_dma_wav_") + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" + GetParam().behaviour))
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~DmaSoundWav() override { fs::remove_all(folder_); }

    // The ROM with its work appended: one block, the buffer, then the
    // writes.
    void write_rom(const PlayCase& c) const
    {
        std::vector<std::uint8_t> image(k_m68k_ste_writes, k_m68k_ste_writes + k_m68k_ste_writes_size - 8);
        auto put_long = [&](std::uint32_t v) {
            for (int i = 24; i >= 0; i -= 8)
                image.push_back(static_cast<std::uint8_t>(v >> i));
        };
        const std::vector<std::uint8_t> bytes = c.bytes();
        put_long(k_buffer);
        put_long(static_cast<std::uint32_t>(bytes.size()));
        image.insert(image.end(), bytes.begin(), bytes.end());
        put_long(0);
        for (const RegisterWrite& w : c.writes()) {
            put_long(0xFF000000u | w.address);
            put_long(static_cast<std::uint32_t>(w.size) << 16 | w.value);
        }
        put_long(0);
        std::ofstream(folder_ / "dma.img", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        std::ofstream(folder_ / "korvo.ini") << "[Machine]\nYMSound=0\nDiskSound=0\nbLowPass=0\n";
    }

    std::string shell(const std::string& command) const
    {
        std::string out;
        if (std::FILE* pipe = popen(("cd '" + folder_.string() + "' && " + command + " 2>&1").c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }

    fs::path folder_;
};

TEST_P(DmaSoundWav, TheRecordedBufferIsHeardInOrderForAsLongAsItsRateMakesItLast)
{
    const PlayCase& c = GetParam();
    write_rom(c);
    const std::string run = "'" KORVO_HEADLESS "' --ini korvo.ini --rom dma.img --machine ste --frames " +
                            std::to_string(c.frames()) + " --wav-out out.wav";
    ASSERT_EQ(shell(run + " && echo done"), "done\n");
    EXPECT_EQ(shell("soxi -r out.wav"), "44100\n");
    EXPECT_EQ(shell("soxi -s out.wav"), std::to_string(c.frames() * k_output_per_frame) + "\n");
    ASSERT_EQ(shell("sox out.wav -t raw -e signed-integer -b 16 --endian little out.raw"), "");
    std::ifstream raw(folder_ / "out.raw", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(raw), {}};
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    expect_heard(c, out);
}

INSTANTIATE_TEST_SUITE_P(EachRateAndMode, DmaSoundWav, ::testing::ValuesIn(play_cases()), play_case_name);

} // namespace
