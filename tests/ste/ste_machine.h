// An STE running the ste_writes test ROM, which makes the register writes a
// test hands it and keeps the DMA sound's control byte and frame address
// counter where the test can read them. The sound output holds the DMA
// sound alone: the sound chip, the drive noises and the low-pass filter are
// off.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/settings.h"
#include "host/headless/headless.h"
#include "m68k/ste_writes.h"
#include "sound/dmasound.h"
#include "tests/machine/rom_run.h"
#include "tests/ste/ste_fixture.h"

// Where the ROM finds its commands and leaves what it sees.
inline constexpr std::uint32_t k_command = 0x600;
inline constexpr std::uint32_t k_log_left = 0x604;
inline constexpr std::uint32_t k_log_at = 0x608;
inline constexpr std::uint32_t k_status = 0x610; // control, counter high, middle, low
inline constexpr std::uint32_t k_flood = 0x618;
inline constexpr std::uint32_t k_writes = 0x700;

struct RegisterWrite {
    std::uint32_t address;
    std::uint16_t size; // 1 or 2 bytes
    std::uint16_t value;
};

using Writes = std::vector<RegisterWrite>;

// The frame's start and end, byte by byte from the high one.
inline Writes frame_writes(std::uint32_t start, std::uint32_t end)
{
    Writes w;
    for (int i = 0; i < 3; ++i) {
        w.push_back({0xFF8903u + 2u * i, 1, static_cast<std::uint16_t>((start >> (16 - 8 * i)) & 0xFF)});
        w.push_back({0xFF890Fu + 2u * i, 1, static_cast<std::uint16_t>((end >> (16 - 8 * i)) & 0xFF)});
    }
    return w;
}

// A Microwire command with the mask that lets all eleven bits through.
inline Writes microwire_writes(std::uint16_t data) { return {{0xFF8924, 2, 0x07FF}, {0xFF8922, 2, data}}; }

inline Writes operator+(Writes a, const Writes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A new machine starts as the program does: no DMA-sound frame begun yet.
struct AtProgramStart {
    AtProgramStart() { g_dmasound = DmaSound{}; }
};

class SteMachine : AtProgramStart {
public:
    SteMachine() : run_(std::span(k_m68k_ste_writes, k_m68k_ste_writes_size), RomRun::Options{1})
    {
        YMSound = 0;
        DiskSound = 0;
        bLowPass = 0;
        bDacSound = 1;
    }
    ~SteMachine()
    {
        YMSound = saved_[0];
        DiskSound = saved_[1];
        bLowPass = saved_[2];
        bDacSound = saved_[3];
    }

    // The ROM makes the writes at the next chance it gets.
    void send(const Writes& writes)
    {
        std::uint32_t at = k_writes;
        for (const RegisterWrite& w : writes) {
            poke_long(at, 0xFF000000u | w.address);
            poke_word(at + 4, w.size);
            poke_word(at + 6, w.value);
            at += 8;
        }
        poke_long(at, 0);
        poke_long(k_command, 1);
    }

    // From the next frame's start, the ROM writes `repeated` to the mode and
    // Microwire data registers as fast as it can for nine tenths of the
    // frame, then `last` once.
    void flood(std::uint32_t repeated, std::uint32_t last)
    {
        poke_long(k_flood, repeated);
        poke_long(k_flood + 4, last);
        poke_long(k_command, 2);
    }

    // The next n readings of the counter's middle and low bytes go to
    // `address` onwards, one word each.
    void log_counter(std::uint32_t address, std::uint32_t n)
    {
        poke_long(k_log_at, address);
        poke_long(k_log_left, n);
    }

    bool command_done() const { return RomRun::long_at(k_command) == 0; }

    // What the 68000 last read: the control byte and the 22-bit counter.
    std::uint8_t control() const { return RomRun::byte(k_status); }
    std::uint32_t counter() const { return RomRun::long_at(k_status) & 0xFFFFFF; }

    // The sound output of the next n frames.
    std::vector<std::int16_t> play(std::int32_t n)
    {
        const std::size_t from = g_headless_sound.size();
        run_.frames(n);
        return std::vector<std::int16_t>(g_headless_sound.begin() + static_cast<std::ptrdiff_t>(from),
                                         g_headless_sound.end());
    }

    void frames(std::int32_t n) { run_.frames(n); }

private:
    std::int32_t saved_[4] = {YMSound, DiskSound, bLowPass, bDacSound};
    RomRun run_;
};
