// The keyboard processor as a running machine's has it after power-on: the
// headless host's input set up and nothing held, the machine running, an
// empty queue; and the ways the tests talk to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shell.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "host/input.h"
#include "host/key_map.h"
#include "machine/acia.h"
#include "machine/ikbd.h"
#include "tests/keyboard/behaviour_name.h"

class IkbdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bArrowForJoystick = 1;
        bUseJoystick = 0;
        headless_reset();
        ASSERT_TRUE(input_init());
        input_acquire();
        saved_ikbd = g_ikbd;
        g_ikbd = Ikbd{};
        const std::uint8_t clock[ikbd_clock_fields] = {0x26, 0x03, 0x27, 0x14, 0x05, 0x09};
        std::copy(std::begin(clock), std::end(clock), g_ikbd.clock); // 14:05:09 on 2026-03-27
        g_joystick_bits = 0;
        g_run_state = run_running;
        shell_connect_machine();
        shell_hand_over_settings();
    }

    void TearDown() override
    {
        g_run_state = run_none;
        bArrowForJoystick = 1;
        bUseJoystick = 0;
        input_fill_key_map();
        headless_reset();
        g_ikbd = saved_ikbd;
    }

    Ikbd saved_ikbd;

    // Bytes the 68000 writes to $FFFC02.
    static void send(const std::vector<std::uint8_t>& bytes)
    {
        for (const std::uint8_t b : bytes)
            acia_write_keyboard_data(0xFFFC02, b, nullptr, 0);
    }

    // Everything waiting in the queue, in order.
    static std::vector<std::uint8_t> drain()
    {
        std::vector<std::uint8_t> bytes;
        while (ikbd_has_byte())
            bytes.push_back(ikbd_pop_byte());
        return bytes;
    }
};

// A table of cases as a parameterised test: each case on a fresh fixture,
// named by the behaviour it shows.
template <typename Case>
class IkbdCases : public IkbdTest, public ::testing::WithParamInterface<Case> {};
