// crateling: unpacks msg.arc in the current directory under the names that
// arc.arc gives its entries. Takes no arguments.
#include "platform/standard_stream.h"
#include "unpacker/console.h"
#include "unpacker/extraction.h"

int main() {
    platform::StandardStream output(platform::StreamId::Output, platform::StreamContent::RawBytes);
    const crateling::Console console(output);
    return crateling::RunCrateling(console);
}
