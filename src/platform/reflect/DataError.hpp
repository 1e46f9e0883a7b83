#pragma once

#include "platform/log/Printable.hpp"

#include <string>
#include <vector>

namespace sneak {

// A fault in data: which file, where in it (a JSON pointer such as
// "/objects/2/components/0/openTime") and what is wrong.
struct DataError {
    std::string file;
    std::string path;
    std::string reason;

    // Escaped: file names, paths and reasons quote data, which may hold control
    // characters or bidirectional overrides.
    std::string Message() const {
        return Printable((file.empty() ? std::string() : file + ": ") +
                         (path.empty() ? "" : path + ": ") + reason);
    }
};

using DataErrors = std::vector<DataError>;

} // namespace sneak
