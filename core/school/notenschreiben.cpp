/*
 * Supplies the assignments: a row marked 'E' gets Hochrechnung 0 and loses its mark; others keep
 * both.
 */
#include "core/school/notenschreiben.h"

QString NoteSetzenSql()
{
    return QStringLiteral("Hochrechnung=CASE WHEN HochrechnungStatus='E' THEN 0 ELSE Hochrechnung END, "
                          "HochrechnungStatus=CASE WHEN HochrechnungStatus='E' THEN NULL ELSE HochrechnungStatus "
                          "END, NotenKrz=?");
}
