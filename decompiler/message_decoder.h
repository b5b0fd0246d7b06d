#pragma once
// The message decoder: turns the bytes of one message into script text, one
// piece per step. Irregular bytes never stop it; they become tags that compile
// back to the same bytes, and log lines.
#include <string>

#include "decompiler/decoder_state.h"
#include "decompiler/script_text.h"

namespace scrivolt {

void ResetForMessage(DecoderState& state);

bool AtMessageEnd(const DecoderState& state);

// Builds the state's tables of where the next string start and end mark lie
// in MessageBytes, so that the stretches that write no text cost a lookup
// rather than a scan: for a block whose messages read the same bytes many
// times over. The text is the same with them or without.
void BuildSkipTables(DecoderState& state);
void DropSkipTables(DecoderState& state);

// Reads at least one byte of the message and appends the script text for it
// (possibly empty) to `script`. A text run takes the control codes between its
// parts (all but FF FF, and those before a 00 80), which give the same text as
// steps of their own would.
// `messageIndex` appears in log lines only.
void DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services, ScriptText& script);

// The same, returning a new piece.
std::string DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services);

}  // namespace scrivolt
