#pragma once
// The bundled sample workspace: a few small message files, made by the
// project's own generator, that show every code of the format and together
// decompile and compile back to themselves.
#include <string>
#include <vector>

#include "tools/message_generator/message_writer.h"

namespace scrivolt::sample {

struct SampleFile {
    std::string Name;  // the file's name in the workspace's src folder
    generator::Bytes Bytes;
};

// The files of the workspace's src folder.
std::vector<SampleFile> SampleFiles();

}  // namespace scrivolt::sample
