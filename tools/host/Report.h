#pragma once
// What the host saw, one "key=value" line per fact on standard output. Keys
// are dotted lower case and stable; numbers use the shortest form that reads
// back to the same value, so tests and scripts can parse the lines directly.
#include <fmt/format.h>

#include <cstdio>
#include <string>

namespace filigree::host
{
// Keeps every value on one line.
inline std::string OneLine (std::string text)
{
    for (auto& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

inline void Put (const std::string& key, const std::string& value)
{
    fmt::print ("{}={}\n", key, OneLine (value));
}

inline void Put (const std::string& key, const char* value) { Put (key, std::string (value)); }
inline void Put (const std::string& key, bool value) { Put (key, std::string (value ? "1" : "0")); }

template <typename Number>
void Put (const std::string& key, Number value)
{
    Put (key, fmt::format ("{}", value));
}

// A failure: reported as "error=..." on standard output and on standard error.
inline void PutError (const std::string& message)
{
    Put ("error", message);
    std::fflush (stdout);
    fmt::print (stderr, "filigree-host: {}\n", OneLine (message));
}
} // namespace filigree::host
