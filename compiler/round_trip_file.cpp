#include "compiler/round_trip_file.h"

#include <algorithm>
#include <optional>

#include "compiler/compile_state.h"
#include "compiler/conversion_error_place.h"
#include "compiler/script_compiler.h"
#include "platform/file_error.h"
#include "platform/input_file.h"
#include "platform/target_comparison.h"

namespace scrivolt {

namespace {

constexpr std::size_t ReadRoomSize = platform::TargetComparison::ScratchSize;

// Compiles the room's script into its image, as the image was set up; the
// script goes back to the room whatever happens. Returns the place and text
// of a conversion error, if there is one.
std::optional<std::string> CompileRoomScript(RoundTripRoom& room, bool ansiShift) {
    platform::SilentLog silent;
    const std::size_t size = room.Script.size();
    CompileState state(std::move(room.Script), size, room.Image);
    std::optional<std::string> error;
    try {
        CompileScript(state, EncoderServices{silent, ansiShift});
    } catch (const platform::ConversionError& conversion) {
        error = LocateConversionError(state, conversion.what());
    } catch (...) {
        room.Script = std::move(state.ScriptText);
        throw;
    }
    room.Script = std::move(state.ScriptText);
    return error;
}

// The image compared with the original as it is made; ends the comparing and
// hands the read room back however the compile ends, so that the image never
// keeps a pointer to a comparison that is gone.
class ComparedImage {
public:
    ComparedImage(const std::filesystem::path& original, RoundTripRoom& room)
        : room_(room), comparison_(original, std::move(room.ReadRoom)) {
        room_.Image.CompareWith(comparison_);
    }
    ~ComparedImage() {
        room_.Image.Clear();
        comparison_.Release();
        room_.ReadRoom = comparison_.ReleaseScratch();
    }
    ComparedImage(const ComparedImage&) = delete;
    ComparedImage& operator=(const ComparedImage&) = delete;

private:
    RoundTripRoom& room_;
    platform::TargetComparison comparison_;
};

// The whole image, held in the room, against the original read a block at a
// time.
FileVerdict CompareWholeImage(const std::filesystem::path& original, MessageFileKind kind, RoundTripRoom& room) {
    const std::vector<std::uint8_t>& image = room.Image.Bytes();
    if (!room.ReadRoom) room.ReadRoom = std::make_unique_for_overwrite<char[]>(ReadRoomSize);
    platform::InputFile file(original);
    std::uint64_t at = 0;
    std::optional<std::uint64_t> difference;
    while (!difference) {
        const std::size_t got = file.ReadSome(room.ReadRoom.get(), ReadRoomSize);
        const auto* const read = reinterpret_cast<const std::uint8_t*>(room.ReadRoom.get());
        // A difference ends the loop before the image runs out.
        const std::size_t common = std::min<std::size_t>(got, image.size() - static_cast<std::size_t>(at));
        const auto* const imageAt = image.data() + at;
        const std::size_t same = static_cast<std::size_t>(std::mismatch(read, read + common, imageAt).first - read);
        if (same < got || got == 0) difference = at + same;
        at += got;
    }
    const bool identical = *difference == image.size() && file.Size() == image.size();
    FileVerdict verdict = identical ? FileVerdict{true, "identical"}
                                    : DifferenceVerdict(file, kind, *difference, image.size());
    file.Close();
    return verdict;
}

}  // namespace

FileVerdict CompileAndCompareFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift,
                                  RoundTripRoom& room) {
    {
        const ComparedImage compared(original, room);
        if (const std::optional<std::string> error = CompileRoomScript(room, ansiShift))
            return {false, "its script does not compile: " + *error};
        if (room.Image.FinishReportingUnchanged()) return {true, "identical"};
    }
    // It differs (or seemed to: a byte written again over another may have
    // put it right): the whole image is made to say where. Seldom, and only
    // for a file that the tool would not give back.
    room.Image.Clear();
    room.Image.Reserve(room.Script.size());
    if (const std::optional<std::string> error = CompileRoomScript(room, ansiShift))
        return {false, "its script does not compile: " + *error};
    FileVerdict verdict = CompareWholeImage(original, kind, room);
    room.Image.Clear();
    return verdict;
}

FileVerdict CheckMessageFile(const std::filesystem::path& original, MessageFileKind kind, bool ansiShift,
                             RoundTripRoom& room, FileReservation* reservation) {
    DecompileFile(original, kind, ansiShift, room.Script, reservation);
    return CompileAndCompareFile(original, kind, ansiShift, room);
}

}  // namespace scrivolt
