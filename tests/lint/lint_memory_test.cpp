// The lint's memory stays in proportion to the script however its mistakes
// pile up in one message: millions of one unknown tag, or one JAP run of
// millions of letters that the compile does not give back. The lint runs in
// a child whose address space is held to the parent's plus a few times the
// script, and must give the findings it gives without the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lint/script_lint.h"
#include "tests/lint/lint_fixture.h"
#include "tests/support/test_platform.h"
#include "tools/message_generator/message_generator.h"

#if !SCRIVOLT_TESTS_ON_WINDOWS
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace {

using lint_testing::Decompiled;
using lint_testing::DialogFile;
using lint_testing::Edited;
using lint_testing::Places;
using scrivolt::MessageFileKind;
using scrivolt::lint::LintOptions;
using scrivolt::lint::LintScript;
using scrivolt::lint::OriginalFile;

#if !SCRIVOLT_TESTS_ON_WINDOWS
// The address space in use now, in bytes.
std::size_t AddressSpace() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::abort();
    std::fclose(statm);
    return pages * 4096;
}

// Runs the lint of `script` in a child whose address space may grow by
// `bytes` past the parent's before the lint, which must give the findings
// given without the limit. The parent's own lint leaves its heap grown, which
// the child inherits: that counts against the limit too.
void ExpectSameFindingsWithin(const std::string& script, const OriginalFile& original, const LintOptions& options,
                              std::size_t bytes, const char* name) {
    const std::size_t limit = AddressSpace() + bytes;
    const auto free = LintScript(script, &original, options);
    ASSERT_FALSE(free.Findings.empty()) << name;
    const std::vector<std::string> places = Places(free);
    const auto heldChild = [&] {
        const rlimit held{limit, limit};
        if (::setrlimit(RLIMIT_AS, &held) != 0) std::_Exit(2);
        const auto result = LintScript(script, &original, options);
        const bool same = Places(result) == places && result.Errors == free.Errors &&
                          result.Warnings == free.Warnings && result.NotShown.size() == free.NotShown.size() &&
                          result.OriginalMessages == free.OriginalMessages;
        std::_Exit(same ? 0 : 1);
    };
    EXPECT_EXIT(heldChild(), testing::ExitedWithCode(0), "") << name;
}
#endif

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) text += piece;
    return text;
}

TEST(LintMemory, DenseMistakesInOneMessageStayInProportionToTheScript) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the address space is held with setrlimit";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine take address space of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    struct Case {
        const char* Name;
        std::string Inserted;
        // The address space the lint may take besides the script, which the
        // parent holds, in sizes of the script.
        std::size_t ScriptsOfRoom;
        std::size_t MegabytesOfRoom;  // and this much for the child's own allocations
    };
    const Case cases[] = {
        {"256 Ki unknown tags", Repeated("{ZZ}", 256 * 1024), 16, 16},
        {"a JAP run of 1 Mi letters", "{JAP}" + std::string(1024 * 1024, 'A') + "{/JAP}", 16, 16},
        // Four times the script with the script itself: a record a tag would
        // be three times the script on its own.
        {"4 Mi unknown tags, held to four scripts", Repeated("{ZZ}", 4 * 1024 * 1024), 3, 4},
        {"4 Mi empty tags, held to four scripts", Repeated("{}", 4 * 1024 * 1024), 3, 4},
        // Each letter compiles to three bytes, so the compiled message is
        // three scripts on its own: it must be held once, and the run read
        // from the script.
        {"a JAP run of 8 Mi letters, held to four scripts", "{JAP}" + std::string(8 * 1024 * 1024, 'A') + "{/JAP}", 3, 4},
    };
    // Large blocks mapped and unmapped each time, never kept in the heap
    // that a child inherits: the address space then shows what the lint
    // holds rather than what the allocator kept from the lint before.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    const std::string decompiled = Decompiled(file, MessageFileKind::MesBlock, true);
    for (const Case& c : cases) {
        const std::string script = Edited(decompiled, "Он живет у реки.", "Он живет у реки." + c.Inserted);
        ExpectSameFindingsWithin(script, original, options,
                                 c.ScriptsOfRoom * script.size() + c.MegabytesOfRoom * 1024 * 1024, c.Name);
    }
#endif
}

TEST(LintMemory, ALargeScriptAsDecompiledStaysInProportionToIt) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the address space is held with setrlimit";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine take address space of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    namespace generator = scrivolt::generator;
    generator::Random random(20270104);
    const generator::GeneratorOptions generated{true, 24 * 1024 * 1024, 48, true, generator::Content::Prose};
    const auto file = generator::GenerateBinFile(random, generated);
    const OriginalFile original{file, MessageFileKind::BinContainer};
    LintOptions options;
    options.AnsiShift = true;
    const std::string script = Decompiled(file, MessageFileKind::BinContainer, true);
    // Untouched, it gives no finding, and is told against the original as
    // that is decompiled: no second copy of the script, a quarter of it is room enough.
    const std::size_t limit = AddressSpace() + script.size() / 4 + 4 * 1024 * 1024;
    const auto free = LintScript(script, &original, options);
    ASSERT_TRUE(free.Findings.empty());
    ASSERT_GT(free.OriginalMessages, 1000u);
    const auto heldChild = [&] {
        const rlimit held{limit, limit};
        if (::setrlimit(RLIMIT_AS, &held) != 0) std::_Exit(2);
        const auto result = LintScript(script, &original, options);
        std::_Exit(result.Findings.empty() && result.OriginalMessages == free.OriginalMessages ? 0 : 1);
    };
    EXPECT_EXIT(heldChild(), testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
