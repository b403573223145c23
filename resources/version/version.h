#pragma once

#include <QLatin1StringView>

// What the program says about itself; cindral_ruzeva102.rc carries the same
// values for Windows.
inline constexpr QLatin1StringView ApplicationName{ "CindralSpeechEditor" };
inline constexpr QLatin1StringView OrganizationName{ "Tarvel" };
inline constexpr QLatin1StringView ApplicationVersion{ "1.00.0001" };
inline constexpr QLatin1StringView ProductName{ "Cindral Speech Editor" };
inline constexpr QLatin1StringView ProductComments{ "Beta 1.01" };
inline constexpr QLatin1StringView ProductDescription{ "Used for making Cindral speech files for custom campaigns." };
