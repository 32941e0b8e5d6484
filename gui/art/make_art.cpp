// Draws korvo.exe's own pictures at build time: the logo and the top bar's
// buttons, each unlit and lit, as 24-bit BMP files, and the program's icon.
//   make_art FOLDER
// A program of the build machine, not of korvo.exe: the resource compiler
// takes what it writes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

constexpr Colour black = {0, 0, 0};

struct Picture {
    int width, height;
    std::vector<Colour> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, black) {}
    void set(int x, int y, Colour c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A proportional capital font, 7 rows high: each glyph as its rows.
struct Glyph {
    char letter;
    const char* rows[7];
};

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
    int width = 0;
    for (char c : text)
        width += glyph_width(c) * scale + gap;
    return text.empty() ? 0 : width - gap;
}

// Draws a text; the colour of each dot comes from its row (0-6).
template <class RowColour>
void draw_text(Picture& p, std::string_view text, int x, int y, int scale, int gap, RowColour colour)
{
    for (char c : text) {
        const Glyph& g = glyph(c);
        const int w = glyph_width(c);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < w; ++col)
                if (g.rows[row][col] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            p.set(x + col * scale + dx, y + row * scale + dy, colour(row * scale + dy));
        x += w * scale + gap;
    }
}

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
            if (corner)
                continue;
            const bool border = x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1;
            p.set(x, y, border ? edge : fill);
        }
}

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
    const int w = text_width(name, scale, 3);
    const Colour top = {255, 230, 80};
    const Colour bottom = {230, 60, 30};
    draw_text(p, name, (p.width - w) / 2, 8, scale, 3, [&](int row) { return mix(top, bottom, row, 7 * scale); });
    const Colour stripes[] = {{230, 40, 40}, {240, 140, 30}, {240, 220, 40}, {60, 190, 70}, {50, 120, 230}};
    for (int i = 0; i < 5; ++i)
        for (int y = 44 + 3 * i; y < 46 + 3 * i; ++y)
            for (int x = 10; x < p.width - 10; ++x)
                p.set(x, y, stripes[i]);
    return p;
}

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

void info_header(std::string& out, const Picture& p, int height, int bits, unsigned image_bytes)
{
    put32(out, 40);
    put32(out, static_cast<unsigned>(p.width));
    put32(out, static_cast<unsigned>(height));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0); // BI_RGB
    put32(out, image_bytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
}

// Bottom-up rows of blue, green, red, padded to four bytes.
std::string bmp(const Picture& p)
{
    const int row_bytes = (p.width * 3 + 3) / 4 * 4;
    const unsigned image_bytes = static_cast<unsigned>(row_bytes * p.height);
    std::string out = "BM";
    put32(out, 14 + 40 + image_bytes);
    put32(out, 0);
    put32(out, 14 + 40);
    info_header(out, p, p.height, 24, image_bytes);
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
    const unsigned mask = static_cast<unsigned>(p.height * 4);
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
    put32(out, 6 + 16);
    info_header(out, p, p.height * 2, 32, pixels + mask);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const Colour c = p.at(x, y);
            out += static_cast<char>(c.b);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.r);
            out += static_cast<char>(0xFF);
        }
    out.append(mask, '\0');
    return out;
}

Picture icon()
{
    Picture p(32, 32);
    draw_frame(p, {240, 140, 30}, {20, 20, 60});
    draw_text(p, "K", 8, 2, 4, 0, [](int row) { return mix({255, 230, 80}, {230, 60, 30}, row, 28); });
    return p;
}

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
    return std::fclose(file) == 0;
}

struct Button {
    const char* file;
    const char* lit_file;
    const char* label;
    int width, height; // the control's size at the usual 6 x 13 dialog base units
};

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
    bool ok = write(folder, "logo.bmp", bmp(logo())) && write(folder, "korvo.ico", ico(icon()));
    for (const Button& b : buttons)
        ok = ok && write(folder, b.file, bmp(button(b.label, b.width, b.height, false))) &&
             write(folder, b.lit_file, bmp(button(b.label, b.width, b.height, true)));
    return ok ? 0 : 1;
}
