// Each snapshot chunk's field list against the state it saves: a list names
// every member of its chip's struct once (a member not in the file as a
// skip), so a member added to a chip and left out of its chunk fails here
// rather than going missing from every snapshot unnoticed.
#include <gtest/gtest.h>

#include "machine/acia.h"
#include "machine/blitter.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "machine/shifter.h"
#include "media/snapshot_fields.h"

namespace {

struct ChunkFields {
    const char* chunk;
    int listed;
    int members;
};

TEST(ChunkFields, EachChunkListsEveryMemberOfItsChip)
{
    const ChunkFields chunks[] = {
        {"MFP!", snapshot_listed_count<Mfp>(mfp_fields<FieldCounter>), snapshot_member_count<Mfp>()},
        {"MFP! timer",
         snapshot_listed_count<MfpTimer>([](FieldCounter& io, MfpTimer& t) { mfp_timer_fields(io, t, true); }),
         snapshot_member_count<MfpTimer>()},
        {"IT! ", snapshot_listed_count<Sched, Acia>(sched_fields<FieldCounter>),
         snapshot_member_count<Sched>() + snapshot_member_count<Acia>()},
        {"BLT!", snapshot_listed_count<Blitter>(blitter_fields<FieldCounter>), snapshot_member_count<Blitter>()},
        {"SHFT", snapshot_listed_count<Shifter>(shifter_fields<FieldCounter>), snapshot_member_count<Shifter>()},
    };
    for (const ChunkFields& c : chunks) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(c.listed, c.members);
    }
}

} // namespace
