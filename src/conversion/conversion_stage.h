#pragma once

#include "codecs/encoding_stage.h"
#include "codecs/reading_stage.h"

namespace sprite::conversion_stage {

// The steps of one conversion, in the order they run, as its job reports them.
inline constexpr const char* reading = kReadingStage;
inline constexpr char cutting[] = "cutting";
inline constexpr char transparency[] = "transparency";
inline constexpr char trimming[] = "trimming";
inline constexpr char resizing[] = "resizing";
inline constexpr char strip[] = "strip";
inline constexpr const char* encoding = kEncodingStage; // the files, before they are written

} // namespace sprite::conversion_stage
