/*
 * Decides for four inputs of the school attendance page whether a list may open and which
 * condition narrows it. The function works from its arguments alone and keeps no state; message,
 * refusal and filter go back to the caller in one struct. Two helpers build the conditions from
 * quoted values.
 */
#include "groups/dialoge/gruppenaendernlisten.h"

#include "core/db/filterexpression.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

QString gleich(const char *feld, const QString &wert)
{
    return QString::fromLatin1(feld) + QLatin1Char('=') + db::FilterExpression::quote(wert);
}

// The dashes hold the match to whole entries: 05 becomes %-05-%, which finds -05-06- but not
// -105-.
QString jahrgangMuster(const QString &jahrgang)
{
    return db::FilterExpression::quote(QStringLiteral("%-") + jahrgang + QStringLiteral("-%"));
}

} // namespace

TGaListenFilter GaSchulbesuchFilter(const QString &schluessel, const QString &lsSchulform,
                                    const QString &lsJahrgang, const QString &entlassJahrgangASD)
{
    TGaListenFilter f;
    const QString sf = lsSchulform.trimmed();
    const QString jg = lsJahrgang.trimmed();
    if (schluessel == QLatin1String("LSJahrgang") || schluessel == QLatin1String("LSVersetzung")) {
        // A blank school form is no obstacle here: the hint is set and the list still opens
        // unfiltered.
        if (sf.isEmpty()) {
            f.meldung = QStringLiteral("Es empfiehlt sich, vorher eine Schulform auszuwählen");
            f.meldungsTyp = ui::mtInformation;
        } else {
            f.filter = gleich("schulform", sf);
        }
    } else if (schluessel == QLatin1String("LSEntlassArt")) {
        // The school form is tested first, so with both inputs blank the message names the school
        // form.
        if (sf.isEmpty()) {
            f.oeffnen = false;
            f.meldung = QStringLiteral("Keine Schulform definiert");
            f.meldungsTyp = ui::mtWarning;
        } else if (jg.isEmpty()) {
            f.oeffnen = false;
            f.meldung = QStringLiteral("Kein Entlassjahrgang definiert");
            f.meldungsTyp = ui::mtWarning;
        } else {
            f.filter = gleich("schulform", sf) + QStringLiteral(" and jahrgaenge like ") + jahrgangMuster(jg);
        }
    } else if (schluessel == QLatin1String("Entlassart")) {
        if (entlassJahrgangASD.trimmed().isEmpty()) {
            f.oeffnen = false;
            f.meldung = QStringLiteral("Kein Entlassjahrgang definiert");
            f.meldungsTyp = ui::mtError;
        } else {
            f.filter = QStringLiteral("jahrgaenge like ") + jahrgangMuster(entlassJahrgangASD.trimmed());
        }
    }
    return f;
}

} // namespace groups
