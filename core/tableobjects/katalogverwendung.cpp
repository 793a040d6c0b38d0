/*
 * Finds the rows that still point at a catalogue entry. A fixed table pairs each catalogue with
 * the columns that hold its IDs; KatalogVerweise filters it by catalogue name, and
 * KatalogVerwendung runs one count per match on the given connection and turns counts above zero
 * into texts. Nothing is written and no state is kept apart from the constant table, so a new link
 * column only needs a new entry there.
 */
#include "core/tableobjects/katalogverwendung.h"

#include <array>

#include "core/db/connection.h"
#include "core/db/field.h"

namespace {

// One entry per referring column, so a catalogue with several link columns appears several times:
// K_Ort has five entries, K_Religion one.
struct TKatalogVerweise
{
    const char *katalog;
    TKatalogVerweis verweis;
};

// The link columns of the school database that point at a catalogue edited in the generic
// editor. Consents, tick-box phrases and the contacts of an address go with their catalogue
// row on purpose, so they are not listed.
const std::array<TKatalogVerweise, 27> &Verweise()
{
    // Built once, on the first call. The size in the type has to follow the list: a longer list
    // does not compile, and a shorter one fills up with entries whose names are null pointers.
    static const std::array<TKatalogVerweise, 27> verweise = {{
        {"K_Religion", {"Schueler", "Religion_ID", "Schüler"}},
        {"K_ErzieherArt", {"SchuelerErzAdr", "ErzieherArt_ID", "Erziehungsberechtigte"}},
        {"K_Foerderschwerpunkt", {"Schueler", "Foerderschwerpunkt_ID", "Schüler"}},
        {"K_Foerderschwerpunkt", {"Schueler", "Foerderschwerpunkt2_ID", "Schüler (2. Förderschwerpunkt)"}},
        {"K_Foerderschwerpunkt", {"SchuelerLernabschnittsdaten", "Foerderschwerpunkt_ID", "Lernabschnitte"}},
        {"K_Foerderschwerpunkt",
         {"SchuelerLernabschnittsdaten", "Foerderschwerpunkt2_ID", "Lernabschnitte (2. Förderschwerpunkt)"}},
        {"K_FahrschuelerArt", {"Schueler", "Fahrschueler_ID", "Schüler"}},
        {"K_TelefonArt", {"SchuelerTelefone", "TelefonArt_ID", "Telefonnummern"}},
        {"K_Sportbefreiung", {"Schueler", "Sportbefreiung_ID", "Schüler"}},
        {"K_EinschulungsArt", {"Schueler", "Einschulungsart_ID", "Schüler"}},
        {"K_Haltestelle", {"Schueler", "Haltestelle_ID", "Schüler"}},
        {"K_Kindergarten", {"Schueler", "Kindergarten_ID", "Schüler"}},
        {"K_Schwerpunkt", {"Schueler", "Schwerpunkt_ID", "Schüler"}},
        {"K_Schwerpunkt", {"SchuelerLernabschnittsdaten", "Schwerpunkt_ID", "Lernabschnitte"}},
        {"K_Vermerkart", {"SchuelerVermerke", "VermerkArt_ID", "Vermerke"}},
        {"K_Adressart", {"K_AllgAdresse", "AdressArt_ID", "allgemeine Adressen"}},
        {"K_AllgAdresse", {"Schueler_AllgAdr", "Adresse_ID", "Zuordnungen von Schülern"}},
        {"K_Ort", {"Schueler", "Ort_ID", "Schüler"}},
        {"K_Ort", {"SchuelerErzAdr", "ErzOrt_ID", "Erziehungsberechtigte"}},
        {"K_Ort", {"K_Lehrer", "Ort_ID", "Lehrkräfte"}},
        {"K_Ort", {"K_AllgAdresse", "AllgAdrOrt_ID", "allgemeine Adressen"}},
        {"K_Ort", {"K_Ortsteil", "Ort_ID", "Ortsteile"}},
        {"K_Ortsteil", {"Schueler", "Ortsteil_ID", "Schüler"}},
        {"K_Ortsteil", {"SchuelerErzAdr", "ErzOrtsteil_ID", "Erziehungsberechtigte"}},
        {"K_Ortsteil", {"K_AllgAdresse", "AllgOrtsteil_ID", "allgemeine Adressen"}},
        {"K_Einzelleistungen", {"SchuelerEinzelleistungen", "Art_ID", "Teilleistungen"}},
        {"K_Einzelleistungen", {"EigeneSchule_FachTeilleistungen", "Teilleistung_ID", "Fächer"}},
    }};
    return verweise;
}

} // namespace

QList<TKatalogVerweis> KatalogVerweise(const QString &katalogTabelle)
{
    // The entries keep their order from the table, which is also the order of the texts shown
    // later. "k_ortsteil" gives the Schueler, SchuelerErzAdr and K_AllgAdresse entries.
    QList<TKatalogVerweis> out;
    for (const TKatalogVerweise &v : Verweise())
        if (katalogTabelle.compare(QLatin1String(v.katalog), Qt::CaseInsensitive) == 0)
            out << v.verweis;
    return out;
}

QStringList KatalogVerwendung(db::Connection &con, const QString &katalogTabelle, const QVariant &id)
{
    QStringList out;
    // A row without an ID cannot be referred to, and a comparison with NULL matches no row in SQL,
    // so the counts are spared.
    if (db::isNullValue(id))
        return out;
    // Each column is counted by itself. A student with the same Foerderschwerpunkt in both columns
    // therefore counts once under "Schüler" and once under "Schüler (2. Förderschwerpunkt)".
    for (const TKatalogVerweis &v : KatalogVerweise(katalogTabelle)) {
        // Names from the list above, the ID bound.
        const QVariant n = con.scalar(QStringLiteral("select count(*) from %1 where %2=?")
                                          .arg(QLatin1String(v.tabelle), QLatin1String(v.spalte)),
                                      {id});
        // Columns without a hit give no text, so an empty list means no reference was found. The
        // labels contain umlauts and are decoded as UTF-8, while the plain ASCII table and column
        // names above can go through QLatin1String.
        if (n.isValid() && n.toLongLong() > 0)
            out << QStringLiteral("%1 %2").arg(n.toLongLong()).arg(QString::fromUtf8(v.bezeichnung));
    }
    return out;
}
