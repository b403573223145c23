#pragma once

#include <QLatin1StringView>

// The authors' addresses, shown in the help text and opened by the editor's
// Contact menu. The help text quotes them literally; a test keeps both in step.
inline constexpr QLatin1StringView AuthorWebPage{ "https://www.example.org/cindral/" };
inline constexpr QLatin1StringView AuthorMailAddress{ "author@example.org" };
