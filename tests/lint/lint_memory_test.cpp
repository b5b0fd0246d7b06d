// The lint's memory stays in proportion to the script however its mistakes
// pile up in one message: millions of one unknown tag, or one JAP run of
// millions of letters that the compile does not give back. The lint runs in
// a child whose address space is held to the parent's plus a few times the
// script, and must give the findings it gives without the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lint/script_lint.h"
#include "tests/lint/lint_fixture.h"
#include "tests/support/test_platform.h"

#if !SCRIVOLT_TESTS_ON_WINDOWS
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
#endif

TEST(LintMemory, DenseMistakesInOneMessageStayInProportionToTheScript) {
    if (testing_support::OnWindows) GTEST_SKIP() << "the address space is held with setrlimit";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow and quarantine take address space of their own";
#endif
#if !SCRIVOLT_TESTS_ON_WINDOWS
    struct Case {
        const char* Name;
        std::string Inserted;
    };
    const Case cases[] = {
        {"256 Ki unknown tags", [] {
             std::string tags;
             for (int k = 0; k < 256 * 1024; ++k) tags += "{ZZ}";
             return tags;
         }()},
        {"a JAP run of 1 Mi letters", "{JAP}" + std::string(1024 * 1024, 'A') + "{/JAP}"},
    };
    const auto file = DialogFile(MessageFileKind::MesBlock, true);
    const OriginalFile original{file, MessageFileKind::MesBlock};
    LintOptions options;
    options.AnsiShift = true;
    const std::string decompiled = Decompiled(file, MessageFileKind::MesBlock, true);
    for (const Case& c : cases) {
        const std::string script = Edited(decompiled, "Он живет у реки.", "Он живет у реки." + c.Inserted);
        const auto free = LintScript(script, &original, options);
        ASSERT_FALSE(free.Findings.empty()) << c.Name;
        const std::vector<std::string> places = Places(free);
        const std::size_t limit = AddressSpace() + 16 * script.size() + 16 * 1024 * 1024;
        const auto heldChild = [&] {
            const rlimit held{limit, limit};
            if (::setrlimit(RLIMIT_AS, &held) != 0) std::_Exit(2);
            const auto result = LintScript(script, &original, options);
            const bool same = Places(result) == places && result.Errors == free.Errors &&
                              result.Warnings == free.Warnings && result.NotShown.size() == free.NotShown.size();
            std::_Exit(same ? 0 : 1);
        };
        EXPECT_EXIT(heldChild(), testing::ExitedWithCode(0), "") << c.Name;
    }
#endif
}

}  // namespace
