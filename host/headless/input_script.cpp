/*
 * Turns a text script into input events and plays them into the headless host frame by frame.
 * Loading parses the whole text into g_script, ordered by frame, and sets the position back to the
 * start. headless_apply_input then moves that position forward only, so it should be called with
 * rising frame numbers, and a second run needs a new load. What it applies goes through the
 * headless_set and headless_move functions and is seen at the machine's next poll.
 */
#include "host/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "host/headless/headless.h"
#include "host/key_map.h"

namespace {

std::vector<InputEvent> g_script;
// Index of the first event not yet applied; everything before it is done.
std::size_t g_script_next = 0;

// The words are views into the caller's text and are valid only as long as that text is. A
// carriage return counts as a blank, so files with Windows line ends parse alike.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        // Blanks at the end of a line leave nothing here. No empty word is ever stored, which lets
        // the parser look at a word's first character unchecked.
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

bool number(std::string_view word, std::int32_t* value)
{
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, *value);
    // The whole word must be used up: "12x" stops at the x and fails. So do "+5", as from_chars
    // takes no plus sign, and a value beyond 32 bits.
    return ec == std::errc{} && p == end;
}

// One event line's words; false with the reason when they are no event.
bool parse_event(const std::vector<std::string_view>& w, InputEvent* e, std::string* why)
{
    // Reads the first word unchecked, so the caller must skip lines without words.
    if (!number(w[0], &e->frame) || e->frame < 0) {
        *why = "the frame must be a number from 0 up";
        return false;
    }
    if (w.size() < 2) {
        *why = "an event must follow the frame";
        return false;
    }
    const std::string_view what = w[1];
    if (what == "key") {
        e->kind = InputEvent::Kind::key;
        if (w.size() != 4 || (w[2] != "down" && w[2] != "up")) {
            *why = "expected: FRAME key down|up NAME";
            return false;
        }
        // For a key, a is its code and b is 1 for down; a negative code means the name is unknown.
        e->a = input_key_code(w[3]);
        e->b = w[2] == "down";
        if (e->a < 0) {
            *why = "no key is named " + std::string(w[3]);
            return false;
        }
        return true;
    }
    if (what == "mouse") {
        e->kind = InputEvent::Kind::mouse;
        if (w.size() != 4 || !number(w[2], &e->a) || !number(w[3], &e->b)) {
            *why = "expected: FRAME mouse DX DY";
            return false;
        }
        return true;
    }
    if (what == "button") {
        e->kind = InputEvent::Kind::button;
        if (w.size() != 4 || (w[2] != "left" && w[2] != "right") || (w[3] != "down" && w[3] != "up")) {
            *why = "expected: FRAME button left|right down|up";
            return false;
        }
        // For a button, a is 1 for the right one and 0 for the left, and b is 1 for down.
        e->a = w[2] == "right";
        e->b = w[3] == "down";
        return true;
    }
    // The event gives the joystick's whole state, not a change: "up fire" makes 0x81, and a later
    // "right" makes 0x08, which lets go of both. "none" must stand alone, since among directions
    // it is looked up as one and refused.
    if (what == "joystick") {
        e->kind = InputEvent::Kind::joystick;
        e->a = 0;
        e->b = 0;
        if (w.size() == 3 && w[2] == "none")
            return true;
        struct Direction {
            std::string_view name;
            std::int32_t bit;
        };
        constexpr Direction directions[] = {{"up", 0x01}, {"down", 0x02}, {"left", 0x04}, {"right", 0x08}, {"fire", 0x80}};
        for (std::size_t i = 2; i < w.size(); ++i) {
            const auto d = std::find_if(std::begin(directions), std::end(directions),
                                        [&](const Direction& x) { return x.name == w[i]; });
            if (d == std::end(directions)) {
                *why = "expected: FRAME joystick [up] [down] [left] [right] [fire], or FRAME joystick none";
                return false;
            }
            e->a |= d->bit;
        }
        // Reached with 0 only when no word followed "joystick", as each direction sets a bit.
        if (e->a == 0) {
            *why = "a joystick event names its directions, or none";
            return false;
        }
        return true;
    }
    *why = "no event is called " + std::string(what);
    return false;
}

} // namespace

bool headless_parse_input_script(std::string_view text, std::vector<InputEvent>* events, std::string* error)
{
    events->clear();
    std::size_t start = 0;
    // The count goes up for blank and comment lines too, so an error names the line as an editor
    // shows it. After a final newline, start equals the size and one empty line is read; the next
    // start lies beyond the text and ends the loop.
    for (int line_number = 1; start <= text.size(); ++line_number) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::vector<std::string_view> words = words_of(text.substr(start, end - start));
        start = end + 1;
        if (words.empty() || words[0][0] == '#')
            continue;
        InputEvent e{};
        std::string why;
        if (!parse_event(words, &e, &why)) {
            *error = "input script line " + std::to_string(line_number) + ": " + why;
            // A script is taken whole or not at all: one bad line drops the events before it.
            events->clear();
            return false;
        }
        events->push_back(e);
    }
    // The sort must be stable, so that events of the same frame keep the script's order, such as a
    // key's down before its up.
    std::stable_sort(events->begin(), events->end(),
                     [](const InputEvent& x, const InputEvent& y) { return x.frame < y.frame; });
    return true;
}

bool headless_load_input_script(const char* path, std::string* error)
{
    // The old script goes before the file is opened, so a failed load leaves no events to play.
    g_script.clear();
    g_script_next = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = std::string("cannot read the input script ") + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return headless_parse_input_script(text.str(), &g_script, error);
}

// Looks at the whole script, events already applied included; false when none is loaded.
bool headless_input_script_uses_joystick()
{
    return std::any_of(g_script.begin(), g_script.end(),
                       [](const InputEvent& e) { return e.kind == InputEvent::Kind::joystick; });
}

void headless_apply_input(std::int32_t frame)
{
    // Events of frames that were passed over are caught up: with events at 0, 3 and 5, a first
    // call for frame 4 applies two and leaves the third. When a key's down and up fall into one
    // call, the next poll sees only the up.
    for (; g_script_next < g_script.size() && g_script[g_script_next].frame <= frame; ++g_script_next) {
        const InputEvent& e = g_script[g_script_next];
        switch (e.kind) {
        case InputEvent::Kind::key: headless_set_key(e.a, e.b != 0); break;
        case InputEvent::Kind::mouse: headless_move_mouse(e.a, e.b); break;
        case InputEvent::Kind::button: headless_set_button(e.a != 0, e.b != 0); break;
        case InputEvent::Kind::joystick: headless_set_joystick(static_cast<std::uint8_t>(e.a)); break;
        }
    }
}
