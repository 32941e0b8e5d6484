/*
 * Runs recorded single-instruction tests on an emulated CPU and prints, for each file and in
 * total, how many passed. single_step_main turns its arguments into a list of files, calls
 * step_init, then gives each file to run_file, which loads the tests and puts each through
 * run_one. There the expectation is built, the instruction is executed and step_judge compares the
 * two. The emulated memory is shared by all tests, so judging must come before step_forget, and
 * bytes left behind by a stray write are looked for once the whole file has run.
 */
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace {

namespace fs = std::filesystem;

// An array rather than a pointer, so sizeof gives the length plus the terminating NUL; that is why
// its users subtract 1.
const char k_suffix[] = ".json.gz";
constexpr std::size_t k_details_per_file = 10;

std::string hex(std::uint32_t value, int digits)
{
    char text[16];
    // The width is a minimum, so a value needing more digits is not cut. The longest text is "$"
    // with 8 digits and the NUL, 10 bytes of the 16. For example, hex(0x1F, 4) gives "$001F".
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

void differ(StepVerdict& v, const std::string& what, std::uint32_t got, std::uint32_t expected,
            int digits)
{
    v.differences.push_back(what + " " + hex(got, digits) + ", expected " + hex(expected, digits));
}

struct FileOutcome {
    std::size_t tests = 0;
    std::size_t passed = 0;
    std::size_t cycle_mismatches = 0;
};

// One test from set-up to verdict; the memory is clean again afterwards
// unless the instruction wrote outside what the test lists.
StepVerdict run_one(const SuiteTest& test)
{
    const TestView view = test_view(test);
    StepVerdict verdict;
    // An opcode without a row is reported as a failure and never executed, so nothing is left in
    // memory to forget.
    if (!view.row) {
        verdict.differences.push_back("opcode " + hex(view.opcode, 4) + " is no instruction the harness knows");
        return verdict;
    }
    if (test.initial.sr & 0x8000) {
        verdict.differences.push_back("the initial SR sets T: the instruction cannot run alone, without the trace");
        return verdict;
    }
    const Expectation expectation = expectation_build(view);
    const StepResult result = step_run(test);
    // step_judge reads the RAM bytes from the live memory, not from `result`, so it has to run
    // after step_run and before step_forget.
    verdict = step_judge(test, result, expectation);
    step_forget(test);
    return verdict;
}

std::string file_label(const fs::path& path)
{
    std::string name = path.filename().string();
    const std::size_t n = sizeof k_suffix - 1;
    // The comparison is strict, so a file called just ".json.gz" keeps its name instead of getting
    // an empty label.
    if (name.size() > n && name.compare(name.size() - n, n, k_suffix) == 0)
        name.resize(name.size() - n);
    return name;
}

// Returns false only when the file cannot be loaded, and then leaves the outcome at zero. Failing
// tests still return true and show up in the counts.
bool run_file(const fs::path& path, FileOutcome& outcome, std::ostream& out, std::ostream& err)
{
    const std::string label = file_label(path);
    std::vector<SuiteTest> tests;
    std::string error;
    if (!suite_load_file(path.string(), tests, error)) {
        err << label << ": cannot be read: " << error << "\n";
        return false;
    }

    std::vector<StepVerdict> results;
    for (const SuiteTest& test : tests)
        results.push_back(run_one(test));
    // Some instruction wrote where its test lists nothing: run the file again,
    // looking after every test at the blocks that were written, to find which.
    // Should the second run write elsewhere, a third looks at every block.
    std::vector<std::uint32_t> dirty = step_dirty_blocks();
    for (int pass = 0; !dirty.empty() && pass < 2; ++pass) {
        // Leftovers of the previous run go first, or the first test of this pass would be blamed
        // for them. The results are emptied too, so that results[i] still belongs to tests[i].
        step_clear_blocks(step_dirty_blocks());
        results.clear();
        for (const SuiteTest& test : tests) {
            results.push_back(run_one(test));
            std::uint32_t address = 0;
            if (!step_blocks_clean(dirty, address)) {
                results.back().differences.push_back(
                    "wrote " + hex(address, 6) + ", where the test lists nothing");
                // Cleaned at once, so that the next test is not blamed for this write.
                step_clear_blocks(dirty);
            }
        }
        dirty = step_dirty_blocks();
        if (!dirty.empty())
            dirty = step_all_blocks();
    }

    std::size_t shown = 0;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const StepVerdict& r = results[i];
        ++outcome.tests;
        // step_judge also adds a difference for wrong cycles, so a cycle mismatch is a failed test
        // as well, not a separate category.
        if (r.cycles_differ)
            ++outcome.cycle_mismatches;
        if (r.differences.empty()) {
            ++outcome.passed;
            continue;
        }
        // `shown` goes on counting past the limit, which gives the closing line its number: 13
        // failures print 10 details and "... and 3 more".
        if (shown++ < k_details_per_file) {
            err << label << ": " << tests[i].name << ":";
            for (const std::string& d : r.differences)
                err << " " << d << ";";
            err << "\n";
        }
    }
    if (shown > k_details_per_file)
        err << label << ": ... and " << shown - k_details_per_file << " more\n";
    out << label << ": " << outcome.passed << "/" << outcome.tests << " passed, "
        << outcome.cycle_mismatches << " cycle mismatches\n";
    return true;
}

void list_rules(std::ostream& out)
{
    out << "Differences from the 68000 that the comparison leaves out:\n";
    for (const RuleText& r : mask_rules())
        out << "  " << r.family << ": " << r.rule << "\n";
    out << "Forms charged otherwise than the 68000's time rounded up to 4:\n";
    for (const RuleText& r : cycle_rules())
        out << "  " << r.family << ": " << r.rule << "\n";
}

} // namespace

StepVerdict step_judge(const SuiteTest&, const StepResult& result, const Expectation& e)
{
    StepVerdict v;
    const SuiteState& want = e.state;
    const SuiteState& got = result.state;
    if (result.exit != cpu_exit_budget_used)
        v.differences.push_back("the execute call returned " + hex(result.exit, 8));
    // XOR leaves the bits that differ, and the mask drops those a rule ignores. With d_ignored
    // $FF, $12345678 against $12345699 is no difference, but a change in the upper 24 bits still
    // is.
    for (int i = 0; i < 8; ++i)
        if ((got.d[i] ^ want.d[i]) & ~e.d_ignored[i])
            differ(v, "D" + std::to_string(i), got.d[i], want.d[i], 8);
    // a_ignored has one bit per register, A0 in bit 0. A7 is not in this loop, as both stack
    // pointers are compared below.
    for (int i = 0; i < 7; ++i)
        if (!(e.a_ignored >> i & 1) && got.a[i] != want.a[i])
            differ(v, "A" + std::to_string(i), got.a[i], want.a[i], 8);
    if (got.usp != want.usp)
        differ(v, "USP", got.usp, want.usp, 8);
    if (got.ssp != want.ssp)
        differ(v, "SSP", got.ssp, want.ssp, 8);
    if ((got.sr ^ want.sr) & ~e.sr_ignored)
        differ(v, "SR", got.sr, want.sr, 4);
    if (got.pc != want.pc)
        differ(v, "PC", got.pc, want.pc, 8);
    for (const auto& [address, value] : want.ram) {
        std::uint8_t ignored = 0;
        // Several rules may name the same address, so their ignored bits are combined.
        for (const RamBits& bits : e.ram_ignored)
            if (bits.address == address)
                ignored |= bits.ignored;
        const std::uint8_t byte = step_read_byte(address);
        if ((byte ^ value) & ~ignored)
            differ(v, "byte at " + hex(address, 6), byte, value, 2);
    }
    if (result.cycles != e.cycles) {
        v.cycles_differ = true;
        v.differences.push_back("charged " + std::to_string(result.cycles) + " cycles, expected " +
                                std::to_string(e.cycles));
    }
    return v;
}

// Returns 0 when every file was read and every test passed, 1 for failed tests, unreadable files
// or an empty directory, 2 for a bad option, name or KORVO_CPU_TESTS, and k_single_step_skipped
// when the default directory is absent.
int single_step_main(const std::vector<std::string>& args, const std::string& default_dir,
                     std::ostream& out, std::ostream& err)
{
    std::vector<std::string> names;
    for (const std::string& arg : args) {
        if (arg == "--rules") {
            list_rules(out);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            err << "usage: cpu_single_step [--rules] [NAME ...]\n";
            return 2;
        } else
            names.push_back(arg);
    }

    const char* env = std::getenv("KORVO_CPU_TESTS");
    // A variable that is set but empty counts as not set.
    const bool from_env = env && *env;
    const fs::path dir = from_env ? fs::path(env) : fs::path(default_dir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << "no directory of single-step tests at " << dir.string()
            << (from_env ? " (KORVO_CPU_TESTS)" : "; set KORVO_CPU_TESTS to one") << "\n";
        return from_env ? 2 : k_single_step_skipped;
    }

    std::vector<fs::path> files;
    if (names.empty()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.size() > sizeof k_suffix - 1 &&
                name.compare(name.size() - (sizeof k_suffix - 1), sizeof k_suffix - 1,
                             k_suffix) == 0)
                files.push_back(entry.path());
        }
        // Directory iteration has no defined order; sorting keeps the report the same from run to
        // run.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            err << "no *" << k_suffix << " files in " << dir.string() << "\n";
            return 1;
        }
    } else {
        for (const std::string& name : names) {
            // Tried in this order: the name without its suffix, the full file name in the
            // directory, then the name as a path of its own.
            const fs::path candidates[] = {dir / (name + k_suffix), dir / name, fs::path(name)};
            const fs::path* found = nullptr;
            for (const fs::path& c : candidates)
                if (fs::is_regular_file(c, ec)) {
                    found = &c;
                    break;
                }
            if (!found) {
                err << "no file of tests named " << name << " in " << dir.string() << "\n";
                return 2;
            }
            // `found` points into `candidates`, which ends with this iteration, so the path is
            // copied here.
            files.push_back(*found);
        }
    }

    step_init();
    bool all_read = true;
    std::size_t passed = 0, failed = 0;
    for (const fs::path& file : files) {
        FileOutcome outcome;
        // &= does not short-circuit: an unreadable file makes the exit status 1, but the files
        // after it still run.
        all_read &= run_file(file, outcome, out, err);
        passed += outcome.passed;
        failed += outcome.tests - outcome.passed;
    }
    out << passed << " passed, " << failed << " failed\n";
    return all_read && failed == 0 ? 0 : 1;
}
