/*
 * Writes a semicolon-separated UTF-8 file of the students with status 2 whose record in the given
 * term is marked with meldungBAN. Exportieren checks right, file name and connection, reads
 * everything with one select, turns each row into nine fields through the small helpers and writes
 * the file at the end. Darf must be set beforehand, or nothing is exported; AbgangsartB and
 * Berufskolleg influence only the last column. Count, cleaned names and error text are reset at
 * every start and describe the latest run.
 */
#include "exchange/banexport.h"

#include <QDate>
#include <QVariant>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"

namespace banexport {

namespace {

constexpr int kRechtBanExport = 42;

// A null or non-numeric value becomes 0 in toInt and so falls into the default as well.
QString banGeschlecht(const QVariant &wert)
{
    // Any other code gives "w", as the portal file has always been written.
    switch (wert.toInt()) {
    case 3:
        return QStringLiteral("m");
    case 5:
        return QStringLiteral("d");
    case 6:
        return QStringLiteral("o");
    default:
        return QStringLiteral("w");
    }
}

// Tries the variant's own date first, then the first ten characters as an ISO date, which covers
// text with a time behind it: "2008-05-17 ..." gives "17.05.2008". Null or unreadable values give
// an empty field.
QString banDatum(const QVariant &wert)
{
    if (wert.isNull())
        return {};
    QDate d = wert.toDate();
    if (!d.isValid())
        d = QDate::fromString(wert.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// The nine titles must stay in step with the order of felder in Exportieren, as nothing links the
// two.
QString Kopfzeile()
{
    return QStringLiteral("Name;Vorname;Geburtsdatum;Geschlecht;Wohnort;PLZ;Straße;Hausnummer;"
                          "voraussichtlich erreichter Abschluss");
}

// Starts from "A", which also remains when there is no Abschluss, no lookup function or no hit.
QString Abschlusscode(const QString &abschluss, const TAbgangsartSuche &abgangsartB, bool berufskolleg,
                      const QString &lsEntlassArt)
{
    QString code = QStringLiteral("A");
    if (!abschluss.isEmpty() && abgangsartB) {
        // A two-character result loses its first character, so "0F" gives "F"; any other length is
        // taken whole.
        if (const std::optional<QString> b = abgangsartB(abschluss))
            code = b->size() == 2 ? b->mid(1) : *b;
    }
    // Applies whenever the code is "A", whether by default or from the lookup; a different code
    // found above is not replaced.
    if (berufskolleg && code == u"A" && !lsEntlassArt.isEmpty())
        code = lsEntlassArt;
    return code.trimmed();
}

TBanExport::TBanExport(db::Connection *con) : FCon(con) {}

bool TBanExport::Exportieren(int abschnittID, const QString &datei)
{
    FAnzahl = 0;
    FBereinigt.clear();
    FFehler.clear();
    // A missing callback counts as a refusal.
    if (!Darf || !Darf(kRechtBanExport)) {
        FFehler = QStringLiteral("Sie haben nicht das Recht, Daten zu exportieren.");
        return false;
    }
    if (datei.isEmpty()) {
        FFehler = QStringLiteral("Bitte wählen Sie eine Exportdatei aus");
        return false;
    }
    if (!FCon) {
        FFehler = QStringLiteral("Keine Verbindung zur Schuldatenbank.");
        return false;
    }
    // Left join: a student without a place stays in the file, with empty place fields.
    db::ResultSet rs;
    if (!FCon->select(
            QStringLiteral(
                "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.LSEntlassArt, "
                "S.Strassenname, S.HausNr, O.Bezeichnung as Ort, O.PLZ, L.Abschluss, L.AbschlussArt "
                "from SchuelerLernabschnittsdaten L join Schueler S on L.Schueler_ID = S.ID "
                "left join K_Ort O on O.ID = S.Ort_ID "
                "where S.Status = 2 and L.Schuljahresabschnitts_ID = ? and L.meldungBAN = 1 "
                "order by S.Name, S.Vorname"),
            rs, {abschnittID})) {
        FFehler =
            QStringLiteral("Die Schülerdaten konnten nicht gelesen werden: %1").arg(FCon->lastErrorText());
        return false;
    }
    QStringList zeilen{Kopfzeile()};
    // Looks columns up by name, so the select may be reordered, and turns null into an empty
    // field.
    const auto text = [&rs](const QVariantList &r, const char *spalte) {
        const QVariant v = r.value(rs.indexOf(QLatin1String(spalte)));
        return v.isNull() ? QString() : v.toString();
    };
    for (const QVariantList &r : rs.rows) {
        QStringList felder{text(r, "Name"),
                           text(r, "Vorname"),
                           banDatum(r.value(rs.indexOf(QStringLiteral("Geburtsdatum")))),
                           banGeschlecht(r.value(rs.indexOf(QStringLiteral("Geschlecht")))),
                           text(r, "Ort"),
                           text(r, "PLZ"),
                           text(r, "Strassenname"),
                           text(r, "HausNr"),
                           Abschlusscode(text(r, "Abschluss").trimmed(), AbgangsartB, Berufskolleg,
                                         text(r, "LSEntlassArt").trimmed())};
        // The fields are not quoted: a ";" inside a value would shift the columns.
        bool bereinigt = false;
        for (QString &f : felder)
            if (f.contains(QLatin1Char(';'))) {
                f.replace(QLatin1Char(';'), QLatin1Char(' '));
                bereinigt = true;
            }
        // One entry per student, however many fields were changed; the name is cleaned the same
        // way so that it matches the file.
        if (bereinigt)
            FBereinigt << text(r, "Name").replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(", ") +
                              text(r, "Vorname").replace(QLatin1Char(';'), QLatin1Char(' '));
        zeilen << felder.join(QLatin1Char(';')).trimmed();
        ++FAnzahl;
    }
    QString fehler;
    // Nothing is written until all rows are ready. On failure the count returns to 0, so it cannot
    // be taken for exported students.
    if (!util::AnsiTextFile::write(datei, zeilen, util::TextEncoding::Utf8, &fehler)) {
        FFehler = fehler;
        FAnzahl = 0;
        return false;
    }
    return true;
}

} // namespace banexport
