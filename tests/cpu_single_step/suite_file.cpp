/*
 * Turns one gzipped JSON file into SuiteTest records. suite_load_file inflates the whole file into
 * a string and hands it to suite_parse, which runs parse_state on both states of a test and
 * derives vectors_taken from its bus cycles. The helpers report bad data by throwing; suite_parse
 * catches that, puts the test's index in front of the text, and the loader adds the path. A
 * failure therefore reaches the caller as false with a message, and the output vector is left
 * empty rather than half filled.
 */
#include "suite_file.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

namespace {

using Json = nlohmann::json;

// Reads an unsigned number no larger than limit, which is itself allowed. A missing key throws
// from at(); negative numbers, fractions and strings fail the type test.
std::uint32_t field(const Json& state, const char* key, std::uint32_t limit)
{
    const Json& v = state.at(key);
    // The comparison is made in 64 bits before narrowing, so 0x100000000 is refused instead of
    // wrapping to 0.
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > limit)
        throw std::runtime_error(std::string("field \"") + key + "\" is not a number up to " +
                                 std::to_string(limit));
    return v.get<std::uint32_t>();
}

SuiteState parse_state(const Json& s)
{
    SuiteState state{};
    for (int i = 0; i < 8; ++i)
        state.d[i] = field(s, ("d" + std::to_string(i)).c_str(), 0xFFFFFFFFu);
    // Only a0 to a6 are listed: the seventh address register is given as the two stack pointers,
    // usp and ssp.
    for (int i = 0; i < 7; ++i)
        state.a[i] = field(s, ("a" + std::to_string(i)).c_str(), 0xFFFFFFFFu);
    state.usp = field(s, "usp", 0xFFFFFFFFu);
    state.ssp = field(s, "ssp", 0xFFFFFFFFu);
    state.pc = field(s, "pc", 0xFFFFFFFFu);
    state.sr = static_cast<std::uint16_t>(field(s, "sr", 0xFFFF));
    const Json& prefetch = s.at("prefetch");
    if (!prefetch.is_array() || prefetch.size() != 2)
        throw std::runtime_error("\"prefetch\" is not two words");
    for (int i = 0; i < 2; ++i) {
        if (!prefetch[i].is_number_unsigned() || prefetch[i].get<std::uint64_t>() > 0xFFFF)
            throw std::runtime_error("\"prefetch\" is not two words");
        state.prefetch[i] = prefetch[i].get<std::uint16_t>();
    }
    for (const Json& pair : s.at("ram")) {
        // The shape is tested before the elements are read, since indexing into an entry that is
        // no two-element array would be invalid.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_unsigned() ||
            !pair[1].is_number_unsigned() || pair[0].get<std::uint64_t>() > 0xFFFFFF ||
            pair[1].get<std::uint64_t>() > 0xFF)
            throw std::runtime_error("a \"ram\" entry is not [24-bit address, byte]");
        state.ram.emplace_back(pair[0].get<std::uint32_t>(), pair[1].get<std::uint8_t>());
    }
    return state;
}

// The exception entries in a test's bus cycles: a long read at a vector
// (two word reads) followed by a program fetch at the address it held.
std::uint64_t parse_vectors_taken(const Json& transactions)
{
    struct Read { std::uint32_t address; std::uint32_t value; bool program; };
    std::vector<Read> reads;
    for (const Json& t : transactions) {
        if (!t.is_array() || t.empty() || !t[0].is_string())
            throw std::runtime_error("a transaction is malformed");
        const std::string kind = t[0].get<std::string>();
        // Idle cycles carry no address. Dropping them keeps the accesses of one vector fetch
        // adjacent in reads even when idle time lies between them.
        if (kind == "n")
            continue;
        if (t.size() < 6)
            throw std::runtime_error("a transaction is malformed");
        const std::uint32_t fc = t[2].get<std::uint32_t>();
        // On the 68000 function codes 2 and 6 are user and supervisor program space, so the flag
        // marks instruction fetches.
        reads.push_back({t[3].get<std::uint32_t>(), t[5].get<std::uint32_t>(),
                         kind == "r" && (fc == 2 || fc == 6)});
        // The entry keeps its place in the list, so an access of another kind between two reads
        // still breaks the sequence.
        if (kind != "r")
            reads.back().address = 0xFFFFFFFFu; // writes never form a vector fetch
    }
    std::uint64_t taken = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than three accesses.
    for (std::size_t i = 0; i + 2 < reads.size(); ++i) {
        const Read& hi = reads[i];
        const Read& lo = reads[i + 1];
        const Read& fetch = reads[i + 2];
        // Reads of $0000 at $10 and $1400 at $12, then a program fetch at $1400, set bit 4. The
        // bound of 256 keeps the bit number at 63 or less, within the mask.
        if (hi.address < 256 && hi.address % 4 == 0 && lo.address == hi.address + 2 &&
            fetch.program && fetch.address == (((hi.value << 16) | lo.value) & 0xFFFFFFu))
            taken |= std::uint64_t{1} << (hi.address / 4);
    }
    return taken;
}

} // namespace

std::uint8_t suite_byte(const SuiteState& state, std::uint32_t address)
{
    address &= 0xFFFFFFu;
    // When an address is listed twice the first entry wins.
    for (const auto& [listed, value] : state.ram)
        if (listed == address)
            return value;
    return 0;
}

bool suite_parse(const std::string& text, std::vector<SuiteTest>& tests, std::string& error)
{
    tests.clear();
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_array()) {
        error = "not a JSON array of tests";
        return false;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const Json& t = doc[i];
        try {
            SuiteTest test;
            test.name = t.at("name").get<std::string>();
            test.initial = parse_state(t.at("initial"));
            test.final_state = parse_state(t.at("final"));
            const Json& length = t.at("length");
            if (!length.is_number_unsigned() || length.get<std::uint64_t>() > 100000)
                throw std::runtime_error("\"length\" is not a cycle count");
            test.length = length.get<std::int32_t>();
            test.vectors_taken = parse_vectors_taken(t.at("transactions"));
            tests.push_back(std::move(test));
        } catch (const std::exception& e) {
            error = "test " + std::to_string(i) + ": " + e.what();
            tests.clear();
            return false;
        }
    }
    return true;
}

bool suite_load_file(const std::string& path, std::vector<SuiteTest>& tests, std::string& error)
{
    tests.clear();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[1 << 16];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    int status = Z_OK;
    // The error text belongs to the gzFile, so it is copied into reason before gzclose releases
    // it.
    const char* message = got < 0 ? gzerror(file, &status) : nullptr;
    const std::string reason = message ? message : "";
    gzclose(file);
    if (got < 0) {
        error = path + ": " + reason;
        return false;
    }
    if (!suite_parse(text, tests, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
