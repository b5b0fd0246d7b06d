// Feeds arbitrary bytes to the PO reader, as a PO tool or a hand may leave a
// file: it must read them or name a line, the same whether it keeps the
// entries or only checks them. Any value written as a PO string must read
// back as itself, and a script's text written in one pass must be the PO
// string of its UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "po/po_form.h"
#include "po/po_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t keptLine = 0;
    std::size_t checkedLine = 0;
    bool translated = false;
    bool holds = false;
    try {
        for (const auto& entry : scrivolt::po::ReadPo(text).Entries) translated = translated || !entry.Translation.empty();
    } catch (const scrivolt::po::PoSyntaxError& error) {
        keptLine = error.Line();
    }
    try {
        holds = scrivolt::po::CheckPo(text);
    } catch (const scrivolt::po::PoSyntaxError& error) {
        checkedLine = error.Line();
    }
    if (keptLine != checkedLine || (keptLine == 0 && holds != translated)) std::abort();

    std::string file;
    scrivolt::po::AppendPoString(file, "msgctxt", "c");
    scrivolt::po::AppendPoString(file, "msgid", text);
    scrivolt::po::AppendPoString(file, "msgstr", "t");
    const auto back = scrivolt::po::ReadPo(file);
    if (back.Entries.size() != 1 || back.Entries[0].Id != text) std::abort();

    std::string fused;
    std::string reference;
    scrivolt::po::AppendScriptPoString(fused, "msgid", text);
    scrivolt::po::AppendPoString(reference, "msgid", scrivolt::po::ToPoText(text));
    if (fused != reference) std::abort();
    return 0;
}
