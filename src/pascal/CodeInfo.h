// Facts about instructions shared by the compiler and the validator.
#pragma once
#include "pascal/Bytecode.h"

namespace orvo::pascal {

// How many operand-stack values the instruction at w takes and leaves.
void InstrEffect(const TScriptCode& code, const uint32_t* w, int& pops, int& pushes);

}  // namespace orvo::pascal
