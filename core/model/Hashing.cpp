#include "core/model/Hashing.h"

#include <bit>
#include <functional>
#include <string>

namespace qv {

HashBuilder& HashBuilder::add(double value)
{
    if (value == 0.0)
        value = 0.0;
    return add(std::bit_cast<uint64_t>(value));
}

HashBuilder& HashBuilder::add(std::string_view text)
{
    add(static_cast<uint64_t>(text.size()));
    return add(static_cast<uint64_t>(std::hash<std::string_view>{}(text)));
}

} // namespace qv
