#pragma once
// A dial's position in the knob table: the index the frame-coded test
// artwork encodes in its strips.
#include "editor/product/UiTables.h"

#include <string>

namespace filigree::test
{
inline int DialIndex (const std::string& id)
{
    int d = 0;
    for (const auto& kv : stillwater::KnobLayout)
    {
        if (kv.first == id)
            return d;
        ++d;
    }
    return -1;
}
} // namespace filigree::test
