// korvo_headless as a user of the tools runs it: EmuTOS starts on the
// machine and draws its desktop, a crash is reported and survived, a ROM
// that cannot start ends the run with its reason, and bad arguments end the
// run with a message before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "m68k/crash.h"
#include "tests/machine/headless_run.h"

namespace {

namespace fs = std::filesystem;

using Headless = HeadlessRun;

// Each run starts EmuTOS afresh, one for 300 frames and one for 600, and the counters in the two
// RAM files are subtracted. The difference covers the 300 frames between them, so the time EmuTOS
// takes before it starts counting drops out.
TEST_F(Headless, EmuTosRunsItsVblAndItsTwoHundredHertzClock)
{
    KORVO_NEEDS_ETOS();
    const std::string rom = etos();
    Result a = run(rom + " --frames 300 --ram-out early.bin --fps");
    ASSERT_EQ(a.status, 0) << a.err;
    // The speed line of --fps goes to stdout, so stderr holds nothing unless something went wrong.
    EXPECT_EQ(a.err, "") << "no crash";
    EXPECT_NE(a.out.find("frames per second: "), std::string::npos) << a.out;
    Result b = run(rom + " --frames 600 --ram-out late.bin");
    ASSERT_EQ(b.status, 0) << b.err;

    const std::string early = read("early.bin");
    const std::string late = read("late.bin");
    // The sizes are settled before long_at reads the counters, since its at() throws past the end
    // of a short or missing file.
    ASSERT_EQ(early.size(), 2u * 1024 * 1024) << "the default RAM size, 2 MB";
    ASSERT_EQ(late.size(), early.size());
    // The values are widened to signed 64 bits before the subtraction: if the later counter were
    // the smaller one, an unsigned 32-bit difference would wrap to a huge number instead of
    // showing as negative.
    const std::int64_t vbclock = static_cast<std::int64_t>(long_at(late, 0x462)) - long_at(early, 0x462);
    const std::int64_t hz_200 = static_cast<std::int64_t>(long_at(late, 0x4BA)) - long_at(early, 0x4BA);
    // The margins of 3 and 8 allow for counting that starts a little earlier or later in one run
    // than in the other.
    EXPECT_NEAR(vbclock, 300, 3) << "_vbclock: one a frame";
    EXPECT_NEAR(hz_200, 1200, 8) << "_hz_200: 200 Hz from Timer C, four a frame";
}

TEST_F(Headless, TheRamOutFollowsTheRamOption)
{
    KORVO_NEEDS_ETOS();
    // Five frames are enough, as only the size of the file is looked at and not what EmuTOS put in
    // it. 512 differs from the default of 2 MB, so the option must have taken effect.
    Result r = run(std::string("--rom '") + KORVO_ETOS_ROM + "' --ram 512 --frames 5 --ram-out ram.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("ram.bin").size(), 512u * 1024);
}

TEST_F(Headless, ACrashIsReportedWithItsFrameAndTheRunGoesOn)
{
    write("crash.img", k_m68k_crash, k_m68k_crash_size);
    Result r = run("--rom crash.img --frames 4 --ram-out ram.bin");
    EXPECT_EQ(r.status, 0);
    // The whole of stderr is compared: the run goes on for four frames, yet the crash in the first
    // is the only one reported.
    EXPECT_EQ(r.err, "crash at frame 0\n");
    EXPECT_EQ(long_at(read("ram.bin"), 0x2000), 0xC0FFEE00u) << "the machine booted again";
    // The first line of the log is 25 characters with its newline. substr from 0 does not throw on
    // a shorter or missing log; the comparison just fails.
    EXPECT_EQ(read("crashLog.txt").substr(0, 25), "PC: $00500000  SR: $2708\n");
}

TEST_F(Headless, EmuTosThatCannotStartEndsTheRunWithItsReasonAndStatus2)
{
    KORVO_NEEDS_ETOS();
    std::ifstream in(KORVO_ETOS_ROM, std::ios::binary);
    const std::string etos_image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A failed read gives an empty string, so this check must come before byte 5 is changed. Being
    // strictly larger than 3072 also means that the cut image really lacks part of the ROM.
    ASSERT_GT(etos_image.size(), 3072u);
    std::string moved = etos_image;
    moved[5] = '\xFC'; // the reset PC from $E0xxxx to $FCxxxx, outside the image at $E00000
    write("moved.img", moved);
    write("cut.img", etos_image.substr(0, 3072));

    const Result refused = run("--rom moved.img --frames 10");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "korvo_headless: moved.img: is not a TOS image (its reset PC lies outside the image)\n");

    // Cut to 3 KB, EmuTOS starts inside the image and soon leaves it: the
    // machine crashes at every boot, several times a frame.
    const Result looped = run("--rom cut.img --frames 1000");
    EXPECT_EQ(looped.status, 2);
    const std::string stop = "korvo_headless: The machine crashed 50 times in a row, with no frame free of crashes, "
                             "and was stopped. The last crash is in crashLog.txt.\n";
    // Without this check, a shorter stderr would make the unsigned subtraction below wrap, and
    // substr would throw instead of the test failing with a message.
    ASSERT_GE(looped.err.size(), stop.size());
    EXPECT_EQ(looped.err.substr(looped.err.size() - stop.size()), stop);
    // Each crash takes one line and the stop message, though written as two literals here, is one
    // line as well: 50 + 1 = 51.
    EXPECT_EQ(std::count(looped.err.begin(), looped.err.end(), '\n'), 51) << "50 crashes, then the stop";
    EXPECT_NE(read("crashLog.txt").find("PC: $"), std::string::npos);
}

TEST_F(Headless, AnOutputReplacesItsOlderFileWholeAndLeavesTheUsersOtherFilesAlone)
{
    write("crash.img", k_m68k_crash, k_m68k_crash_size);
    // The older file is far shorter than the 2 MB that replace it, so the size afterwards tells
    // the two apart.
    write("ram.bin", "an older RAM file");
    write("ram.bin.new", "a file of the user's under the temporary name");
    const Result r = run("--rom crash.img --frames 1 --ram-out ram.bin");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("ram.bin").size(), 2u * 1024 * 1024);
    EXPECT_EQ(read("ram.bin.new"), "a file of the user's under the temporary name");
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison. Capitals sort before small letters, which puts MemoryShot first.
    std::vector<std::string> left = entries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"MemoryShot", "crash.img", "crashLog.txt", "ram.bin", "ram.bin.new",
                                              "shot", "sound"}))
        << "no temporary file left";
}

TEST_F(Headless, BadArgumentsEndTheRunBeforeAnythingIsWrittenWithTheRealProblem)
{
    write("short.img", "TOS");
    // The length is passed because the bytes hold zeros, at which a plain C string would end. The
    // long at offset 8 is the base address, here $00FC0001. The reset PC at offset 4 is 0 and lies
    // outside the image too, so the expected message also shows that the base is checked first.
    write("odd.img", std::string("\x60\x2E\0\0\0\0\0\0\0\xFC\0\x01", 12));
    // Here the base is $FC0000 and even, while the reset PC is $FB0030, below the start of the
    // image.
    write("pc.img", std::string("\x60\x2E\0\0\0\xFB\0\x30\0\xFC\0\0", 12));
    fs::create_directory(path("folder"));
    // A key name of 10 MB: the message quotes only the start of it.
    write("long.txt", "0 key down " + std::string(10 << 20, 'Q') + "\n");
    // A message is cut after 200 characters.
    const auto clipped = [](const std::string& start) { return start + std::string(200 - start.size(), 'Q') + "..."; };
    // The cases that start with this name a real ROM, so that the option after it is what the
    // runner refuses.
    const std::string rom = etos();
    // The message is kept without the leading program name and the final newline, which the loop
    // adds.
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Several values sit just past a limit: 100000001 is one above the highest frame count,
    // 0x100000000 one above $FFFFFFFF, and frame 300 one past the last of 300 frames counted from
    // 0. 99999999999999999999 does not even fit in 64 bits and must still be called out of range.
    // The shell takes the quotes off '$', so the message shows it bare.
    const Case cases[] = {
        {"", "no ROM given (--rom FILE)"},
        {"--rom missing.img", "--rom missing.img: no such file"},
        {"--rom folder", "--rom folder: is a folder, not a file"},
        {"--rom short.img", "short.img: is not a TOS image (shorter than its header)"},
        {"--rom odd.img", "odd.img: is not a TOS image (its base address is odd)"},
        {"--rom pc.img", "pc.img: is not a TOS image (its reset PC lies outside the image)"},
        {rom + " --machine tt", "--machine tt: not st or ste"},
        {rom + " --ram 4096", "--ram 4096: not 512, 1024 or 2048"},
        {rom + " --frames -3", "--frames -3: out of range (0 to 100000000)"},
        {rom + " --frames 100000001", "--frames 100000001: out of range (0 to 100000000)"},
        {rom + " --frames 99999999999999999999", "--frames 99999999999999999999: out of range (0 to 100000000)"},
        {rom + " --frames 12x", "--frames 12x: not a number"},
        {rom + " --frames", "--frames needs a value"},
        {rom + " --turbo", "unknown option --turbo (--help lists them)"},
        {rom + " --ini missing.ini", "--ini missing.ini: no such file"},
        {rom + " --ini folder", "--ini folder: is a folder, not a file"},
        {rom + " --input folder", "--input folder: is a folder, not a file"},
        {rom + " --input long.txt", clipped("--input long.txt: input script line 1: no key is named ")},
        {rom + " --snapshot-in missing.snap", "--snapshot-in missing.snap: no such file"},
        {rom + " --disk-a folder", "--disk-a folder: is a folder, not a file"},
        {rom + " --break E0073G", "--break E0073G: not an address (hex: $E00738, 0xE00738 or E00738)"},
        {rom + " --run-to '$'", "--run-to $: not an address (hex: $E00738, 0xE00738 or E00738)"},
        {rom + " --run-to 0x100000000", "--run-to 0x100000000: out of range (above $FFFFFFFF)"},
        {rom + " --frames 10 --shot-at 11", "--shot-at 11 is past the last frame (--frames 10)"},
        {rom + " --frames 300 --record wav --record-frames 300-400",
         "--record-frames 300-400: frame 300 is past the last frame (--frames 300 runs frames 0 to 299)"},
        {rom + " --frames 0 --record ym", "--record: --frames 0 runs no frame to record"},
        {rom + " --screen-out folder", "folder: cannot be written (it is a folder)"},
        {rom + " --ram-out no/such/folder/out.bin",
         "no/such/folder/out.bin: cannot be created (no folder no/such/folder)"},
        {rom + " --screen-out odd.img/out.ppm", "odd.img/out.ppm: cannot be created (odd.img is not a folder)"},
        {rom + " --wav-out no/such/folder/out.wav",
         "no/such/folder/out.wav: cannot be created (no folder no/such/folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // An output is asked for in every case, so a runner that opened its files before checking
        // the arguments would leave a ram.bin behind. It stands in front so that a case can end in
        // an option without its value, as --frames does.
        const Result r = run("--ram-out ram.bin " + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "korvo_headless: " + c.message + "\n");
        std::vector<std::string> left = entries();
        std::sort(left.begin(), left.end());
        // The cases share one folder, so it must be unchanged after each. stdout.txt and
        // stderr.txt are not in the list because run() removes them.
        EXPECT_EQ(left, (std::vector<std::string>{"folder", "long.txt", "odd.img", "pc.img", "short.img"}))
            << "only the test's own files: no folders, no RAM";
    }
}

// Root reads every file: the runner is started as nobody to meet files it
// may not read.
TEST_F(Headless, AnInputFileThatMayNotBeReadSaysSo)
{
    // Three bytes are enough: if the runner could read them, it would complain of a file shorter
    // than its header instead.
    write("locked.img", "TOS");
    fs::permissions(path("locked.img"), fs::perms::none);
    fs::create_directory(path("shut"));
    write("shut/etos.img", "TOS");
    // The folder is shut only after the file is in it, as an ordinary user could not write there
    // afterwards.
    fs::permissions(path("shut"), fs::perms::none);
    // setpriv stands in front of the runner only. The shell still changes folder and opens
    // stdout.txt and stderr.txt as the test's own user, so the output can be caught. For an
    // ordinary user the prefix is empty.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    struct Case {
        std::string arguments;
        std::string message;
    };
    // shut/korvo.ini does not exist, but a folder that may not be searched hides that, so the
    // answer is the refused permission and not "no such file".
    const Case cases[] = {
        {"--rom locked.img", "--rom locked.img: cannot be read (Permission denied)"},
        {"--rom shut/etos.img", "--rom shut/etos.img: cannot be read (Permission denied)"},
        {"--ini shut/korvo.ini", "--ini shut/korvo.ini: cannot be read (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = run(c.arguments, as_user);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "korvo_headless: " + c.message + "\n");
    }
    // The folder is opened again so that TearDown can empty it. locked.img needs no such step, as
    // deleting a file takes rights on its folder and not on the file.
    fs::permissions(path("shut"), fs::perms::owner_all);
}

TEST_F(Headless, HelpListsTheOptionsAndTheInputScript)
{
    const Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--rom FILE", "--machine st|ste", "--ram 512|1024|2048", "--frames N", "--ram-out FILE",
                               "--screen-out FILE", "--wav-out FILE", "--input FILE", "--fps", "--snapshot-in FILE",
                               "--snapshot-out FILE", "--ini FILE", "--shot-at FRAME", "--record wav|ym",
                               "--record-frames A-B", "--break ADDRESS", "--run-to ADDRESS", "--nops N",
                               "--break-on EVENT", "--disk-a FILE", "--help", "FRAME key down|up NAME",
                               "FRAME mouse DX DY", "FRAME button left|right down|up",
                               "FRAME joystick [up] [down] [left] [right] [fire]", "FRAME joystick none"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // run() has already removed the two files it catches the output in, so anything found here
    // would come from the runner.
    EXPECT_TRUE(entries().empty()) << "nothing made";
}

TEST_F(Headless, TheSettingsOfAnIniFileApplyUnlessAnOptionSaysOtherwise)
{
    if (!have_rom())
        GTEST_SKIP() << "no EmuTOS image at " KORVO_ETOS_ROM;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the runner starts. RAMSize=0 gives 512 KB, which differs from the default of 2 MB and
    // so can only come from this file.
    std::ofstream(path("korvo.ini"), std::ios::binary)
        << "[ROMS]\r\nCount=1\r\nROM0=" KORVO_ETOS_ROM "\r\nActive0=1\r\n[Machine]\r\nRAMSize=0\r\n";
    struct Case {
        const char* shows;
        std::string arguments;
        std::size_t ram;
    };
    const Case cases[] = {
        {"the file's active TOS ROM and RAM size", "--ini korvo.ini", 512 * 1024},
        {"--ram over the file's RAM size", "--ini korvo.ini --ram 1024", 1024 * 1024},
        {"--rom over the file's list", "--ini korvo.ini --rom '" KORVO_ETOS_ROM "'", 512 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const Result r = run(c.arguments + " --frames 5 --ram-out ram.bin");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string ram = read("ram.bin");
        EXPECT_EQ(ram.size(), c.ram);
        // The long at address 4 is the reset PC. The shift drops its low half, so $00E0xxxx gives
        // $E0 whatever the entry point of the image.
        EXPECT_EQ(long_at(ram, 4) >> 16, 0xE0u) << "the reset PC lies in EmuTOS";
    }
    EXPECT_EQ(read("korvo.ini").find("Graphics"), std::string::npos) << "the runner writes no settings";

    std::ofstream(path("empty.ini"), std::ios::binary) << "";
    // With no --rom and no list in the file, the runner falls back on KorvoDefault.ROM, which the
    // test's folder does not hold.
    const Result r = run("--ini empty.ini");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvo_headless: KorvoDefault.ROM: no such file\n") << "no active TOS ROM in the file";
}

// The picture as ImageMagick reads the PPM back: 800 x 600, 8-bit RGB.
struct Picture {
    static constexpr int width = 800, height = 600;
    std::string rgb;
    std::uint32_t at(int x, int y) const
    {
        // Rows follow one another from the top, three bytes a pixel: (80, 84) starts at byte 3 *
        // (84 * 800 + 80) = 201840. The index is not checked, so the caller makes sure of the
        // string's size first.
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        // char may be signed, so each byte goes through uint8_t; otherwise a value from 0x80 up
        // would spread ones over the higher colour bits.
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[i])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[i + 1])) << 8 |
               static_cast<std::uint8_t>(rgb[i + 2]);
    }
    // How often each colour occurs in the rectangle.
    std::map<std::uint32_t, int> colours(int x0, int y0, int x1, int y1) const
    {
        // x1 and y1 are exclusive, so the counts add up to (x1 - x0) * (y1 - y0). A map of size 1
        // means that the rectangle has a single colour.
        std::map<std::uint32_t, int> count;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ++count[at(x, y)];
        return count;
    }
};

TEST_F(Headless, EmuTosDrawsItsDesktopInTheActiveAreaWithinUniformBorders)
{
    KORVO_NEEDS_ETOS();
    Result r = run(std::string("--rom '") + KORVO_ETOS_ROM + "' --frames 1500 --screen-out desk.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    // The picture is copied out before it is examined, so it is there to look at when a later
    // check fails.
    fs::copy_file(path("desk.ppm"), fs::path(KORVO_ARTIFACTS) / "emutos_desktop.ppm",
                  fs::copy_options::overwrite_existing);
    const std::string info = "cd '" + folder_.string() + "' && identify -format '%m %w %h %z' desk.ppm >info.txt" +
                             " && convert desk.ppm -depth 8 rgb:desk.rgb";
    ASSERT_EQ(std::system(info.c_str()), 0);
    EXPECT_EQ(read("info.txt"), "PPM 800 600 8");
    const Picture p{read("desk.rgb")};
    // 1440000 bytes; Picture::at relies on this.
    ASSERT_EQ(p.rgb.size(), 3u * Picture::width * Picture::height);

    // The active area is x 80-719, y 84-483; around it colour 0 all over.
    const std::uint32_t border = p.at(0, 0);
    // The top and bottom strips span the full width and the side strips only rows 84 to 483, so
    // the four cover the border without overlapping.
    for (const auto& [x0, y0, x1, y1] : {std::array{0, 0, 800, 84}, std::array{0, 484, 800, 600},
                                         std::array{0, 84, 80, 484}, std::array{720, 84, 800, 484}})
        EXPECT_EQ(p.colours(x0, y0, x1, y1).size(), 1u) << "border " << x0 << "," << y0;
    EXPECT_EQ(p.colours(0, 484, 800, 600).begin()->first, border);

    // The menu bar: titles in black on colour 0, closed by a black line
    // across the whole width; under it the desktop's background.
    int line = -1;
    // The first row that is black over all 640 pixels from 80 to 719 is taken. A row with even one
    // pixel of another colour gives a different map and is passed over.
    for (int y = 86; y < 120 && line < 0; ++y)
        if (p.colours(80, y, 720, y + 1) == std::map<std::uint32_t, int>{{0x000000, 640}})
            line = y;
    ASSERT_GE(line, 0) << "no black line closes the menu bar";
    const auto bar = p.colours(80, 84, 720, line);
    EXPECT_EQ(bar.size(), 2u) << "colour 0 and the black of the titles";
    // count comes first because at() throws when black is absent from the bar.
    EXPECT_GT(bar.count(0x000000) ? bar.at(0x000000) : 0, 500) << "the titles Desk, File, View, Options";
    const auto desk = p.colours(80, line + 2, 720, 484);
    std::uint32_t background = 0;
    int most = 0;
    // The colour that occurs most often is taken as the background. Colour 0 is left out, since it
    // could otherwise win and say nothing about the pattern.
    for (const auto& [colour, n] : desk)
        if (colour != border && n > most)
            background = colour, most = n;
    // With the line at row 102, say, the bound is 640 * 382 * 2 / 5 = 97792 pixels.
    EXPECT_GT(most, 640 * (484 - line) * 2 / 5) << "the background pattern fills the desktop";
    EXPECT_EQ(bar.count(background), 0u) << "the menu bar rows differ from the background rows";
    // Colour 0 and the background make two, so a third colour must come from something drawn over
    // them.
    EXPECT_GT(desk.size(), 2u) << "icons over the background";
}

} // namespace
