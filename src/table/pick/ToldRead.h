#pragma once

#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/Prompter.h"

#include <optional>

// Runs a read of a directory through a statement of the data module. A database error
// closes the statement and is told as `failed` with the server's words; nothing is
// returned then.
template <class Read>
auto ToldRead(DbStatement& q, Prompter& prompter, const QString& failed, Read read)
    -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const DbError& e) {
        q.close();
        prompter.error(WithServerText(failed, e.message()));
        return std::nullopt;
    }
}
