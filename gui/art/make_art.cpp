// Draws korvo.exe's own pictures at build time: the logo and the top bar's
// buttons, each unlit and lit, as 24-bit BMP files, the program's icon, and
// the pages' pictures and icons.
//   make_art FOLDER
// A program of the build machine, not of korvo.exe: the resource compiler
// takes what it writes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One pixel, eight bits a channel, with no alpha; ico() adds the opaque byte itself.
struct Colour {
    std::uint8_t r, g, b;
};

constexpr Colour black = {0, 0, 0};

// Pixels lie row by row from the top, so (x, y) is at y * width + x, and a new picture is black
// throughout. The writers bmp() and ico() turn the rows over, so drawing code can count y
// downwards.
struct Picture {
    int width, height;
    std::vector<Colour> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, black) {}
    void set(int x, int y, Colour c)
    {
        // Dots outside the picture are dropped, so shapes may run over an edge without each
        // drawing function clipping for itself.
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
    // Unlike set, this does not check its arguments; x and y must lie inside the picture, as they
    // do in the loops of bmp() and ico().
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A proportional capital font, 7 rows high: each glyph as its rows.
struct Glyph {
    char letter;
    // '#' is a dot. The seven strings of a glyph must be equally long, because glyph_width
    // measures the first and draw_text indexes the others with that width.
    const char* rows[7];
};

// Capitals and the space, no more: a label with another letter needs its glyph added here first,
// or glyph() ends the program.
const Glyph font[] = {
    {'A', {".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"}},
    {'B', {"###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."}},
    {'D', {"###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."}},
    {'E', {"####", "#...", "#...", "###.", "#...", "#...", "####"}},
    {'G', {".###", "#...", "#...", "#.##", "#..#", "#..#", ".###"}},
    {'H', {"#..#", "#..#", "#..#", "####", "#..#", "#..#", "#..#"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'K', {"#..#", "#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'P', {"###.", "#..#", "#..#", "###.", "#...", "#...", "#..."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"###.", "#..#", "#..#", "###.", "#.#.", "#..#", "#..#"}},
    {'S', {".###", "#...", "#...", ".##.", "...#", "...#", "###."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {' ', {"..", "..", "..", "..", "..", "..", ".."}},
};

// Returns a reference into the font table, so it stays valid for the whole run. An unknown letter
// ends the program with status 1 instead of leaving a hole in a label.
const Glyph& glyph(char letter)
{
    for (const Glyph& g : font)
        if (g.letter == letter)
            return g;
    std::fprintf(stderr, "make_art: no glyph for '%c'\n", letter);
    std::exit(1);
}

int glyph_width(char letter) { return static_cast<int>(std::string_view(glyph(letter).rows[0]).size()); }

// Width in pixels of a text drawn at a scale, one pixel between letters.
int text_width(std::string_view text, int scale, int gap)
{
    // Each letter adds its width and a gap, and the gap after the last one is taken off again.
    // "RUN" at scale 2 and gap 1 is (4 + 4 + 5) * 2 + 3 - 1 = 28.
    int width = 0;
    for (char c : text)
        width += glyph_width(c) * scale + gap;
    // Without the check an empty text would come out as minus one gap.
    return text.empty() ? 0 : width - gap;
}

// Draws a text; the colour of each dot comes from its row (0-6).
template <class RowColour>
void draw_text(Picture& p, std::string_view text, int x, int y, int scale, int gap, RowColour colour)
{
    // x is the left edge of the next letter; it moves on by the same width and gap that text_width
    // adds up, so a text centred by text_width lands where it was measured.
    for (char c : text) {
        const Glyph& g = glyph(c);
        const int w = glyph_width(c);
        // Each '#' becomes a square of scale by scale pixels. The colour function receives the
        // pixel row within the text, 0 to 7 * scale - 1 (0 to 13 at scale 2), so a gradient also
        // changes inside one dot.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < w; ++col)
                if (g.rows[row][col] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            p.set(x + col * scale + dx, y + row * scale + dy, colour(row * scale + dy));
        x += w * scale + gap;
    }
}

// The colour num/den of the way from a to b. The sums are done in int, so a channel may fall as
// well as rise: 255 to 190 at 7/14 is 255 + (-65 * 7) / 14 = 255 - 32 = 223. den must not be 0,
// and num from 0 to den keeps the result between the two colours.
Colour mix(Colour a, Colour b, int num, int den)
{
    const auto m = [&](int u, int v) { return static_cast<std::uint8_t>(u + (v - u) * num / den); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A frame with its corners cut, and the inside filled.
void draw_frame(Picture& p, Colour edge, Colour fill)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool corner = (x == 0 || x == p.width - 1) && (y == 0 || y == p.height - 1);
            // A skipped corner keeps the pixel it had, which is black in a fresh picture, and that
            // makes the frame look rounded.
            if (corner)
                continue;
            const bool border = x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1;
            p.set(x, y, border ? edge : fill);
        }
}

// The unlit and lit pictures differ in their colours alone; size and text position are the same,
// so swapping one for the other does not move the label.
Picture button(std::string_view label, int width, int height, bool lit)
{
    Picture p(width, height);
    const Colour edge = lit ? Colour{200, 200, 255} : Colour{70, 70, 130};
    const Colour fill = lit ? Colour{30, 30, 90} : black;
    const Colour top = lit ? Colour{255, 255, 255} : Colour{140, 140, 200};
    const Colour bottom = lit ? Colour{190, 210, 255} : Colour{90, 90, 160};
    draw_frame(p, edge, fill);
    const int scale = 2;
    const int w = text_width(label, scale, 1);
    // At least two pixels must stay free on either side of the label. "SNAPSHOTS" is the tightest:
    // 38 * 2 + 8 = 84 pixels, against 92 - 4 = 88.
    if (w > width - 4) {
        std::fprintf(stderr, "make_art: \"%.*s\" does not fit its button\n", int(label.size()), label.data());
        std::exit(1);
    }
    draw_text(p, label, (width - w) / 2, (height - 7 * scale) / 2, scale, 1,
              [&](int row) { return mix(top, bottom, row, 7 * scale); });
    return p;
}

// The name in warm colours over a stripe of the spectrum.
Picture logo()
{
    Picture p(120, 64);
    const int scale = 4;
    const char* name = "KORVO";
    // (4 + 4 + 4 + 5 + 4) * 4 + 4 * 3 = 96 pixels, so the name starts at x = (120 - 96) / 2 = 12
    // and covers rows 8 to 35, clear of the stripes.
    const int w = text_width(name, scale, 3);
    const Colour top = {255, 230, 80};
    const Colour bottom = {230, 60, 30};
    draw_text(p, name, (p.width - w) / 2, 8, scale, 3, [&](int row) { return mix(top, bottom, row, 7 * scale); });
    const Colour stripes[] = {{230, 40, 40}, {240, 140, 30}, {240, 220, 40}, {60, 190, 70}, {50, 120, 230}};
    // Each stripe is two rows high with one black row after it: the first covers rows 44 and 45,
    // the last rows 56 and 57.
    for (int i = 0; i < 5; ++i)
        for (int y = 44 + 3 * i; y < 46 + 3 * i; ++y)
            for (int x = 10; x < p.width - 10; ++x)
                p.set(x, y, stripes[i]);
    return p;
}

// Low byte first, the order BMP and ICO files use, whatever the byte order of the build machine.
void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The 40-byte BITMAPINFOHEADER that both formats share. The height is passed apart from the
// picture because ico() has to give twice the real one.
void info_header(std::string& out, const Picture& p, int height, int bits, unsigned image_bytes)
{
    put32(out, 40);
    put32(out, static_cast<unsigned>(p.width));
    put32(out, static_cast<unsigned>(height));
    // The number of colour planes, which the format fixes at 1.
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0); // BI_RGB
    put32(out, image_bytes);
    // Horizontal and vertical resolution in pixels per metre; 2835 * 0.0254 is about 72 to the
    // inch.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
}

// Bottom-up rows of blue, green, red, padded to four bytes.
std::string bmp(const Picture& p)
{
    // Rounds a row up to a multiple of four, as the format demands. A button 50 wide has 150 bytes
    // a row, and (150 + 3) / 4 * 4 = 152, so two bytes of padding follow.
    const int row_bytes = (p.width * 3 + 3) / 4 * 4;
    const unsigned image_bytes = static_cast<unsigned>(row_bytes * p.height);
    std::string out = "BM";
    // The whole file's size: 14 bytes of file header, 40 of info header, then the pixels.
    put32(out, 14 + 40 + image_bytes);
    put32(out, 0);
    // Where the pixels begin, counted from the start of the file; with no palette they follow the
    // headers directly.
    put32(out, 14 + 40);
    info_header(out, p, p.height, 24, image_bytes);
    // A positive height in the header means the bottom row is stored first.
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const Colour c = p.at(x, y);
            out += static_cast<char>(c.b);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.r);
        }
        out.append(static_cast<std::size_t>(row_bytes - p.width * 3), '\0');
    }
    return out;
}

// One 32 x 32 image of 32 bits, opaque, with its empty mask.
std::string ico(const Picture& p)
{
    const unsigned pixels = static_cast<unsigned>(p.width * p.height * 4);
    // The mask has one bit a pixel and its rows are padded to four bytes. Four bytes a row is
    // therefore right for widths up to 32, which covers the 16 and 32 used here; a wider icon
    // needs another formula.
    const unsigned mask = static_cast<unsigned>(p.height * 4);
    // For a 32 x 32 picture 40 + 4096 + 128 = 4264 bytes, for a 16 x 16 one 40 + 1024 + 64 = 1128.
    const unsigned image = 40 + pixels + mask;
    std::string out;
    put16(out, 0);
    put16(out, 1); // an icon
    put16(out, 1); // one image
    out += static_cast<char>(p.width);
    out += static_cast<char>(p.height);
    out += '\0'; // no palette
    out += '\0';
    put16(out, 1);
    put16(out, 32);
    put32(out, image);
    // The image starts after the 6-byte directory header and its single 16-byte entry.
    put32(out, 6 + 16);
    // An icon's header counts the colour rows and the mask rows together, so a 32-pixel icon
    // states 64.
    info_header(out, p, p.height * 2, 32, pixels + mask);
    // Bottom row first again, but without padding, since four bytes a pixel already end each row
    // on a multiple of four.
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const Colour c = p.at(x, y);
            out += static_cast<char>(c.b);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.r);
            out += static_cast<char>(0xFF);
        }
    // Zero bits in the mask mean that the picture's own pixel is shown.
    out.append(mask, '\0');
    return out;
}

Picture icon()
{
    Picture p(32, 32);
    draw_frame(p, {240, 140, 30}, {20, 20, 60});
    // The K is 4 * 4 = 16 wide and 7 * 4 = 28 high, so (8, 2) centres it inside the frame; the 28
    // given to mix is that height.
    draw_text(p, "K", 8, 2, 4, 0, [](int row) { return mix({255, 230, 80}, {230, 60, 30}, row, 28); });
    return p;
}

// The folder must exist already, as fopen does not create it. An existing file of that name is
// replaced.
bool write(const std::string& folder, const char* name, const std::string& bytes)
{
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
        if (file)
            std::fclose(file);
        return false;
    }
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

// The pages' pictures: shapes over black.
void fill(Picture& p, int x0, int y0, int w, int h, Colour c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            p.set(x, y, c);
}

// The centre pixel is counted besides the radius on either side, so a disc is 2 * r + 1 across; r
// = 1 gives a plus sign of five pixels.
void disc(Picture& p, int cx, int cy, int r, Colour c)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                p.set(x, y, c);
}

// A 3.5-inch disk: its case, the metal shutter at the top, the label below.
void floppy_disk(Picture& p, int x, int y, int size)
{
    // The parts are laid over one another, so their order matters: the shutter covers the case,
    // and its opening is painted in the case's colour. Sizes are fractions of the whole, rounded
    // down: at size 26 the shutter is 13 by 10 and the opening 2 by 6.
    fill(p, x, y, size, size, {40, 70, 170});
    fill(p, x + size / 4, y, size / 2, size * 2 / 5, {190, 190, 200});
    fill(p, x + size / 2, y + size / 12, size / 10, size / 4, {40, 70, 170});
    fill(p, x + size / 8, y + size / 2, size * 3 / 4, size * 2 / 5, {235, 235, 225});
}

// Drive A seen from the front, with a disk half in its slot or without.
Picture drive(bool full)
{
    Picture p(200, 210);
    if (full) {
        // The disk covers rows 10 to 109 and the drive's front starts at row 110, so the two meet
        // without a gap.
        floppy_disk(p, 50, 10, 100);
        draw_text(p, "DRIVE A", 70, 73, 2, 1, [](int) { return Colour{40, 40, 60}; });
    }
    fill(p, 10, 110, 180, 70, {120, 120, 130});
    fill(p, 14, 114, 172, 62, {90, 90, 100});
    fill(p, 40, 125, 120, 8, black);
    // A strip in the disk's own colour across the upper half of the slot makes the disk seem to go
    // in.
    if (full)
        fill(p, 50, 125, 100, 4, {40, 70, 170});
    fill(p, 150, 150, 24, 12, {60, 60, 70});
    disc(p, 30, 157, 4, full ? Colour{60, 230, 60} : Colour{30, 70, 30});
    return p;
}

// A cassette: its shell, the window over the tape and the two reels.
Picture recorder()
{
    Picture p(128, 106);
    fill(p, 4, 14, 120, 78, {70, 70, 80});
    fill(p, 14, 22, 100, 24, {235, 235, 225});
    fill(p, 30, 52, 68, 26, {20, 20, 25});
    for (int cx : {44, 84}) {
        // The small disc in the window's colour turns the large one into a ring.
        disc(p, cx, 65, 10, {200, 200, 210});
        disc(p, cx, 65, 4, {20, 20, 25});
    }
    fill(p, 34, 84, 60, 8, {50, 50, 60});
    return p;
}

// size is both width and height. draw receives a black picture of that size and fills in its
// shapes; the lambdas capture nothing, which lets them convert to plain function pointers.
struct IconPicture {
    const char* file;
    int size;
    void (*draw)(Picture& p);
};

const IconPicture icon_pictures[] = {
    {"tree_folder.ico", 16,
     [](Picture& p) {
         fill(p, 1, 3, 6, 2, {230, 190, 60});
         fill(p, 1, 5, 14, 9, {240, 200, 70});
     }},
    {"tree_drive.ico", 16,
     [](Picture& p) {
         fill(p, 1, 5, 14, 7, {150, 150, 160});
         disc(p, 12, 9, 1, {60, 230, 60});
     }},
    {"tree_archive.ico", 16,
     [](Picture& p) {
         fill(p, 2, 2, 12, 12, {200, 120, 60});
         for (int y = 3; y < 13; y += 2)
             fill(p, 7, y, 2, 1, {240, 220, 120});
     }},
    {"folders.ico", 32,
     [](Picture& p) {
         fill(p, 3, 6, 12, 4, {230, 190, 60});
         fill(p, 3, 10, 26, 17, {240, 200, 70});
     }},
    {"floppy.ico", 32, [](Picture& p) { floppy_disk(p, 3, 3, 26); }},
    {"graphics.ico", 32,
     [](Picture& p) {
         fill(p, 3, 4, 26, 19, {150, 150, 160});
         fill(p, 5, 6, 22, 15, {40, 90, 200});
         fill(p, 12, 24, 8, 4, {120, 120, 130});
     }},
    {"sound.ico", 32,
     [](Picture& p) {
         fill(p, 4, 11, 7, 10, {200, 200, 210});
         // The cone grows by one pixel above and below with each column: 10 high at x = 11, 26
         // high at x = 19.
         for (int x = 11; x < 20; ++x)
             fill(p, x, 11 - (x - 11), 1, 10 + 2 * (x - 11), {200, 200, 210});
         for (int r : {6, 9})
             fill(p, 20 + r, 16 - r, 1, 2 * r, {120, 200, 255});
     }},
    {"roms.ico", 32,
     [](Picture& p) {
         fill(p, 6, 8, 20, 16, {40, 40, 45});
         for (int x = 7; x < 26; x += 4) {
             fill(p, x, 4, 2, 4, {200, 200, 210});
             fill(p, x, 24, 2, 4, {200, 200, 210});
         }
     }},
    {"emulation.ico", 32,
     [](Picture& p) {
         fill(p, 2, 12, 28, 14, {190, 185, 170});
         for (int x = 4; x < 28; x += 3)
             fill(p, x, 15, 2, 2, {90, 90, 90});
         fill(p, 8, 20, 16, 2, {90, 90, 90});
     }},
    {"debug.ico", 32,
     [](Picture& p) {
         // The legs come first, so that the body drawn afterwards hides their middle.
         for (int y : {10, 16, 22}) {
             fill(p, 5, y, 22, 1, {200, 60, 60});
         }
         disc(p, 16, 16, 8, {220, 70, 60});
         disc(p, 16, 7, 4, {220, 70, 60});
     }},
    {"joystick.ico", 32,
     [](Picture& p) {
         fill(p, 6, 22, 20, 7, {60, 60, 70});
         fill(p, 15, 9, 3, 13, {140, 140, 150});
         disc(p, 16, 7, 4, {220, 50, 50});
     }},
};

struct Button {
    const char* file;
    const char* lit_file;
    const char* label;
    int width, height; // the control's size at the usual 6 x 13 dialog base units
};

// A new row needs letters the font has and a width at least 4 more than its label's, or button()
// ends the run.
const Button buttons[] = {
    {"debugger.bmp", "debugger_lit.bmp", "DEBUG", 68, 28},
    {"disk.bmp", "disk_lit.bmp", "DISK BROWSER", 134, 24},
    {"options.bmp", "options_lit.bmp", "OPTIONS", 98, 28},
    {"snapshots.bmp", "snapshots_lit.bmp", "SNAPSHOTS", 92, 24},
    {"run.bmp", "run_lit.bmp", "RUN", 50, 24},
    {"quit.bmp", "quit_lit.bmp", "QUIT", 51, 28},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // After the first failed write, ok stays false and && skips the later writes, so files written
    // before it remain in the folder and the program returns 1.
    bool ok = write(folder, "logo.bmp", bmp(logo())) && write(folder, "korvo.ico", ico(icon()));
    for (const Button& b : buttons)
        ok = ok && write(folder, b.file, bmp(button(b.label, b.width, b.height, false))) &&
             write(folder, b.lit_file, bmp(button(b.label, b.width, b.height, true)));
    ok = ok && write(folder, "drive_full.bmp", bmp(drive(true))) &&
         write(folder, "drive_empty.bmp", bmp(drive(false))) && write(folder, "recorder.bmp", bmp(recorder()));
    for (const IconPicture& i : icon_pictures) {
        Picture p(i.size, i.size);
        i.draw(p);
        ok = ok && write(folder, i.file, ico(p));
    }
    return ok ? 0 : 1;
}
