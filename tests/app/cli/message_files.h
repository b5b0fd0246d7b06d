#pragma once
// Message files as the compiler writes them, so that they come back from a
// decompile and compile byte for byte.
#include <string>
#include <vector>

#include "format/message_format.h"
#include "tests/support/workspace.h"

namespace cli_testing {

using testing_support::Bytes;

// A MES block with its messages given as hexadecimal pairs.
inline Bytes Block(const std::vector<std::string>& messages) {
    Bytes body;
    std::vector<std::uint16_t> starts;
    const std::size_t area = 2 + 2 * messages.size() + 80;
    for (const auto& message : messages) {
        starts.push_back(static_cast<std::uint16_t>((area + body.size()) / 2));
        for (const auto b : testing_support::HexBytes(message)) body.push_back(b);
    }
    Bytes block = {static_cast<std::uint8_t>(messages.size()), 0};
    for (const auto start : starts) {
        block.push_back(static_cast<std::uint8_t>(start & 0xFF));
        block.push_back(static_cast<std::uint8_t>(start >> 8));
    }
    block.insert(block.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// A one-block container: the block at 16.
inline Bytes Container(const Bytes& block) {
    Bytes file = testing_support::HexBytes("01 00 00 00 10 00 00 00");
    file.resize(16, 0);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

}  // namespace cli_testing
