#pragma once

// The user agent of every request the program sends: auto-fill's and the link check's.
inline constexpr char kUserAgent[] = "Mozilla/5.0 Nookmark/1.0";
