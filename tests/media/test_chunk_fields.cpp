// Every snapshot chunk's field list names each member of its chip's state
// once, skipped ones included: a member added to a chip and left out of
// its list is caught here, where a round trip would not see it.
#include <gtest/gtest.h>

#include "floppy/fdc.h"
#include "machine/acia.h"
#include "machine/blitter.h"
#include "machine/ikbd.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "machine/shifter.h"
#include "media/snapshot_fields.h"
#include "sound/dmasound.h"
#include "sound/ym2149.h"

namespace {

struct ChunkFields {
    const char* chunk; // the chunk's tag, and the part of it the list covers
    int listed;
    int members;
};

// The floppy controller's chunk also carries the sound chip's port A,
// which is no member of the controller.
void fdc_list(FieldCounter& io, Fdc& f)
{
    std::uint8_t port_a = 0;
    fdc_fields(io, f, port_a);
}

TEST(ChunkFields, EachListNamesEveryMemberOfItsChip)
{
    const ChunkFields cases[] = {
        {"MFP!", snapshot_listed_count<Mfp>(mfp_fields<FieldCounter>), snapshot_member_count<Mfp>()},
        {"MFP! timer",
         snapshot_listed_count<MfpTimer>([](FieldCounter& io, MfpTimer& t) { mfp_timer_fields(io, t, true); }),
         snapshot_member_count<MfpTimer>()},
        {"IT! ", snapshot_listed_count<Sched, Acia>(sched_fields<FieldCounter>),
         snapshot_member_count<Sched>() + snapshot_member_count<Acia>()},
        {"KEYB", snapshot_listed_count<Ikbd>(ikbd_fields<FieldCounter>), snapshot_member_count<Ikbd>()},
        {"KEYB modes", snapshot_listed_count<IkbdModes>(ikbd_mode_fields<FieldCounter>),
         snapshot_member_count<IkbdModes>()},
        {"SHFT", snapshot_listed_count<Shifter>(shifter_fields<FieldCounter>), snapshot_member_count<Shifter>()},
        {"SND!", snapshot_listed_count<Ym2149>(ym_fields<FieldCounter>), snapshot_member_count<Ym2149>()},
        {"FDC!", snapshot_listed_count<Fdc>(fdc_list), snapshot_member_count<Fdc>()},
        {"BLT!", snapshot_listed_count<Blitter>(blitter_fields<FieldCounter>), snapshot_member_count<Blitter>()},
        {"DAC!", snapshot_listed_count<DmaSound>(dmasound_fields<FieldCounter>), snapshot_member_count<DmaSound>()},
    };
    for (const ChunkFields& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(c.listed, c.members);
    }
}

} // namespace
