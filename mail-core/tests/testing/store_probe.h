// Direct access to the store's connection, for tests and benchmarks only:
// they seed rows, read tables back and install SQLite hooks through it.
// Program code reaches the tables through MailArchive's named operations.
#pragma once

#include <utility>

#include "store/mail_archive.h"

namespace quillery {

struct StoreProbe {
    template <class Body>
    static auto with_connection(const MailArchive& store, Body&& body) {
        return store.with_connection(std::forward<Body>(body));
    }
};

}  // namespace quillery
