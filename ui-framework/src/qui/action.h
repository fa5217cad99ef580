#pragma once

#include <QVariant>
#include <string>

namespace qui {

// A named command such as "quillery::SyncNow", with optional data.
struct Action {
    std::string name;
    QVariant data;
};

}  // namespace qui
