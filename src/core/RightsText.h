#pragma once

#include <QString>

// The texts that tell a user a command was refused for want of rights, built in one
// place so every window and tool words them alike.
namespace RightsText {

// "Пользователю " + user + ending, the ending naming the refused action
// (" корректировка запрещена", " сохранение таблицы запрещено", …).
QString forbidden(const QString& user, const QString& ending);
// "Пользователь не имеет прав" + what + two line breaks + the server's words.
QString lacking(const QString& what, const QString& serverText);
// The table-materials user may not read a table or collection at all: the server's
// words follow the Russian ones.
QString noAccess(const QString& user, const QString& database, const QString& serverText);

} // namespace RightsText
