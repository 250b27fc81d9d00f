// The application's version numbers (from project(VERSION) in CMake, through
// the orvo_version target).
#pragma once

namespace appversion {
inline constexpr int major = ORVO_VERSION_MAJOR;
inline constexpr int minor = ORVO_VERSION_MINOR;
inline constexpr int nonRelease = ORVO_VERSION_PATCH;
inline constexpr const char *identifier = "org.orvo.Orvo";
}  // namespace appversion
