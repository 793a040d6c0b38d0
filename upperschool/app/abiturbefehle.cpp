/*
 * Runs one Abitur command for a list of students and prints a plain-text report for each to a
 * stream. A command word is first mapped to an enum value, and a database query can supply the
 * student IDs of a year level. The run then loads the students one after another into the same
 * TAbitur object, starts the calculation, and has the writer helpers read the results back from
 * that object's checker. Because this object is shared, its collected messages have to be emptied
 * between students.
 */
#include "upperschool/app/abiturbefehle.h"

#include <QLocale>
#include <cstdlib>

#include "core/db/connection.h"
#include "upperschool/abitur.h"

namespace upperschool {

namespace {

// The German locale sets a decimal comma, so 2.5 with two places becomes "2,50".
QString zahl(double v, int stellen)
{
    return QLocale(QLocale::German).toString(v, 'f', stellen);
}

QString note(double v)
{
    return QLocale(QLocale::German).toString(v, 'f', 1);
}

// Subject, course kind and per Q half-year the points with "+" where the course counts.
void musterSchreiben(const TAbiturBelegPruefer &p, QTextStream &out)
{
    out << QStringLiteral("  Fach  Art   Q1.1  Q1.2  Q2.1  Q2.2  Abifach\n");
    for (const TFachZeile &z : p.fC0()) {
        bool qKurs = false;
        QString art;
        // A subject is listed as soon as one of the four half-years has points or a course kind.
        // The first non-empty kind is shown for the whole row, even if a later half-year has
        // another.
        for (int h = 3; h <= 6; ++h)
            if (z.PU[h] || !z.KA[h].isEmpty()) {
                qKurs = true;
                if (art.isEmpty())
                    art = z.KA[h];
            }
        if (!qKurs)
            continue;
        QString zeile = QStringLiteral("  %1%2").arg(z.FachStatKrz, -6).arg(art, -6);
        for (int h = 3; h <= 6; ++h) {
            // The test asks whether points are present, not whether they are above zero: 0 points
            // print as "00", and only a missing entry gives "--". Seven points in a course that
            // counts become "07+".
            const QString feld =
                z.PU[h] ? QStringLiteral("%1%2")
                              .arg(*z.PU[h], 2, 10, QLatin1Char('0'))
                              .arg(z.MA[h] == QLatin1String("+") ? QLatin1Char('+') : QLatin1Char(' '))
                        : QStringLiteral("--");
            // The negative width pads on the right to six characters, which keeps the values under
            // the header's columns.
            zeile += QStringLiteral("%1").arg(feld, -6);
        }
        if (z.Abiturfach > 0)
            zeile += QString::number(z.Abiturfach);
        // Trimming drops the padding at the end of the row but also the indentation, which is
        // therefore put back.
        out << zeile.trimmed().prepend(QStringLiteral("  ")) << '\n';
    }
}

void blockISchreiben(const TAbiturRec &e, QTextStream &out)
{
    out << QStringLiteral("Block I: %1 Kurse (GK %2, LK gewichtet %3), Defizite %4 (LK %5), Punktsumme %6, "
                          "Durchschnitt %7\n")
               .arg(e.Kurszahl_I)
               .arg(e.Kurszahl_I_GK)
               .arg(e.Kurszahl_I_LK)
               .arg(e.Defizite_I)
               .arg(e.LK_Defizite_I)
               .arg(e.Punktsumme_I)
               .arg(zahl(e.Durchschnitt_I, 2));
    // Everything except an explicit admission flag is reported as not admitted.
    out << (e.Ergebnisse.contains(aeZugelassen) ? QStringLiteral("Zulassung: zugelassen\n")
                                                : QStringLiteral("Zulassung: nicht zugelassen\n"));
}

void blockIISchreiben(const TAbiturBelegPruefer &p, QTextStream &out)
{
    const TAbiturRec &e = p.AbiturErgebnisse();
    out << QStringLiteral("Block II: Punktsumme %1, Defizite %2 (LK %3)\n")
               .arg(e.Punktsumme_II)
               .arg(e.Defizite_II)
               .arg(e.LK_Defizite_II);
    // The result flags form a set, so the order of the tests decides. A missing performance
    // outranks both verdicts, failing outranks passing, and the oral examination is mentioned only
    // if none of those flags is set.
    QString ergebnis;
    if (e.Ergebnisse.contains(aeLeistungFehlt))
        ergebnis = p.FehlendeLeistungText();
    else if (e.Ergebnisse.contains(aeNichtBestanden))
        ergebnis = QStringLiteral("nicht bestanden");
    else if (e.Ergebnisse.contains(aeBestanden))
        ergebnis = QStringLiteral("bestanden");
    else if (e.Bestehenspruefung)
        ergebnis = QStringLiteral("mündliche Bestehensprüfung notwendig");
    else
        ergebnis = QStringLiteral("offen");
    out << QStringLiteral("Ergebnis: %1\n").arg(ergebnis);
    out << QStringLiteral("Gesamtpunktzahl %1, Note %2").arg(e.Punktsumme_Abi).arg(note(e.Abiturnote));
    // A better grade of 0 means there are no neighbouring grades to print, and it suppresses the
    // worse one too. The distance to the worse grade is printed without its sign, so -4 appears as
    // "4 Punkten weniger".
    if (e.Abiturnote_Besser != 0)
        out << QStringLiteral(", Note %1 mit %2 Punkten mehr, Note %3 mit %4 Punkten weniger")
                   .arg(note(e.Abiturnote_Besser))
                   .arg(e.Punktabstand_Besser)
                   .arg(note(e.Abiturnote_Schlechter))
                   .arg(std::abs(e.Punktabstand_Schlechter));
    out << '\n';
}

} // namespace

// The match is exact and case-sensitive, so "Zulassung" is rejected. On false, *befehl keeps its
// old value; on a match it is written without a null check, so callers must pass a valid pointer.
bool AbiturBefehlAusText(const QString &text, AbiturBefehl *befehl)
{
    static const std::pair<const char *, AbiturBefehl> befehle[] = {{"markieren", AbiturBefehl::Markieren},
                                                                    {"zulassung", AbiturBefehl::Zulassung},
                                                                    {"pruefungen", AbiturBefehl::Pruefungen},
                                                                    {"ergebnis", AbiturBefehl::Ergebnis}};
    for (const auto &[name, b] : befehle)
        if (text == QLatin1String(name)) {
            *befehl = b;
            return true;
        }
    return false;
}

// An empty list can mean a failed query or simply no matching students. Only the failure writes to
// fehler, so a caller who needs the difference must pass a string and inspect it.
QList<int> SchuelerDerStufe(db::Connection &connection, const QString &stufe, QString *fehler)
{
    QList<int> ids;
    db::ResultSet rs;
    // The two placeholders are bound in order: year level, then the "+" deletion mark. The
    // separate null test is needed because comparing null with <> is not true in SQL, which would
    // drop students without any mark.
    if (!connection.select(
            QStringLiteral("select S.ID, A.PruefOrdnung from Schueler S, SchuelerLernabschnittsdaten A, "
                           "EigeneSchule E, EigeneSchule_Jahrgaenge J where "
                           "S.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID and A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 and "
                           "J.ID=A.Jahrgang_ID and J.ASDJahrgang=? and S.Status=2 and (S.Geloescht is null "
                           "or S.Geloescht<>?) order by S.Name, S.Vorname, S.ID"),
            rs, {stufe, QStringLiteral("+")})) {
        if (fehler)
            *fehler = connection.lastErrorText();
        return ids;
    }
    // Only students under a G8 or G9 examination regulation are kept. The join may return a
    // student more than once; the first accepted row fixes the place in the name order and later
    // ones are skipped.
    for (const QVariantList &r : rs.rows) {
        const QString po = r.at(1).toString();
        if ((IstG8Pruefungsordnung(po) || IstG9Pruefungsordnung(po)) && !ids.contains(r.at(0).toInt()))
            ids << r.at(0).toInt();
    }
    return ids;
}

// Returns false if the transaction cannot start, a student fails to load or a database error is
// among the messages. A failed examination does not affect it, and an error with one student does
// not stop the loop.
bool AbiturBefehlAusfuehren(TAbitur &abitur, db::Connection &connection, AbiturBefehl befehl,
                            const QList<int> &ids, const AbiturBefehlOptionen &optionen, QTextStream &out)
{
    // Group mode: the messages of all students are collected, nothing is asked in between.
    abitur.setZeigeMeldungen(false);
    abitur.setBelegungSFehlerIgnorieren(false);
    abitur.setRueckfrage([](const QString &) { return false; });
    // Messages left from earlier use would otherwise show up in the first student's report.
    abitur.MeldungenLeeren();
    // Without writing, the driver's statements run inside this transaction and are undone.
    if (!optionen.schreiben && !connection.begin()) {
        out << QStringLiteral("Datenbankfehler: %1\n").arg(connection.lastErrorText());
        return false;
    }
    bool ok = true;
    bool erster = true;
    for (const int id : ids) {
        if (!erster)
            out << '\n';
        erster = false;
        if (!abitur.setSchueler_ID(id))
            ok = false;
        out << QStringLiteral("%1 (ID %2)\n").arg(abitur.SchuelerName()).arg(id);
        TAbiturBelegPruefer &p = abitur.DerAbiPruefer();
        bool blockII = false;
        bool gerechnet = true;
        switch (befehl) {
        case AbiturBefehl::Markieren:
            out << (abitur.KurseMarkieren() ? QStringLiteral("Markierungen übernommen\n")
                                            : QStringLiteral("Keine Markierungen übernommen\n"));
            // Marking alone yields no block results to print, so the report keeps to the course
            // pattern, the optional tree and the messages.
            gerechnet = false;
            break;
        case AbiturBefehl::Zulassung:
            abitur.ZulassungPruefen(true);
            gerechnet = !p.AbiturErgebnisse().Ergebnisse.isEmpty();
            break;
        case AbiturBefehl::Pruefungen:
            abitur.MuendlichePruefungen(false);
            blockII = true;
            break;
        case AbiturBefehl::Ergebnis:
            abitur.EndergebnisBerechnen();
            blockII = true;
            break;
        }
        // An empty result set means nothing was calculated, and the block lines are then left out.
        gerechnet = gerechnet && !p.AbiturErgebnisse().Ergebnisse.isEmpty();
        musterSchreiben(p, out);
        if (gerechnet) {
            blockISchreiben(p.AbiturErgebnisse(), out);
            if (blockII)
                blockIISchreiben(p, out);
        }
        if (optionen.baum) {
            // The tree as the marking left it when its search ended; the marking resets the
            // search tree itself afterwards.
            const QStringList baum = p.slAbiErgebnisListe.zeilen();
            out << QStringLiteral("Suchbaum:\n");
            for (const QString &z : baum)
                out << "  " << z << '\n';
        }
        const QStringList meldungen = abitur.Meldungen();
        if (!meldungen.isEmpty()) {
            out << QStringLiteral("Meldungen:\n");
            for (const QString &m : meldungen) {
                // Database errors inside the calculations are recognised by the start of their
                // message text, so this prefix must match the wording used where the messages are
                // created.
                if (m.startsWith(QLatin1String("Datenbankfehler")))
                    ok = false;
                out << "  " << m << '\n';
            }
        }
        abitur.MeldungenLeeren();
    }
    // This undoes the changes of all students together, after the last report. With writing
    // enabled no transaction was opened here, so there is nothing to end.
    if (!optionen.schreiben)
        connection.rollback();
    return ok;
}

} // namespace upperschool
