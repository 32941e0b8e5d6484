// Screenshots and recordings read back by independent tools: ImageMagick
// reads the TGA and GIF files with exactly the captured pixels and colours,
// sox reads the WAV recordings with their rate, length and samples; and
// korvo_headless writes them, or reports why it could not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/headless/headless.h"
#include "m68k/bars.h"
#include "m68k/ym_tune.h"
#include "machine/memory.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "tests/machine/rom_run.h"
#include "tests/media/media_folder.h"
#include "tests/media/pictures.h"

namespace {

namespace fs = std::filesystem;

// A command's standard output, and whether it ended with status 0.
struct Output {
    // False for a non-zero exit as well as for a command the shell could not find, as the whole
    // status from std::system is compared with 0.
    bool ok;
    std::string text;
};

// Runs the command through the shell, so it may hold quotes and subshells. Standard error is sent
// after standard output into one file in the current folder, so callers need a writable current
// folder, which MediaFolder gives them. The redirection binds to the last command of a list, so a
// list has to come in parentheses.
Output tool(const std::string& command)
{
    const std::string out = "tool_output.txt";
    const int status = std::system((command + " >" + out + " 2>&1").c_str());
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    // written() lists whatever regular files it finds, so the helper's own file has to be gone
    // before the caller looks.
    fs::remove(out);
    return {status == 0, text.str()};
}

// A picture as ImageMagick reads it: 8-bit red, green, blue, rows top-down
// (the TGA's rows start at the bottom, which ImageMagick reports as its
// orientation).
std::vector<std::uint8_t> read_rgb(const std::string& file)
{
    // The rgb: output is bare pixels without a header, three bytes each, so a pixel's offset
    // follows from its position alone.
    const Output o = tool("convert '" + file + "' -auto-orient -depth 8 rgb:pixels.rgb");
    EXPECT_TRUE(o.ok) << o.text;
    std::vector<std::uint8_t> rgb = MediaFolder::read("pixels.rgb");
    // Without this a later convert that fails could leave the previous picture's pixels to be read
    // as its own.
    fs::remove("pixels.rgb");
    return rgb;
}

// Checks every pixel of a saved screenshot against the 12-bit colours the
// picture should have (x, y top-down): a palette colour is each component
// n x 16 + 15 (black 0, 0, 0); a true-colour pixel keeps each component's
// four bits at the top of its five.
template <class Colour>
void expect_pixels(const std::string& file, Colour colour_at, bool true_colour)
{
    // The ASSERT macros return from the function they stand in, so this one must return void; a
    // mismatch ends the check at the first wrong pixel instead of reporting thousands.
    const std::vector<std::uint8_t> rgb = read_rgb(file);
    // Guards the indexing below: a 400 x 300 picture must give 360000 bytes.
    ASSERT_EQ(rgb.size(), 3u * capture_pixels);
    for (int y = 0; y < capture_height; ++y) {
        for (int x = 0; x < capture_width; ++x) {
            const std::uint32_t c = colour_at(x, y);
            for (int k = 0; k < 3; ++k) {
                // The shift is 8, 4, 0 for red, green, blue: 0x123 gives 1, 2, 3.
                const std::uint32_t component = c >> (8 - 4 * k) & 0xF;
                const std::uint8_t got = rgb[3 * (y * capture_width + x) + k];
                if (true_colour) {
                    // Scales the 8-bit value back to five bits, rounding to the nearest. Component
                    // 13 is stored as 26, which widens to 214, and (214 * 31 + 127) / 255 is 26
                    // again.
                    ASSERT_EQ((got * 31 + 127) / 255, component << 1) << "x " << x << " y " << y << " component " << k;
                } else {
                    // The test for black is on the whole colour, not on the component: 0x00D is
                    // expected as 15, 15, 223, and its two zero components do not become 0.
                    ASSERT_EQ(got, c == 0 ? 0 : component * 16 + 15) << "x " << x << " y " << y << " component " << k;
                }
            }
        }
    }
}

// The format and size ImageMagick sees, and the colours it counts.
std::string identify(const std::string& file)
{
    // %k is the number of different colours in the picture. The format ends without a newline, so
    // callers can compare the text exactly.
    const Output id = tool("identify -format '%m %w %h %k' '" + file + "'");
    EXPECT_TRUE(id.ok) << id.text;
    return id.text;
}

// Draws a known picture instead of running a machine, so the expected colour of a pixel comes from
// bar_at and not from the display. The bars' colours are all different, so the number of bars is
// also the number of colours that the capture and ImageMagick must count.
TEST(ImageMagick, ReadsTheScreenshotsWithTheCapturedPixelsAndColours)
{
    struct Case {
        const char* name;
        int colours;
        bool gif;
        const char* format;
    };
    // The last case asks for a GIF and expects a TGA: 301 colours do not fit a palette of 256, and
    // the saved format must follow the picture, not the request.
    const Case cases[] = {
        {"an all-black screen as GIF", 1, true, "GIF"},
        {"an all-black screen as a colour-mapped TGA", 1, false, "TGA"},
        {"the sixteen colours of a low-resolution screen as GIF", 16, true, "GIF"},
        {"the sixteen colours as a colour-mapped TGA", 16, false, "TGA"},
        {"raster colour changes, 200 colours, as GIF", 200, true, "GIF"},
        {"raster colour changes, 200 colours, as a colour-mapped TGA", 200, false, "TGA"},
        {"256 colours, the most a palette holds, as GIF", 256, true, "GIF"},
        {"301 colours as a true-colour TGA, GIF chosen", 301, true, "TGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        fs::create_directory("shot");
        headless_reset();
        draw_bars(c.colours);
        shot_capture();
        EXPECT_EQ(shot_colour_count(), static_cast<std::uint32_t>(c.colours));
        std::string name;
        ASSERT_TRUE(shot_save(name, c.gif));
        // The saved name has the folder and a separator in its first five characters; they are
        // replaced by the path as the file system spells it.
        const std::string file = "shot/" + name.substr(5);
        // The count survives the widening to 8 bits: different 12-bit colours stay different, and
        // black at 0, 0, 0 cannot meet another colour, whose components are at least 15.
        EXPECT_EQ(identify(file), std::string(c.format) + " 400 300 " + std::to_string(c.colours));
        expect_pixels(file, [&](int x, int y) { return bar_at(x, y, c.colours); }, c.colours > 256);
    }
}

// The 12-bit colour the display shows at a picture pixel: the top four
// bits of each RGB565 field of its first display pixel.
std::uint32_t shown_at(int x, int y)
{
    const std::uint16_t p = g_headless_surface[2 * y * headless_width + 2 * x];
    // Undoes display_pixel: 0x123 is shown as 0x1106, from which the three shifts take 1, 2 and 3
    // again.
    return (p >> 12) << 8 | (p >> 7 & 0xF) << 4 | (p >> 1 & 0xF);
}

// Here the expected picture is the headless display itself, read through shown_at, so the test
// needs no knowledge of what the program draws beyond its number of colours.
TEST(ImageMagick, ReadsTheMachinesPictureAsTheDisplayShowedIt)
{
    struct Case {
        const char* name;
        bool raster;
        bool gif;
    };
    const Case cases[] = {
        {"the sixteen colours of low resolution, as GIF", false, true},
        {"the sixteen colours of low resolution, as TGA", false, false},
        {"a new colour 0 on every line, as GIF", true, true},
        {"a new colour 0 on every line, as TGA", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        RomRun run(std::span(k_m68k_bars, k_m68k_bars_size), RomRun::Options{.machine = 1});
        // The index becomes 0x0F01, the other byte of the same 16-bit word. The flag is 1 or 0 and
        // has to be in memory before the frames run.
        g_ram_base[0x0F00 ^ 1] = c.raster;
        run.frames(8); // drawing the bars takes the program four frames
        // No frame runs between the capture and the reading of the display below, so both hold the
        // same picture.
        shot_capture();
        std::set<std::uint32_t> colours;
        for (int y = 0; y < capture_height; ++y)
            for (int x = 0; x < capture_width; ++x)
                colours.insert(shown_at(x, y));
        // Low resolution has sixteen palette entries, so more colours than that can come only from
        // entries changed while the picture is drawn.
        if (c.raster)
            EXPECT_GT(colours.size(), 16u) << "the raster's colours";
        else
            EXPECT_EQ(colours.size(), 16u);
        EXPECT_EQ(shot_colour_count(), colours.size());
        std::string name;
        ASSERT_TRUE(shot_save(name, c.gif));
        const std::string file = "shot/" + name.substr(5);
        EXPECT_EQ(identify(file), std::string(c.gif ? "GIF" : "TGA") + " 400 300 " + std::to_string(colours.size()));
        expect_pixels(file, shown_at, false);
    }
}

std::string soxi(const std::string& file, const char* flag)
{
    // The status is dropped: an error message lands in the text and fails the caller's comparison.
    // The text keeps soxi's newline, hence the "\n" in the expected values.
    return tool(std::string("soxi ") + flag + " '" + file + "'").text;
}

TEST(ImageMagick, ReadsTheEmuTosDesktopAsTheDisplayShowedIt)
{
    if (!fs::exists(KORVO_ETOS_ROM))
        GTEST_SKIP() << "no EmuTOS image at " KORVO_ETOS_ROM;
    // Read before MediaFolder changes the current folder, so that a relative path to the image
    // still resolves.
    const std::vector<std::uint8_t> rom = MediaFolder::read(KORVO_ETOS_ROM);
    MediaFolder folder;
    RomRun run(rom);
    // Without a disk EmuTOS tries drive A before its desktop comes up, some
    // 850 frames after the start.
    run.frames(1000);
    shot_capture();
    std::set<std::uint32_t> colours;
    for (int y = 0; y < capture_height; ++y)
        for (int x = 0; x < capture_width; ++x)
            colours.insert(shown_at(x, y));
    EXPECT_GE(colours.size(), 3u) << "the desktop's green, black and white";
    // One capture is saved twice, so both formats are checked against the same display contents.
    for (const bool gif : {true, false}) {
        SCOPED_TRACE(gif ? "GIF" : "TGA");
        std::string name;
        ASSERT_TRUE(shot_save(name, gif));
        const std::string file = "shot/" + name.substr(5);
        EXPECT_EQ(identify(file), std::string(gif ? "GIF" : "TGA") + " 400 300 " + std::to_string(colours.size()));
        expect_pixels(file, shown_at, false);
    }
}

std::string sox_field(const std::string& stat, const std::string& field)
{
    // Finds the first place the name occurs and returns the rest of that line without the colon
    // and padding: "Samples read:     8820" gives "8820". An absent name gives an empty string,
    // which then fails the comparison.
    const std::size_t at = stat.find(field);
    if (at == std::string::npos)
        return "";
    std::string value = stat.substr(at + field.size());
    value = value.substr(value.find_first_not_of(" :"));
    return value.substr(0, value.find('\n'));
}

// Compares the recording with the samples the headless sound output collected over the same ten
// frames, after sox has confirmed the header's figures.
TEST(Sox, ReadsAWavRecordingWithItsRateLengthAndTheFramesSamples)
{
    MediaFolder folder;
    RomRun run(std::span(k_m68k_ym_tune, k_m68k_ym_tune_size));
    run.frames(2);
    // The two frames already run have left samples in the output, so the recording's first sample
    // is compared with the one at this index.
    const std::size_t before = g_headless_sound.size();
    g_active_recorder = new SoundRecorder;
    recorder_start(*g_active_recorder, nullptr, true);
    run.frames(10);
    recorder_stop_active();
    const std::string file = "sound/song_000.wav";

    EXPECT_EQ(soxi(file, "-r"), "44100\n");
    EXPECT_EQ(soxi(file, "-c"), "1\n");
    EXPECT_EQ(soxi(file, "-b"), "16\n");
    // At 44100 Hz a frame of 882 samples lasts a fiftieth of a second, so ten frames give 8820
    // samples and the 0.2 seconds expected below.
    EXPECT_EQ(soxi(file, "-s"), "8820\n") << "ten frames of 882 samples";
    const Output stat = tool("sox '" + file + "' -n stat");
    EXPECT_TRUE(stat.ok) << stat.text;
    EXPECT_EQ(sox_field(stat.text, "Samples read"), "8820");
    EXPECT_EQ(sox_field(stat.text, "Length (seconds)"), "0.200000");

    const Output raw = tool("sox '" + file + "' -t raw -e signed -b 16 -L samples.raw");
    ASSERT_TRUE(raw.ok) << raw.text;
    const std::vector<std::uint8_t> bytes = MediaFolder::read("samples.raw");
    ASSERT_EQ(bytes.size(), 2u * 8820);
    // Shows that the ten frames added exactly as many samples as were recorded, and keeps the loop
    // below within the output.
    ASSERT_EQ(g_headless_sound.size(), before + 8820);
    for (std::size_t i = 0; i < 8820; ++i)
        ASSERT_EQ(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8), g_headless_sound[before + i])
            << "sample " << i << ", as the sound output got it";
}

// korvo_headless in the current folder, on the tune's test ROM; its
// standard error.
Output headless(const std::string& arguments)
{
    // Written once per folder. The stream is a temporary that closes at the end of the statement,
    // so the image is complete before the program starts.
    if (!fs::exists("tune.img"))
        std::ofstream("tune.img", std::ios::binary)
            .write(reinterpret_cast<const char*>(k_m68k_ym_tune), k_m68k_ym_tune_size);
    const Output o = tool("'" KORVO_HEADLESS "' --rom tune.img " + arguments);
    return o;
}

// The files korvo_headless wrote under the folder, wherever they are.
std::vector<std::string> written(const MediaFolder& folder)
{
    std::vector<std::string> names;
    // Folders are passed over, so an empty "sound" or "shot" does not count as output. The walk
    // has no fixed order, hence the sort.
    for (const auto& e : fs::recursive_directory_iterator(folder.path()))
        if (e.is_regular_file() && e.path().filename() != "tune.img")
            names.push_back(fs::relative(e.path(), folder.path()).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KorvoHeadless, RecordsTheFramesItIsGivenAndCapturesTheFrameItIsAsked)
{
    struct Case {
        const char* name;
        std::string arguments;
        const char* file;
        const char* samples; // soxi -s of a WAV
    };
    // Frames count from 0 and ranges include both ends: 3-7 is five frames, 5 * 882 = 4410
    // samples, while 8-100 in a run of ten leaves frames 8 and 9, or 1764.
    const Case cases[] = {
        {"frames 3 to 7 of 12", "--frames 12 --record wav --record-frames 3-7", "sound/song_000.wav", "4410\n"},
        {"a recording still running at the end is finished by the shut-down",
         "--frames 10 --record wav --record-frames 8-100", "sound/song_000.wav", "1764\n"},
        {"every frame", "--frames 4 --record wav", "sound/song_000.wav", "3528\n"},
        {"the chip's registers from its first sound", "--frames 12 --record ym", "sound/song_000.ym", nullptr},
        {"F12's capture after 5 frames, as GIF", "--frames 12 --shot-at 5", "shot/Korvo_000.gif", nullptr},
        {"F12's capture after the last frame", "--frames 3 --shot-at 3", "shot/Korvo_000.gif", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        const Output o = headless(c.arguments);
        EXPECT_TRUE(o.ok) << o.text;
        EXPECT_EQ(o.text, "");
        EXPECT_EQ(written(folder), std::vector<std::string>{c.file});
        if (c.samples)
            EXPECT_EQ(soxi(c.file, "-s"), c.samples);
        if (std::string(c.file).ends_with(".gif"))
            EXPECT_EQ(tool(std::string("identify -format '%m %w %h' ") + c.file).text, "GIF 400 300");
        if (std::string(c.file).ends_with(".ym")) {
            const std::vector<std::uint8_t> ym = MediaFolder::read(c.file);
            ASSERT_GT(ym.size(), 16u);
            EXPECT_EQ(std::string(ym.begin(), ym.begin() + 4), "YM6!");
            // A YM6 file holds its number of frames in bytes 12 to 15, high byte first, so byte 15
            // is the whole count while it stays below 256. Of twelve frames the first two are
            // silent and left out.
            EXPECT_EQ(ym[15], 12 - 2) << "the frames from the first heard, the third VBL, on";
        }
    }
}

TEST(KorvoHeadless, AFileThatCannotBeCreatedIsReportedAndNoFileIsLeft)
{
    struct Case {
        const char* name;
        // Null in the cases whose arguments are refused; these must leave the folder empty.
        const char* blocked; // a file where the folder should be
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"a WAV recording", "sound", "--frames 4 --record wav",
         "korvo_headless: ERROR: Unable to create sound\\song_000.wav ! (sound is not a folder)\n"},
        {"a YM recording, written at the stop", "sound", "--frames 8 --record ym",
         "korvo_headless: ERROR: Unable to create sound\\song_000.ym ! (sound is not a folder)\n"},
        {"a screenshot", "shot", "--frames 4 --shot-at 2",
         "korvo_headless: ERROR: Unable to create shot\\Korvo_000.gif ! (shot is not a folder)\n"},
        {"a bad format", nullptr, "--record mp3", "korvo_headless: --record mp3: not wav or ym\n"},
        {"a range that ends before it starts", nullptr, "--record wav --record-frames 7-3",
         "korvo_headless: --record-frames 7-3: ends before it starts\n"},
        {"a range without a recording", nullptr, "--record-frames 1-2", "korvo_headless: --record-frames needs --record\n"},
        {"a capture after the last frame", nullptr, "--frames 10 --shot-at 20",
         "korvo_headless: --shot-at 20 is past the last frame (--frames 10)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        if (c.blocked)
            std::ofstream(c.blocked) << "a file where the folder should be";
        // The message is compared whole, so a second line on either stream would fail the case
        // too.
        const Output o = headless(c.arguments);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.text, c.message);
        EXPECT_EQ(written(folder), c.blocked ? std::vector<std::string>{c.blocked} : std::vector<std::string>{});
    }
}

// Every output of korvo_headless on a full disk (a limit on the size of the
// files it writes, 512 bytes, that every output passes; the messages fit)
// and in folders it may not write to: the run ends with status 2, the
// message names the file and why, no file of that name is left, and an
// older file of that name stays as it was.
TEST(KorvoHeadless, AnOutputOnAFullDiskOrInAReadOnlyFolderLeavesNoFileAndSaysWhy)
{
    struct Case {
        const char* output;
        std::string arguments;
        std::string file;
        bool older; // an older file of that name is there: the output's name is fixed
        // The two differ in more than the reason in brackets: a WAV file on a full disk can be
        // created and fails at the writing, while in a read-only folder it fails at the creation.
        std::string full_message, read_only_message;
    };
    const Case cases[] = {
        {"the RAM", "--ram 512 --ram-out out/ram.bin", "out/ram.bin", true,
         "out/ram.bin: cannot be written (File too large)", "out/ram.bin: cannot be written (Permission denied)"},
        {"the picture", "--screen-out out/screen.ppm", "out/screen.ppm", true,
         "out/screen.ppm: cannot be written (File too large)", "out/screen.ppm: cannot be written (Permission denied)"},
        {"the sound output", "--wav-out out/all.wav", "out/all.wav", true,
         "out/all.wav: cannot be written (File too large)", "out/all.wav: cannot be written (Permission denied)"},
        {"a snapshot", "--snapshot-out out/a.snap", "out/a.snap", true,
         "out/a.snap: the snapshot cannot be saved (File too large)",
         "out/a.snap: cannot be written (Permission denied)"},
        {"a screenshot", "--shot-at 2", "shot/Korvo_000.gif", false,
         "ERROR: Unable to create shot\\Korvo_000.gif ! (File too large)",
         "ERROR: Unable to create shot\\Korvo_000.gif ! (Permission denied)"},
        {"a WAV recording", "--record wav", "sound/song_000.wav", false,
         "ERROR: Unable to write sound\\song_000.wav ! (File too large)",
         "ERROR: Unable to create sound\\song_000.wav ! (Permission denied)"},
        {"a YM recording", "--record ym", "sound/song_000.ym", false,
         "ERROR: Unable to create sound\\song_000.ym ! (File too large)",
         "ERROR: Unable to create sound\\song_000.ym ! (Permission denied)"},
    };
    // Root may write anywhere: the read-only folders are tried as nobody.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string older = "an older file of that name";
    for (const Case& c : cases) {
        for (const bool full : {true, false}) {
            SCOPED_TRACE(std::string(c.output) + (full ? " on a full disk" : " in a read-only folder"));
            MediaFolder folder;
            for (const char* sub : {"out", "shot", "sound", "MemoryShot"})
                fs::create_directory(sub);
            if (c.older)
                std::ofstream(c.file) << older;
            // Comes after the older file is written, as nothing can be created in these folders
            // from here on. A read-only folder bars creating, renaming and removing entries;
            // writing to an existing file depends on that file's own permissions.
            if (!full)
                for (const char* sub : {"out", "shot", "sound"})
                    fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
            // Called for the image alone; the run under test is put together by hand below,
            // because the limit or the change of user has to wrap it.
            headless("--frames 0"); // writes the tune's image
            // A hundred frames take the outputs well past 512 bytes: the WAV samples alone are 100
            // * 882 * 2 = 176400 bytes.
            const std::string run = "'" KORVO_HEADLESS "' --rom tune.img --frames 100 " + c.arguments;
            // Passing the limit raises SIGXFSZ, which would kill the program; ignored, and
            // inherited so by the program, it lets the write fail with "File too large" instead.
            // The parentheses keep the limit inside a subshell and put its whole output into
            // tool's file.
            const Output o = tool(full ? "(trap '' XFSZ; ulimit -f 1; " + run + ")" : as_user + run);
            // Gives the owner write access again, without which MediaFolder could not empty these
            // folders when it goes.
            for (const char* sub : {"out", "shot", "sound"})
                fs::permissions(sub, fs::perms::owner_all, fs::perm_options::add);
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.text, "korvo_headless: " + (full ? c.full_message : c.read_only_message) + "\n");
            if (c.older) {
                EXPECT_EQ(written(folder), std::vector<std::string>{c.file}) << "nothing beside the older file";
                std::ifstream in(c.file);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), older);
            } else {
                EXPECT_EQ(written(folder), std::vector<std::string>{});
            }
        }
    }
}

// A WAV file's samples as sox reads them.
std::vector<std::int16_t> sox_samples(const std::string& file)
{
    const Output raw = tool("sox '" + file + "' -t raw -e signed -b 16 -L samples.raw");
    EXPECT_TRUE(raw.ok) << raw.text;
    const std::vector<std::uint8_t> bytes = MediaFolder::read("samples.raw");
    // Lets the next call start without this file, so a failing sox cannot hand back the samples of
    // the file before.
    fs::remove("samples.raw");
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // The low byte comes first, and the cast brings back the sign: FF FF joins to 65535 and
    // becomes -1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

TEST(KorvoHeadless, AWavRecordingHoldsTheSoundOutputOfItsFrames)
{
    MediaFolder folder;
    const Output o = headless("--frames 12 --record wav --record-frames 3-7 --wav-out all.wav");
    ASSERT_TRUE(o.ok) << o.text;
    const std::vector<std::int16_t> all = sox_samples("all.wav");
    const std::vector<std::int16_t> recorded = sox_samples("sound/song_000.wav");
    ASSERT_EQ(all.size(), 12u * 882);
    // Both lengths are asserted before the comparison, which reads the long output from sample
    // 2646 to 7056 of its 10584.
    ASSERT_EQ(recorded.size(), 5u * 882);
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), all.begin() + 3 * 882)) << "frames 3 to 7 of the output";
    const Output stat = tool("sox sound/song_000.wav -n stat");
    // Two silent files would also compare equal, so the recording must have some loudness. The
    // spaces in the field name are sox's own padding and have to match exactly; an empty result
    // would make std::stod throw.
    EXPECT_GT(std::stod(sox_field(stat.text, "RMS     amplitude")), 0.01) << "tone A is heard\n" << stat.text;
}

} // namespace
