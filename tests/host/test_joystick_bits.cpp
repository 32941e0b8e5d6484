// A host joystick's position becomes the direction and fire bits of the
// keyboard processor's joystick reports.
#include <gtest/gtest.h>

#include "host/input.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

struct StickCase {
    const char* behaviour;
    std::int32_t x, y;
    std::uint8_t button;
    std::uint8_t bits;
};

// The expected values fix the bits: 0x01 is up, 0x02 down, 0x04 left, 0x08 right and 0x80 fire.
// Negative x is left and negative y is up, so 501, -501 gives 0x08 + 0x01 = 0x09. A direction
// counts from 501 on; exactly 500 does not.
const StickCase stick_cases[] = {
    {"a stick at rest gives nothing", 0, 0, 0x00, 0x00},
    {"fully left and up gives left and up", -1000, -1000, 0x00, 0x05},
    {"fully right and down gives right and down", 1000, 1000, 0x00, 0x0A},
    {"half-way is not yet pushed", 500, -500, 0x00, 0x00},
    {"just past half-way is", 501, -501, 0x00, 0x09},
    {"the first button fires", 0, 0, 0x80, 0x80},
    {"a button byte without bit 7 does not fire", 0, 0, 0x7F, 0x00},
};

class Stick : public ::testing::TestWithParam<StickCase> {};

TEST_P(Stick, GivesTheJoystickReportsBits)
{
    const StickCase& c = GetParam();
    EXPECT_EQ(input_joystick_bits_from(c.x, c.y, c.button), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Joystick, Stick, ::testing::ValuesIn(stick_cases), BehaviourName{});

} // namespace
