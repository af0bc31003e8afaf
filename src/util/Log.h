#pragma once
// The engineers' diagnostic log. The game's own Util::Log stays silent unless
// forceLog is set; this one reports what an operator must know (damaged files,
// refused network input) and can be captured by tests.
#include <functional>
#include <string>
#include <string_view>

namespace lumi::logging {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using Sink = std::function<void(Level, std::string_view)>;

// Writes one line when level is at or above the threshold (default Info;
// LUMI_LOG_LEVEL=debug|info|warning|error overrides it).
void write(Level level, std::string_view text);

void debug(std::string_view text);
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

void setThreshold(Level level);
Level threshold();

// Replaces the sink (stderr by default); an empty function restores stderr.
// Returns the previous sink so a test can put it back.
Sink setSink(Sink sink);

const char* levelName(Level level);

}  // namespace lumi::logging
