#pragma once

#include "orva/core/settings.hpp"
#include "orva/speech/speech_service.hpp"

namespace orva {

// The voice's part of the program's settings.
SpeechSettings speech_settings(const Settings &settings);

} // namespace orva
