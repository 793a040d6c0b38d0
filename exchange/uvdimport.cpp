/*
 * Turns the lines of a lesson distribution into database rows. Importieren reads the file and
 * passes its lines to ImportierenZeilen, which finds the columns by their header names, drops
 * lines through ZeilenFiltern, loads the catalogues and matches each remaining line against them.
 * A matched line updates or inserts SchuelerLeistungsdaten rows or inserts a Kurse row, depending
 * on the class's stage, the school's form and SekIIKurse. A line that fails a check adds to
 * FMeldungen and the loop goes on, while a failed read sets FFehler and ends the run.
 * AktAbschnittID, Schulform and SekIIKurse must be set before the call.
 */
#include "exchange/uvdimport.h"

#include <cmath>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/util/ansitextfile.h"
#include "core/util/schoolfunctions.h"
#include "exchange/fachpruefer.h"

namespace uvdimport {

const QString kSavepoint = QStringLiteral("tessil_uvd_zeile");
const QString kEndung = QStringLiteral(" nicht gefunden oder als \"nicht Sichtbar\" Markiert");

// The line's statements under one savepoint: a failure takes back the whole line.
struct ZeilenSicherung
{
    db::Connection &con;
    // True only while the savepoint is open. Both ways of ending it clear the flag, so the
    // destructor does nothing after behalten() and rolls back when a line is left without a
    // decision.
    bool aktiv = false;
    explicit ZeilenSicherung(db::Connection &c) : con(c)
    {
        aktiv = con.execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
    }
    void behalten()
    {
        if (aktiv)
            con.execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        aktiv = false;
    }
    void zuruecknehmen()
    {
        // ROLLBACK TO undoes the statements but leaves the savepoint itself in place, so it is
        // released as well; the next line opens one with the same name.
        if (aktiv && con.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint))
            con.execute(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        aktiv = false;
    }
    ~ZeilenSicherung() { zuruecknehmen(); }
};

// Covers both a column missing from the header (sp is -1) and a line shorter than the header: each
// reads as an empty string, so callers need no range checks of their own.
QString feld(const QStringList &felder, int sp)
{
    return sp >= 0 && sp < felder.size() ? felder.at(sp) : QString();
}

// Inserts a row with the next key of the table; a duplicate key (another user took it) is tried
// once more with a fresh key.
bool mitNeuemSchluessel(db::Connection &con, TPrimaryKeyManager &schluessel, const QString &tabelle,
                        const QStringList &spalten, const QVariantList &werte, QString &fehler)
{
    QStringList fragen;
    // The loop runs one step past the column count because ID comes first: two columns give
    // "(ID,A,B) VALUES (?,?,?)". The values must therefore stand in the same order as spalten.
    for (qsizetype i = 0; i <= spalten.size(); ++i)
        fragen << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (ID,%2) VALUES (%3)")
                            .arg(tabelle, spalten.join(QLatin1Char(',')), fragen.join(QLatin1Char(',')));
    for (int versuch = 0; versuch < 2; ++versuch) {
        const qint64 id = schluessel.GetNewID(tabelle, QStringLiteral("ID"));
        if (id <= 0) {
            fehler = schluessel.ErrorMessage();
            return false;
        }
        QVariantList alle{id};
        alle += werte;
        if (con.execute(sql, alle))
            return true;
        fehler = con.lastErrorText();
        // Only a duplicate key is worth a second attempt with a new ID; another error would come
        // back the same way. After the second duplicate the loop ends and fehler holds the last
        // error text.
        if (!con.lastError().isDuplicateKey())
            return false;
    }
    return false;
}

} // namespace uvdimport

TUVDImport::TUVDImport(db::Connection *con) : FCon(con) {}

// Empty fields are kept, so a field's position still matches the header: "5a;;3" gives three
// fields with the middle one empty.
QStringList TUVDImport::FelderTrennen(const QString &zeile)
{
    return zeile.split(QLatin1Char(';'));
}

QString TUVDImport::OhneAnfuehrung(const QString &wert)
{
    QString s = wert;
    return s.remove(QLatin1Char('"'));
}

// Takes the part before the first comma and cuts off what follows a decimal point: "3,5" gives 3
// and "2.7" gives 2. An empty or non-numeric value returns false and leaves stunden unchanged.
bool TUVDImport::Wochenstunden(const QString &wert, int &stunden)
{
    const QString vorKomma = wert.section(QLatin1Char(','), 0, 0).trimmed();
    bool ok = false;
    const double d = vorKomma.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    stunden = int(std::trunc(d));
    return true;
}

// A line's key is its Fachintern value or, if that is blank, its Fach value. A line without a key
// is dropped, and so is one whose successor is empty in the column the key came from; the last
// line has no successor and needs only its key. With the Fach values "D", "", "M" and no
// Fachintern, the first line goes because of the empty one after it, the second for lack of a key,
// and only "M" stays.
QList<QStringList> TUVDImport::ZeilenFiltern(const QList<QStringList> &daten, int spFach, int spFachintern)
{
    QList<QStringList> behalten;
    for (qsizetype i = 0; i < daten.size(); ++i) {
        const QStringList &f = daten.at(i);
        const QString intern = OhneAnfuehrung(uvdimport::feld(f, spFachintern)).trimmed();
        const int sp = intern.isEmpty() ? spFach : spFachintern;
        const QString schluessel =
            intern.isEmpty() ? OhneAnfuehrung(uvdimport::feld(f, spFach)).trimmed() : intern;
        if (schluessel.isEmpty())
            continue;
        if (i == daten.size() - 1 || !OhneAnfuehrung(uvdimport::feld(daten.at(i + 1), sp)).isEmpty())
            behalten << f;
    }
    return behalten;
}

// With einmal set, a text is collected once per run, so an unknown class that occurs in thirty
// lines gives one message. The comparison uses the finished text, including the value filled into
// it.
void TUVDImport::meldung(const QString &text, bool einmal)
{
    if (einmal) {
        if (FEinmal.contains(text))
            return;
        FEinmal.insert(text);
    }
    FMeldungen << text;
}

// Loads the rows that the lines are matched against, so that matching needs no query per line.
// Where the first match is taken, as for classes and teachers, the order by Sortierung and ID
// decides between equal abbreviations. A failed select returns false, and the caller takes the
// text from the connection.
bool TUVDImport::kataloge()
{
    db::ResultSet rs;
    if (!FCon->select(
            QStringLiteral("select ASDKlasse, Klasse, Jahrgang_ID from Klassen where Sichtbar='+' and "
                           "Schuljahresabschnitts_ID=? order by Sortierung, ID"),
            rs, {AktAbschnittID}))
        return false;
    for (const QVariantList &r : rs.rows)
        FKlassen.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toInt()});
    if (!FCon->select(QStringLiteral("select ID, SekStufe, ASDJahrgang from EigeneSchule_Jahrgaenge"), rs))
        return false;
    // Keyed by ID because a class refers to its grade by Jahrgang_ID; the stage found here later
    // decides between grade rows and courses.
    for (const QVariantList &r : rs.rows)
        FJahrgaenge.insert(r.at(0).toInt(), {r.at(1).toString(), r.at(2).toString()});
    if (!FCon->select(
            QStringLiteral("select Kursart, KursartAllg from EigeneSchule_Kursart where Sichtbar='+' "
                           "order by Sortierung, ID"),
            rs))
        return false;
    for (const QVariantList &r : rs.rows)
        FKursarten.append({r.at(0).toString(), r.at(1).toString()});
    if (!FCon->select(QStringLiteral("select ID, LIDKrz, Kuerzel from K_Lehrer where Sichtbar='+' order by "
                                     "Sortierung, ID"),
                      rs))
        return false;
    for (const QVariantList &r : rs.rows)
        FLehrer.append({r.at(1).toString(), r.at(2).toString(), r.at(0).toInt()});
    if (!FCon->select(QStringLiteral("select ID, FachKrz, StatistikKrz from EigeneSchule_Faecher where "
                                     "Sichtbar='+' order by Sortierung, ID"),
                      rs))
        return false;
    for (const QVariantList &r : rs.rows)
        FFaecher.append({r.at(1).toString(), r.at(2).toString(), r.at(0).toInt()});
    return true;
}

TUVDImport::TErgebnis TUVDImport::Importieren(const QString &datei)
{
    QStringList zeilen;
    QString fehler;
    if (!util::AnsiTextFile::read(datei, zeilen, &fehler)) {
        FFehler = fehler;
        return TErgebnis::Lesefehler;
    }
    return ImportierenZeilen(zeilen);
}

TUVDImport::TErgebnis TUVDImport::ImportierenZeilen(const QStringList &zeilen)
{
    FMeldungen.clear();
    FEinmal.clear();
    FFehler.clear();
    FZeilenGeschrieben = 0;
    if (zeilen.isEmpty()) {
        FFehler = QStringLiteral("Header Fehlt");
        return TErgebnis::KeinHeader;
    }
    const QStringList kopf = FelderTrennen(zeilen.first());
    // Header names match without regard to case, quotes or outer blanks, and the first match wins.
    // A missing column gives -1, which feld() reads as an empty value in each line.
    auto spalte = [&](const char *name) {
        for (qsizetype i = 0; i < kopf.size(); ++i)
            if (OhneAnfuehrung(kopf.at(i)).trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    const int spKlasse = spalte("Klasse"), spKursart = spalte("Kursart"), spWostd = spalte("wostd"),
              spFach = spalte("Fach"), spFachintern = spalte("Fachintern"), spLehrer = spalte("Lehrer");
    // Klasse is the only column the run insists on; without one of the others the lines are
    // handled as if that value were blank.
    if (spKlasse < 0) {
        FFehler = QStringLiteral("Header Fehlt");
        return TErgebnis::KeinHeader;
    }
    QList<QStringList> daten;
    for (qsizetype i = 1; i < zeilen.size(); ++i)
        daten << FelderTrennen(zeilen.at(i));
    // If the header has neither Fach nor Fachintern, no line has a key and none is kept, so the
    // run ends with Ok and nothing written.
    const QList<QStringList> behalten = ZeilenFiltern(daten, spFach, spFachintern);

    if (!kataloge()) {
        FFehler = FCon->lastErrorText();
        return TErgebnis::Abbruch;
    }
    // The caller's transaction (a trial run) or one of our own for the whole run.
    std::unique_ptr<db::Transaction> eigene;
    // Inside a caller's transaction eigene stays null, nothing is committed here, and the caller
    // decides whether the lines last.
    if (!FCon->inTransaction()) {
        eigene = std::make_unique<db::Transaction>(*FCon);
        if (!eigene->isActive()) {
            FFehler = FCon->lastErrorText();
            return TErgebnis::Abbruch;
        }
    }
    TPrimaryKeyManager schluessel;
    schluessel.setConnection(FCon);
    TFachPruefer pruefer;
    pruefer.Connection(FCon);
    const bool bkSb = Schulform.compare(QLatin1String("BK"), Qt::CaseInsensitive) == 0 ||
                      Schulform.compare(QLatin1String("SB"), Qt::CaseInsensitive) == 0;
    const int anzahl = int(behalten.size());
    TErgebnis ergebnis = TErgebnis::Ok;

    for (int n = 0; n < anzahl; ++n) {
        if (Fortschritt)
            Fortschritt(n + 1, anzahl);
        const QStringList &f = behalten.at(n);
        const QString klasseWert = OhneAnfuehrung(uvdimport::feld(f, spKlasse)).trimmed();
        if (klasseWert.isEmpty()) {
            meldung(QStringLiteral("Zeile %1: Keine Klasse/Jahrgang angegeben").arg(n), false);
            continue;
        }
        // Points into FKlassen, as lehrer below points into FLehrer. Neither list may change while
        // the loop runs, or the pointers would dangle.
        const Klasse *klasse = nullptr;
        for (const Klasse &k : FKlassen)
            if (k.asd == klasseWert) {
                klasse = &k;
                break;
            }
        if (!klasse) {
            meldung(QStringLiteral("Klasse mit Statistik-Kürzel \"%1\"").arg(klasseWert) + uvdimport::kEndung,
                    true);
            continue;
        }
        // A grade ID that the catalogue lacks gives an empty Jahrgang, so the class counts as
        // below the upper stage. Only the first three characters decide: "sii-1" becomes "SII".
        const Jahrgang jahrgang = FJahrgaenge.value(klasse->jahrgangID);
        const QString stufe = jahrgang.sekStufe.toUpper().left(3);
        const bool sII = stufe == QLatin1String("SII");

        const QString kursartWert = OhneAnfuehrung(uvdimport::feld(f, spKursart));
        // Outside the upper stage the general course kind must belong to exactly one visible
        // catalogue entry, since the student's course kind is derived from it below. No entry and
        // two entries both skip the line; a blank value passes.
        if (!kursartWert.isEmpty() && !sII) {
            int treffer = 0;
            for (const Kursart &k : FKursarten)
                treffer += k.allg == kursartWert ? 1 : 0;
            if (treffer != 1) {
                meldung(QStringLiteral("Allgemeine Kursart \"%1\" ist nicht eindeutig einer schülerbezogenen "
                                       "Kursart zuzuordnen")
                            .arg(kursartWert),
                        true);
                continue;
            }
        }
        const QString lehrerWert = OhneAnfuehrung(uvdimport::feld(f, spLehrer));
        const Lehrer *lehrer = nullptr;
        // A blank teacher is allowed and leaves lehrer null, so the teacher column is left out of
        // the statements. A name given but not found skips the line.
        if (!lehrerWert.isEmpty()) {
            for (const Lehrer &l : FLehrer)
                if (l.lid == lehrerWert) {
                    lehrer = &l;
                    break;
                }
            if (!lehrer) {
                meldung(QStringLiteral("Lehrer mit LID-Kürzel \"%1\"").arg(lehrerWert) + uvdimport::kEndung,
                        true);
                continue;
            }
        }
        const QString internWert = OhneAnfuehrung(uvdimport::feld(f, spFachintern));
        const QString fachWert = OhneAnfuehrung(uvdimport::feld(f, spFach));
        int fachID = 0;
        // The internal abbreviation takes precedence and its first match is used. The statistics
        // abbreviation can be shared by several subjects, so that branch counts the hits and
        // accepts exactly one.
        if (!internWert.isEmpty()) {
            for (const Fach &fa : FFaecher)
                if (fa.krz == internWert) {
                    fachID = fa.id;
                    break;
                }
            if (fachID == 0) {
                meldung(QStringLiteral("Fach mit interner Bezeichnung \"%1\"").arg(internWert) +
                            uvdimport::kEndung,
                        true);
                continue;
            }
        } else if (fachWert.isEmpty()) {
            continue;
        } else {
            int treffer = 0;
            for (const Fach &fa : FFaecher)
                if (fa.statistik == fachWert) {
                    ++treffer;
                    // Holds the last hit, which is the right subject only because the line is
                    // skipped unless treffer is 1.
                    fachID = fa.id;
                }
            if (treffer != 1) {
                meldung(QStringLiteral("Fach mit ASD-Bezeichnung \"%1\" ist im Fächerkatalog nicht eindeutig "
                                       "zuzuordnen")
                            .arg(fachWert),
                        true);
                continue;
            }
        }
        int stunden = 0;
        const bool mitStunden = Wochenstunden(uvdimport::feld(f, spWostd), stunden);

        // Opened after the catalogue checks, so skipped lines cause no savepoint statements. It
        // lives for one pass of the loop.
        uvdimport::ZeilenSicherung sicherung(*FCon);
        QString fehler;
        bool ok = true;
        // Grade rows are written below the upper stage, and at BK and SB in every stage. Other
        // upper-stage lines lead to a course if SekIIKurse is set, and otherwise to no statement.
        if (!sII || bkSb) {
            // The course kind of the catalogue entry with the line's general course kind (at BK/SB in
            // the upper stage the first such entry; none found: no course kind).
            QString kursart;
            if (!kursartWert.isEmpty())
                for (const Kursart &k : FKursarten)
                    if (k.allg == kursartWert) {
                        kursart = k.kursart;
                        break;
                    }
            db::ResultSet abschnitte;
            if (!FCon->select(
                    QStringLiteral("select A.ID from SchuelerLernabschnittsdaten A, Klassen K where "
                                   "A.Klassen_ID=K.ID and A.Schuljahresabschnitts_ID=? and A.WechselNr=0 "
                                   "and (A.Hochrechnung=0 or A.Hochrechnung is null) and K.Klasse=? "
                                   "order by A.ID"),
                    abschnitte, {AktAbschnittID, klasse->name})) {
                // The lines before stay written; this one does not.
                FFehler = FCon->lastErrorText();
                // Must come before the commit after the loop, which this break still reaches and
                // which keeps the earlier lines.
                sicherung.zuruecknehmen();
                ergebnis = TErgebnis::Abbruch;
                break;
            }
            for (const QVariantList &a : abschnitte.rows) {
                const int abschnittID = a.at(0).toInt();
                // Gives the ID of the student's existing grade row for this subject and course
                // kind, used in the UPDATE below, or 0 when a row has to be inserted.
                const int vorhanden = pruefer.Vorhanden(abschnittID, fachID, 0, kursartWert);
                if (vorhanden == 0) {
                    QStringList spalten{QStringLiteral("Abschnitt_ID"), QStringLiteral("Fach_ID"),
                                        QStringLiteral("Hochrechnung")};
                    QVariantList werte{abschnittID, fachID, 0};
                    if (lehrer) {
                        spalten << QStringLiteral("Fachlehrer_ID");
                        werte << lehrer->id;
                    }
                    if (!kursart.isEmpty()) {
                        spalten << QStringLiteral("Kursart");
                        werte << kursart;
                    }
                    if (mitStunden) {
                        spalten << QStringLiteral("Wochenstunden");
                        werte << stunden;
                    }
                    ok = uvdimport::mitNeuemSchluessel(
                        *FCon, schluessel, QStringLiteral("SchuelerLeistungsdaten"), spalten, werte, fehler);
                } else if (lehrer || !kursart.isEmpty() || mitStunden) {
                    QStringList setzen;
                    QVariantList werte;
                    if (lehrer) {
                        setzen << QStringLiteral("Fachlehrer_ID=?");
                        werte << lehrer->id;
                    }
                    if (!kursart.isEmpty()) {
                        setzen << QStringLiteral("Kursart=?") << QStringLiteral("KursartAllg=?");
                        werte << kursart << kursartWert;
                    }
                    if (mitStunden) {
                        setzen << QStringLiteral("Wochenstunden=?");
                        werte << stunden;
                    }
                    // The row ID goes last because its placeholder stands in the WHERE clause,
                    // after those of the SET list.
                    werte << vorhanden;
                    ok = FCon->execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET %1 WHERE ID=?")
                                           .arg(setzen.join(QLatin1Char(','))),
                                       werte);
                    if (!ok)
                        fehler = FCon->lastErrorText();
                }
                // One failed student ends the line; the rollback below then also takes back the
                // rows already written for the students before.
                if (!ok)
                    break;
            }
        } else if (SekIIKurse) {
            // The course's short name is the subject abbreviation followed by the whole hours: "M"
            // with "4,5" gives "M4", and "M" without hours stays "M".
            const QString krz = (internWert.isEmpty() ? fachWert : internWert) +
                                (mitStunden ? QString::number(stunden) : QString());
            QStringList spalten{QStringLiteral("Schuljahresabschnitts_ID"), QStringLiteral("KurzBez"),
                                QStringLiteral("Jahrgang_ID"), QStringLiteral("ASDJahrgang"),
                                QStringLiteral("Fach_ID")};
            QVariantList werte{AktAbschnittID, krz, klasse->jahrgangID, jahrgang.asdJahrgang, fachID};
            if (!kursartWert.isEmpty()) {
                spalten << QStringLiteral("KursartAllg");
                werte << kursartWert;
            }
            if (mitStunden) {
                spalten << QStringLiteral("WochenStd");
                werte << stunden;
            }
            if (lehrer) {
                spalten << QStringLiteral("LehrerKrz");
                werte << lehrer->kuerzel;
            }
            ok = uvdimport::mitNeuemSchluessel(*FCon, schluessel, QStringLiteral("Kurse"), spalten, werte,
                                               fehler);
        }
        if (ok) {
            sicherung.behalten();
            // Counts lines, not rows: one line can write a grade row for each student of its
            // class.
            ++FZeilenGeschrieben;
        } else {
            // Unlike a failed read of the students, a failed write costs only this line; the loop
            // goes on with the next.
            sicherung.zuruecknehmen();
            meldung(QStringLiteral("Zeile %1 nicht gespeichert: %2").arg(n).arg(fehler), false);
        }
    }
    if (Fortschritt)
        Fortschritt(0, anzahl);
    // Also reached after an Abbruch in the loop. If the commit itself fails, the result is Abbruch
    // whatever the loop had found.
    if (eigene && !eigene->commit()) {
        FFehler = FCon->lastErrorText();
        return TErgebnis::Abbruch;
    }
    return ergebnis;
}
