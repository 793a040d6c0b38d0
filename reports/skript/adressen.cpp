// Script functions of the address lists: the address kind or a general address chosen in the
// category dialog, and the address queries narrowed by name or kind. Conditions are texts of the
// data sets' filter language with quoted values; the class addresses' kind goes into their
// statement only as the ID read from the address kinds.

#include <QRegularExpression>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/filterexpression.h"
#include "core/db/query.h"
#include "formula/parsererrors.h"
#include "reports/dmreports.h"
#include "reports/skript/kategoriedialog.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript::adressen {

const QString ModulDMR = QStringLiteral("DMR");
const QString AllgemeineAdressen = QStringLiteral("qryAllgemeineAdressen");
const QString AdressenUndSchueler = QStringLiteral("qryAllgAdresseUndSchueler");
const QString KlassenAdressen = QStringLiteral("qryAllgAdresseZurKlasse");

TdmReports &datenModul(Aufruf &a)
{
    if (!a.lauf().daten)
        throw formula::EConvertError(QStringLiteral("Die Berichtsdaten stehen hier nicht zur Verfügung."));
    return *a.lauf().daten;
}

db::Query &abfrage(TdmReports &dm, const QString &name)
{
    db::Query *q = dm.QueryByName(name);
    if (!q)
        throw formula::EConvertError(QStringLiteral("Die Abfrage \"%1\" gibt es nicht.").arg(name));
    return *q;
}

bool istZahlfeld(const db::Field *feld)
{
    if (!feld)
        return false;
    switch (feld->dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc:
    case db::FieldType::Float:
        return true;
    default:
        return false;
    }
}

// "Feld=Wert": texts quoted; a number field takes a number as it is, anything else quoted, so
// that no value can change the expression.
QString bedingung(const db::Dataset &d, const QString &feldName, const QString &wert)
{
    if (istZahlfeld(d.fieldByName(feldName))) {
        bool zahl = false;
        wert.trimmed().toDouble(&zahl);
        if (zahl)
            return feldName + QLatin1Char('=') + wert.trimmed();
    }
    return feldName + QLatin1Char('=') + db::FilterExpression::quote(wert);
}

// Joins the condition to the query's filter with " AND " and switches the filter on. A condition
// the data set cannot evaluate leaves the filter as it was and reaches the script as an error.
void bedingungAnfuegen(db::Dataset &d, const QString &feldName, const QString &wert)
{
    const QString alt = d.filter();
    const bool warAn = d.isFiltered();
    d.setFiltered(false);
    const QString b = bedingung(d, feldName, wert);
    const QString neu = alt.isEmpty() ? b : alt + QStringLiteral(" AND ") + b;
    if (d.setFilter(neu) && d.setFiltered(true))
        return;
    const QString fehler = d.lastError();
    d.setFiltered(false);
    d.setFilter(alt);
    d.setFiltered(warAn);
    throw formula::EConvertError(fehler);
}

void filterLoeschen(db::Dataset &d)
{
    d.setFiltered(false);
    d.setFilter(QString());
}

// The ID of the address kind with that name (capitals ignored); -1 when none has it.
int adressartId(TdmReports &dm, const QString &art)
{
    db::Query &arten = abfrage(dm, QStringLiteral("qryAdressArt"));
    const bool warOffen = arten.isActive();
    if (!warOffen && !arten.open())
        throw formula::EConvertError(arten.lastError());
    int id = -1;
    for (arten.first(); !arten.eof(); arten.next()) {
        if (arten.fieldByName(QStringLiteral("Bezeichnung"))->asString().compare(art, Qt::CaseInsensitive) == 0) {
            id = arten.fieldByName(QStringLiteral("ID"))->asInteger();
            break;
        }
    }
    if (!warOffen)
        arten.close();
    return id;
}

// The ID of the report data module's current class record; null when there is none.
QVariant aktuelleKlasse(TdmReports &dm)
{
    db::Query *k = dm.QueryByName(QStringLiteral("qryVersetzung"));
    if (!k || !k->isActive() || k->isEmpty())
        return {};
    return k->fieldByName(QStringLiteral("ID"))->asInteger();
}

// The class the class addresses were last opened for.
QVariant letzteKlasse(TdmReports &dm)
{
    TTessilSQLHolder &h = dm.ReportSQLHolder();
    const int i = h.IndexOf(ModulDMR, KlassenAdressen);
    if (i < 0)
        return {};
    const QVariantList &werte = h.Info(i).FReplValues;
    return werte.isEmpty() ? QVariant() : werte.first();
}

const QRegularExpression &artBedingungMuster()
{
    static const QRegularExpression re(QStringLiteral(" AND KA\\.AdressArt_ID=-?\\d+$"));
    return re;
}

// Closes the class addresses, sets kind and class, and opens them again; an error is shown by the
// statement store and the query stays closed. An empty kind gives the addresses of every kind.
void klassenAdressenOeffnen(TdmReports &dm, const QString &art, QVariant klasse)
{
    db::Query &q = abfrage(dm, KlassenAdressen);
    TTessilSQLHolder &h = dm.ReportSQLHolder();
    QString sql = h.SQLText(ModulDMR, KlassenAdressen);
    sql.remove(artBedingungMuster());
    if (!art.isEmpty())
        sql += QStringLiteral(" AND KA.AdressArt_ID=%1").arg(adressartId(dm, art));
    q.close();
    h.SetSQL(ModulDMR, KlassenAdressen, sql, QStringLiteral("I"));
    if (!klasse.isValid() || klasse.isNull())
        klasse = 0; // no class yet: no addresses
    h.SetParamValues(&q, ModulDMR, {klasse}, true);
}

bool zielAlleAdressen(const QString &ziel)
{
    return ziel.compare(QLatin1String("ALLEADRESSEN"), Qt::CaseInsensitive) == 0;
}

bool zielKlassenAdressen(const QString &ziel)
{
    return ziel.compare(QLatin1String("KlassenADRESSEN"), Qt::CaseInsensitive) == 0;
}

const bool registriert = FunktionenRegistrieren({
    {"TKlassenAdressArtFunction", "SetzeKlassenAdressart", Kategorie::KelvTessil,
     "Procedure SetzeKlassenAdressArt(const AdressArt: String);",
     [](Aufruf &a) {
         TdmReports &dm = datenModul(a);
         QVariant klasse = letzteKlasse(dm);
         if (!klasse.isValid())
             klasse = aktuelleKlasse(dm);
         klassenAdressenOeffnen(dm, a.text(0), klasse);
         return formula::Variant();
     }},
    {"TGetAdressArtFunction", "SelectAdressart", Kategorie::KelvTessil, "function SelectAdressArt: String;",
     [](Aufruf &a) {
         const QString betrieb = QStringLiteral("Betrieb");
         return formula::Variant(KategorieWaehlen(abfrage(datenModul(a), QStringLiteral("qryAdressArt")),
                                                  QStringLiteral("Bezeichnung"), QStringLiteral("AdressArt wählen"),
                                                  betrieb, betrieb, a.lauf().dialogParent));
     }},
    {"TSetAdresseFunction", "FilterAdresse", Kategorie::KelvTessil, "procedure FilterAdresse(aAdresse: String);",
     [](Aufruf &a) {
         bedingungAnfuegen(abfrage(datenModul(a), AllgemeineAdressen), QStringLiteral("AllgAdrName1"), a.text(0));
         return formula::Variant();
     }},
    {"TSetAdressArtFunction", "FilterAdressArt", Kategorie::KelvTessil,
     "procedure FilterAdressArt(aAdressArt: String);",
     [](Aufruf &a) {
         bedingungAnfuegen(abfrage(datenModul(a), AllgemeineAdressen), QStringLiteral("AllgAdrAdressArt"),
                           a.text(0));
         return formula::Variant();
     }},
    {"TSetSchuelerAdressArtFunction", "FilterSchuelerAdressArt", Kategorie::KelvTessil,
     "procedure FilterSchuelerAdressArt(aAdressArt: String);",
     [](Aufruf &a) {
         datenModul(a).SchuelerAdressenAufAdressartFiltern(a.text(0));
         return formula::Variant();
     }},
    {"TResetFilterFunction", "ResetAdressFilter", Kategorie::KelvTessil, "procedure ResetAdressFilter;",
     [](Aufruf &a) {
         filterLoeschen(abfrage(datenModul(a), AllgemeineAdressen));
         return formula::Variant();
     }},
    {"TSetAdressArtFunction2", "SetAdressArt", Kategorie::KelvTessil,
     "procedure SetAdressart(aZiel, aAdressArt: String);",
     [](Aufruf &a) {
         const QString ziel = a.text(0);
         if (zielAlleAdressen(ziel)) {
             bedingungAnfuegen(abfrage(datenModul(a), AdressenUndSchueler), QStringLiteral("AllgAdrAdressArt"),
                               a.text(1));
         } else if (zielKlassenAdressen(ziel)) {
             TdmReports &dm = datenModul(a);
             klassenAdressenOeffnen(dm, a.text(1), aktuelleKlasse(dm));
         }
         return formula::Variant();
     }},
    {"TResetAdressArtFunction2", "ResetAdressArt", Kategorie::KelvTessil, "procedure ResetAdressart(aZiel: String);",
     [](Aufruf &a) {
         const QString ziel = a.text(0);
         if (zielAlleAdressen(ziel))
             filterLoeschen(abfrage(datenModul(a), AdressenUndSchueler));
         else if (zielKlassenAdressen(ziel))
             filterLoeschen(abfrage(datenModul(a), KlassenAdressen));
         return formula::Variant();
     }},
    {"TGetAdresseFunction", "SelectAdressName", Kategorie::EingabeUndAuswahl, "function SelectAdressName: String;",
     [](Aufruf &a) {
         return formula::Variant(KategorieWaehlen(abfrage(datenModul(a), AllgemeineAdressen),
                                                  QStringLiteral("AllgAdrName1"),
                                                  QStringLiteral("Allgemeine Adresse"), QString(), QString(),
                                                  a.lauf().dialogParent));
     }},
});

} // namespace reports::skript::adressen
