// Fuzzes the directory lookup over arbitrary directory images: the walk must
// stay inside the image and end, whatever its record lengths, counts and
// names, and the one-walk table of a section must answer as FindFileName does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "unpacker/resource_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the index; the rest is the directory image.
    if (size < 2) return 0;
    const std::uint32_t index = static_cast<std::uint32_t>(data[0] | data[1] << 8);
    const std::span<const std::uint8_t> image(data + 2, size - 2);
    const std::string_view imageText(reinterpret_cast<const char*>(image.data()), image.size());

    for (const char* section : {"msg", "sys", ""}) {
        const std::string name = crateling::FindFileName(image, section, index);
        const crateling::SectionNames names(image, section);
        if (names.Find(index) != name) std::abort();
        // An index that no 16-bit record can hold never finds anything.
        if (!names.Find(index + 0x10000).empty()) std::abort();
        // A name found is a zero-terminated run of bytes of the image.
        if (!name.empty() && imageText.find(name + '\0') == std::string_view::npos) std::abort();
    }
    if (!crateling::FindFileName(image, "msg", index + 0x10000).empty()) std::abort();
    return 0;
}
