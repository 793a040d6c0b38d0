/*
 * Collects the examination rows of the chosen grades, status and term with one joined query and
 * writes each as a line of a semicolon-separated text. Jahrgang_IDs, SJA_ID, Status and Schulform
 * must be set before ExportSchreiben, since they shape the query and its bound values. While
 * walking the rows it numbers the students within their class and looks up the language
 * examinations once per student. The text goes to programme::TextSchreiben only after the last
 * row, so a failed read writes nothing.
 */
#include "exports/programmes/zp10export.h"

#include <QHash>
#include <QTextStream>

#include "core/db/connection.h"
#include "core/util/textfunctions.h"

namespace {

// Positions of the columns in the SELECT of ExportSchreiben. Values are fetched by these numbers,
// so a column added or moved there needs the same change here.
enum ZP10Spalte {
    zKlasse,
    zASDJahrgang,
    zSGL,
    zID,
    zGeschlecht,
    zFoerder1,
    zFoerder2,
    zPruefOrdnung,
    zStatistikKrz,
    zSprache,
    zVornote,
    zSchriftlich,
    zMuendlich,
    zAbschluss,
    zKursart
};

// Gives column i as text; NULL and an index beyond the row both give an empty text.
QString zpText(const QVariantList &r, int i)
{
    const QVariant v = r.value(i);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

int TZP10Export::StatusVon(int index)
{
    // Every other index, including 0 and -1 for no selection, counts as active.
    switch (index) {
    case 1:
        return 9;
    case 2:
        return 8;
    default:
        return 2;
    }
}

bool TZP10Export::ExportSchreiben(const QString &datei, QString *fehler)
{
    m_anzahl = 0;
    if (Jahrgang_IDs.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Bitte wählen Sie mindestens einen Jahrgang aus.");
        return false;
    }
    // The values follow the order of the question marks: status, deletion mark, term, the grades
    // and, for "WB", the branch at the end. A new condition has to add its value at the matching
    // place.
    QVariantList werte{Status, QStringLiteral("-"), SJA_ID};
    QStringList marken;
    for (qint64 id : Jahrgang_IDs) {
        marken << QStringLiteral("?");
        werte << id;
    }
    // The joins are strict: an examination row appears only if the student has a class, a grade
    // and a SchuelerLeistungsdaten row for the same subject in this term. An examination row
    // without a term is accepted too.
    QString sql =
        QStringLiteral(
            "SELECT K.Klasse,J.ASDJahrgang,LA.ASDSchulgliederung,S.ID,S.Geschlecht,LA.Foerderschwerpunkt_ID,"
            "LA.Foerderschwerpunkt2_ID,LA.PruefOrdnung,F.StatistikKrz,F.Unterichtssprache,ZP.Vornote, "
            "ZP.NoteSchriftlich, ZP.NoteMuendlich, ZP.NoteAbschluss, SL.Kursart FROM Klassen K, "
            "EigeneSchule_Jahrgaenge J, SchuelerLernabschnittsdaten LA, Schueler S, EigeneSchule_Faecher F, "
            "SchuelerZP10 ZP, SchuelerLeistungsdaten SL WHERE S.Status=? AND S.Geloescht=? "
            "AND LA.Schueler_ID=S.ID AND LA.Schuljahresabschnitts_ID=? AND LA.WechselNr=0 "
            "AND LA.Jahrgang_ID in (%1) AND ZP.Schueler_ID=S.ID AND (ZP.Schuljahresabschnitts_ID="
            "LA.Schuljahresabschnitts_ID OR ZP.Schuljahresabschnitts_ID IS NULL) AND K.ID=LA.Klassen_ID "
            "AND J.ID=LA.Jahrgang_ID AND F.ID=ZP.Fach_ID AND SL.Abschnitt_ID=LA.ID AND SL.Fach_ID=ZP.Fach_ID")
            .arg(marken.join(QLatin1Char(',')));
    if (Schulform == QLatin1String("WB")) {
        sql += QStringLiteral(" AND LA.ASDSchulgliederung=?");
        werte << QStringLiteral("R02");
    }
    sql += QStringLiteral(" ORDER BY K.Klasse, S.Name, S.Vorname");

    db::ResultSet rs, foerder, pruefungen;
    // The second read runs only if the first succeeded, so lastErrorText belongs to the read that
    // failed.
    if (!m_conn.select(sql, rs, werte) ||
        !m_conn.select(QStringLiteral("SELECT ID, StatistikKrz FROM K_Foerderschwerpunkt"), foerder)) {
        if (fehler)
            *fehler = QStringLiteral("Die Prüfungsdaten konnten nicht gelesen werden: %1")
                          .arg(m_conn.lastErrorText());
        return false;
    }
    QHash<qint64, QString> foerderKrz;
    for (const QVariantList &f : std::as_const(foerder.rows))
        foerderKrz.insert(f.value(0).toLongLong(), zpText(f, 1));

    QString text;
    QTextStream aus(&text);
    // A line with the version stands before the column headings, so the data starts on the third
    // line.
    aus << "Erzeugt mit Version " << Version << "\r\n"
        << "SchulNR;Klasse;ASDJahrgang;SGL;SchuelerNr;Geschlecht;FoerdSP1;FoerdSP2;PruefOrdn;Fach;Vornote;"
           "NoteSchriftl;NoteMuendl;Note;Kursart;Bilingual;Feststellungspruefung;HSAbschluss\r\n";

    // A class name no class has, so that the first row starts a class.
    QString klasse = QStringLiteral("\x01");
    qint64 letzteId = -1;
    int nr = 0;
    QHash<qint64, QStringList> sprachen;
    const auto foerderText = [&](const QVariant &id) {
        if (!id.isValid() || id.isNull())
            return QString();
        // An ID that K_Foerderschwerpunkt does not contain gives an empty text.
        return foerderKrz.value(id.toLongLong());
    };
    const int gesamt = int(rs.rows.size());
    for (int i = 0; i < gesamt; ++i) {
        const QVariantList &r = rs.rows.at(i);
        if (Fortschritt)
            Fortschritt(i + 1, gesamt);
        // A new class restarts the numbering, and clearing letzteId makes its first row count as a
        // new student.
        if (zpText(r, zKlasse) != klasse) {
            klasse = zpText(r, zKlasse);
            nr = 0;
            letzteId = -1;
        }
        const qint64 id = r.value(zID).toLongLong();
        // The exported SchuelerNr is this running number, not the database ID. Further subjects of
        // a student keep it: the IDs 17, 17, 23 give 1, 1, 2.
        if (id != letzteId) {
            ++nr;
            letzteId = id;
        }
        // The result is stored even when it is empty, so a student without language examinations
        // is not queried again for each subject.
        if (!sprachen.contains(id)) {
            if (!m_conn.select(
                    QStringLiteral("Select Sprache from SchuelerSprachpruefungen where Schueler_ID=?"),
                    pruefungen, {id})) {
                if (fehler)
                    *fehler = QStringLiteral("Die Sprachprüfungen konnten nicht gelesen werden: %1")
                                  .arg(m_conn.lastErrorText());
                return false;
            }
            QStringList l;
            for (const QVariantList &p : std::as_const(pruefungen.rows))
                l << zpText(p, 0);
            sprachen.insert(id, l);
        }
        const QString fach = zpText(r, zStatistikKrz);
        QString feststellung;
        // Only the first characters are compared, with case: an examination "F" marks a subject
        // "F7". Empty texts are skipped because at(0) needs a character.
        for (const QString &s : sprachen.value(id))
            if (!s.isEmpty() && !fach.isEmpty() && s.at(0) == fach.at(0))
                feststellung = QStringLiteral("J");
        // A missing language counts as "D"; further down, any language other than "D" puts "J"
        // under "Bilingual".
        QString sprache = zpText(r, zSprache).trimmed();
        if (sprache.isEmpty())
            sprache = QStringLiteral("D");
        const QString pruefOrdnung = zpText(r, zPruefOrdnung);
        QString hs;
        // Looks for the text anywhere in the examination regulation; without either one
        // HSAbschluss stays empty.
        if (pruefOrdnung.contains(QLatin1String("/10A")))
            hs = QStringLiteral("HSA");
        else if (pruefOrdnung.contains(QLatin1String("/10B")))
            hs = QStringLiteral("HSB");

        WriteCsvValue(aus, Schulnr, false);
        WriteCsvValue(aus, programme::TextWert(r.value(zKlasse)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zASDJahrgang)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zSGL)), false);
        WriteCsvValue(aus, nr, false);
        WriteCsvValue(aus, programme::GeschlechtText(r.value(zGeschlecht), true), false);
        WriteCsvValue(aus, foerderText(r.value(zFoerder1)), false);
        WriteCsvValue(aus, foerderText(r.value(zFoerder2)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zPruefOrdnung)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zStatistikKrz)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zVornote)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zSchriftlich)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zMuendlich)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zAbschluss)), false);
        WriteCsvValue(aus, programme::TextWert(r.value(zKursart)), false);
        WriteCsvValue(aus, sprache != QLatin1String("D") ? QStringLiteral("J") : QString(), false);
        WriteCsvValue(aus, feststellung, false);
        WriteCsvValue(aus, hs, true);
    }
    aus.flush();
    if (!programme::TextSchreiben(datei, text, fehler))
        return false;
    // The count covers exported lines, not students, and is set only after the text has been
    // written.
    m_anzahl = gesamt;
    return true;
}
