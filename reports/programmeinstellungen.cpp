/*
 * Reads a school's stored settings as key=value lines, from this program's rows or, when there are
 * none, from the one text an older program kept, and puts three of them into the settings object,
 * with a default for each.
 */
#include "reports/programmeinstellungen.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/db/connection.h"
#include "signin/settings.h"

namespace reports {

namespace {

// key=value lines, keys compared without regard to case, as the program reads them
QString wert(const QStringList &zeilen, const char *schluessel)
{
    const QString s = QString::fromLatin1(schluessel);
    for (const QString &z : zeilen) {
        // The first matching line wins. Only the first "=" separates, so "a=b=c" gives "b=c" for
        // the key a, and a line without "=" counts as a key with an empty value.
        const qsizetype eq = z.indexOf(QLatin1Char('='));
        if ((eq < 0 ? z : z.left(eq)).compare(s, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : z.mid(eq + 1);
    }
    return QString();
}

bool zeilenLesen(db::Connection &con, const QString &app, QStringList &zeilen, QString *fehler)
{
    db::ResultSet rs;
    if (!con.select(QStringLiteral("SELECT Schluessel, Wert FROM Client_Konfiguration_Global WHERE AppName=?"), rs,
                    {app})) {
        if (fehler)
            *fehler = QStringLiteral("Die Programmeinstellungen der Schule können nicht gelesen werden: %1")
                          .arg(con.lastErrorText());
        return false;
    }
    // A value keeps its line breaks inside one entry, which is how the older program's whole text
    // comes through in one piece.
    for (const QVariantList &r : rs.rows)
        zeilen << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
    return true;
}

} // namespace

// Both reads come before the first assignment, so a false result leaves s as it was. The older
// text is asked for only when the current program has not one row; the two are not merged.
bool ZeugnisEinstellungenLesen(db::Connection &con, TTessilSettings &s, QString *fehler)
{
    QStringList zeilen;
    if (!zeilenLesen(con, QStringLiteral("Tessil3000"), zeilen, fehler))
        return false;
    if (zeilen.isEmpty()) {
        // no settings of this program yet: those the older program kept in one text
        QStringList alt;
        if (!zeilenLesen(con, QStringLiteral("Tessil2"), alt, fehler))
            return false;
        zeilen = wert(alt, "Einstellungen")
                     .remove(QLatin1Char('"'))
                     .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    }
    // the program's defaults for keys never stored
    s.FReligionImmerAufZeugnis = TTessilSettings::decodeBool(wert(zeilen, "ReligionImmerAufZeugnis"), true);
    s.FAlleFaecherAufZeugnis = TTessilSettings::decodeBool(wert(zeilen, "AlleFaecherAufZeugnis"), true);
    s.setSieAlter(int(TTessilSettings::decodeInt(wert(zeilen, "BeginnAlterSiezen"), 18)));
    return true;
}

} // namespace reports
