// PostgreSQL's ORB_FOLD in the same rule as TConditionParser::fold: decomposed (NFD), its
// combining accents dropped, lower case. The first form translated a list of Latin-1 letters,
// so it left the accents of a decomposed text (file names written on some systems, tags) and of
// any letter beyond Latin-1 where SQLite's folded them: a LIKE found a title on one engine and
// not on the other. normalize() is PostgreSQL 13's and needs a UTF8 database, which the server's
// texts need anyway.

#include "Migrations.h"

TMigration foldMigration76()
{
    return {76,
            QStringLiteral("ORB_FOLD on PostgreSQL: decomposed, accents dropped, lower case"),
            {
                QStringLiteral("{POSTGRESQL}CREATE OR REPLACE FUNCTION ORB_FOLD(t TEXT) RETURNS TEXT AS $$"
                               " SELECT lower(regexp_replace(normalize(t, NFD), "
                               "'[\\u0300-\\u036f\\u1dc0-\\u1dff\\ufe20-\\ufe2f]', '', 'g'))"
                               " $$ LANGUAGE SQL IMMUTABLE"),
            }};
}
