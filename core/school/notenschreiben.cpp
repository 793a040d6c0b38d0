#include "core/school/notenschreiben.h"

namespace {
const char *const kAndereNote = "HochrechnungStatus='E' AND COALESCE(NotenKrz,'')<>COALESCE(?,'')";
}

QString NoteSetzenSql()
{
    const QString andere = QLatin1String(kAndereNote);
    return QStringLiteral("Hochrechnung=CASE WHEN %1 THEN 0 ELSE Hochrechnung END, "
                          "HochrechnungStatus=CASE WHEN %1 THEN NULL ELSE HochrechnungStatus END, NotenKrz=?")
        .arg(andere);
}

QVariantList NoteSetzenWerte(const QVariant &note)
{
    return {note, note, note};
}
