// Writes the disk fuzzer's seeds into the folder given: small images of
// each format made by the tests' own writers, each behind the byte that
// tells the fuzzer to take it as it stands.
#include <cstdio>
#include <string>

#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

using namespace fixture;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_disk_seeds FOLDER\n");
        return 2;
    }
    const Geometry g{2, 2, 9};
    const Bytes st = st_image(g);
    Bytes mfm = {0x00, 0x0E, 0x08, 0x4E, 0x4E, 0x0A, 0x00, 0x10, 0x4E, 0x4E, 0x15, 1, 0x19};
    const Bytes sector = sector_bytes(0, 1, 1);
    mfm.insert(mfm.end(), sector.begin(), sector.end());
    mfm.insert(mfm.end(), {0x1C, 0, 1, 2, 1});
    mfm.insert(mfm.end(), 256, 0x11);
    mfm.insert(mfm.end(), {0x13, 0, 1, 3, 0, 0x1B, 0});
    mfm.insert(mfm.end(), 130, 0x22);
    mfm.push_back(0xFF);
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"st", st},
        {"msa_raw", msa_file(st, g, false)},
        {"msa_packed", msa_file(st, g, true)},
        {"dim", dim_file(st, g)},
        {"fdi", fdi_file(1, 2, {fdi_plain_track(0, 0, 10), {0xE2, mfm}})},
        {"zip", zip_archive({deflated_member("A.ST", st, deflate_fixed(st))})},
    };
    for (const auto& s : seeds) {
        Bytes b = {0x00};
        b.insert(b.end(), s.bytes.begin(), s.bytes.end());
        write_file(std::string(argv[1]) + "/" + s.name, b);
    }
    return 0;
}
