// What the view window and the DDL extraction read of a view: its column list and its DDL text.
#pragma once

#include <QString>

class TOrabase;

// The view's column names, each in double quotes, separated by ", "; empty when the view is not
// cached.
QString ViewColumnList(TOrabase* database, const QString& owner, const QString& view);
// The CREATE OR REPLACE VIEW text of a cached view; "view not found" otherwise.
QString GetViewDDL(TOrabase* database, const QString& owner, const QString& view);
