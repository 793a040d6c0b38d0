// Operations on whole student records: deleting, taking off lists, locking, leaving.

#include <QApplication>
#include <QDate>
#include <QProgressBar>
#include <QStringList>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/schueler.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/waitwindow.h"

namespace {

// The student's IDs parsed as integers; false when one is not a number.
bool idListe(const QString &text, QVariantList &ids)
{
    // Emptied first, so values from an earlier call don't mix in. After a false return the list
    // may still hold the IDs read before the bad part: "12,x" leaves 12 in it.
    ids.clear();
    // Empty parts are skipped and blanks trimmed, so "12, 15," gives 12 and 15. An empty text
    // gives an empty list and counts as valid, and the callers decide what that means.
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = teil.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        ids << id;
    }
    return true;
}

// Builds the placeholder list for an IN clause: 3 gives "?,?,?". For 0 the text is empty and "IN
// ()" would result, so the caller has to handle an empty ID list beforehand.
QString platzhalter(qsizetype n)
{
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

} // namespace

const QList<TSchueler::TAbhaengigeTabelle> &TSchueler::AbhaengigeTabellen()
{
    return school::SchuelerTabellen();
}

// Deletes the rows that hang on the student, not the student row itself. No transaction is opened
// here; ListeBeforeDelete wraps one around this call and the delete of the student. A failure's
// text goes into the last message, except when there is no connection, which just gives false.
bool TSchueler::AbhaengigeTabellenLoeschen(qint64 schuelerID, bool mitErziehern)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    QString fehler;
    if (school::SchuelerDatenLoeschen(*q->connection(), schuelerID, mitErziehern, {}, &fehler))
        return true;
    setLastMessage(fehler);
    return false;
}

// Carries out the deletion itself, either as a real delete by SQL or as a mark on the current row,
// then reloads the list and ends with silentStop so that the data set's own delete does not
// follow.
void TSchueler::ListeBeforeDelete()
{
    TGrundObjekt::DoBeforeDelete();
    db::Query *q = Datenquelle();
    // The ID is read up front, while the cursor still stands on the row to be deleted.
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->value().toLongLong();
    if (LoescheTotal) {
        // The student row goes in the same transaction as its dependent rows; nothing stays
        // half deleted.
        bool ok = false;
        {
            // The inner block ends the transaction before the message box opens. Without it the
            // transaction would stay open until the user closes the box.
            db::Transaction tx(*q->connection());
            // The order counts: dependent rows first, then the student, then the commit. The chain
            // stops at the first failure, so the commit is not reached and leaving the block rolls
            // everything back.
            ok = AbhaengigeTabellenLoeschen(id, true) &&
                 execute(QStringLiteral("DELETE FROM Schueler WHERE ID=?"), {id}) && tx.commit();
        }
        if (!ok) {
            util::MessageDialog(
                QStringLiteral("Der Schüler konnte nicht gelöscht werden:\n%1").arg(LastMessage()),
                util::mtError, util::mbOK);
            silentStop();
        }
    } else {
        // Only the delete mark; the lock test of the edit stops at a locked student.
        if (q->edit()) {
            q->fieldByName(QStringLiteral("Geloescht"))->setValue(QStringLiteral("+"));
            if (!q->post())
                q->cancel();
        } else {
            q->cancel();
        }
    }
    // The real delete went past the data set by SQL, so the query is closed and opened again to
    // show the stored state.
    q->close();
    q->open();
    silentStop();
}

// Takes the students off the lists they are on and, on request, also marks them as deleted and
// locked. An empty ID list counts as success with nothing done. The open data source is not
// reloaded here, so its rows may still show the old marks.
bool TSchueler::AusListenLoeschen(const QString &ids, bool mitLoeschvermerk)
{
    QVariantList liste;
    if (!idListe(ids, liste)) {
        setLastMessage(QStringLiteral("Ungültige Schüler-ID in \"%1\"").arg(ids));
        return false;
    }
    if (liste.isEmpty())
        return true;
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return false;
    // Covers both statements: if the mark cannot be written, the early return rolls back the
    // removal from the lists too.
    db::Transaction tx(*q->connection());
    const QString in = platzhalter(liste.size());
    if (!execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID IN (%1)").arg(in), liste))
        return false;
    // The values are bound by position, so the two marks must come before the IDs. For "4,9" the
    // statement has four placeholders, filled with "+", "+", 4 and 9.
    if (mitLoeschvermerk &&
        !execute(QStringLiteral("UPDATE Schueler SET Geloescht=?, Gesperrt=? WHERE ID IN (%1)").arg(in),
                 QVariantList{QStringLiteral("+"), QStringLiteral("+")} + liste))
        return false;
    return tx.commit();
}

namespace {

// Writes the lock mark into the current row of the data source and posts it. False when there is
// no open row or when edit or post fails; in the latter cases the change is cancelled, so the row
// does not stay in edit state.
bool sperrenSetzen(db::Query *q, const QString &wert)
{
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    if (!q->edit()) {
        q->cancel();
        return false;
    }
    q->fieldByName(QStringLiteral("Gesperrt"))->setValue(wert);
    if (!q->post()) {
        q->cancel();
        return false;
    }
    return true;
}

} // namespace

bool TSchueler::Sperren()
{
    return sperrenSetzen(Datenquelle(), QStringLiteral("+"));
}

bool TSchueler::EntSperren()
{
    // The edit's lock test stops at a locked student, so the flag has to be up while the mark is
    // changed. The result is kept in a variable so that the flag is lowered after a failure as
    // well, before the method returns.
    setEntsperrenLaeuft(true);
    const bool ok = sperrenSetzen(Datenquelle(), QStringLiteral("-"));
    setEntsperrenLaeuft(false);
    return ok;
}

// Writes the leaving data in one UPDATE that grows with the arguments given. A negative status, an
// invalid date or an empty text leaves its column as it is, so this method cannot clear a stored
// value. Status 0 is a real value and is written.
bool TSchueler::AusSchulen(qint64 schuelerID, int status, const QString &entlassart,
                           const QString &entlassgrund, const QDate &entlassdatum)
{
    // The grade level of the current term's main real section; without one the old value stays.
    QString sql =
        QStringLiteral("UPDATE Schueler SET Entlassjahrgang_ID=COALESCE((SELECT MAX(LA.Jahrgang_ID) FROM "
                       "SchuelerLernabschnittsdaten LA WHERE LA.Schueler_ID=Schueler.ID AND "
                       "LA.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND LA.WechselNr=0 AND "
                       "(LA.Hochrechnung IS NULL OR LA.Hochrechnung=0)), Entlassjahrgang_ID)");
    // Filled in step with the SQL text: each added "?" needs its value appended at the same
    // moment, or the later values shift to the wrong columns.
    QVariantList werte;
    if (status >= 0) {
        sql += QStringLiteral(", Status=?");
        werte << status;
    }
    if (entlassdatum.isValid()) {
        sql += QStringLiteral(", Entlassdatum=?");
        werte << entlassdatum;
    }
    if (!entlassgrund.isEmpty()) {
        sql += QStringLiteral(", Entlassgrund=?");
        werte << entlassgrund;
    }
    if (!entlassart.isEmpty()) {
        sql += QStringLiteral(", Entlassart=?");
        werte << entlassart;
    }
    // The WHERE clause comes last, and so does its ID in the value list.
    sql += QStringLiteral(" WHERE ID=?");
    werte << schuelerID;
    return execute(sql, werte);
}

namespace {

// Inserts a copy of a read row without the left-out columns; set columns are written even when
// left out. The new ID comes from the generated key.
bool zeileKopieren(db::Connection &conn, const QString &tabelle, const db::ResultSet &rs, int zeile,
                   const QStringList &weglassen, const QVariantMap &setzen, qint64 *neueID, QString *fehler)
{
    QStringList spalten, fragen;
    QVariantList werte;
    // The columns come from the row that was read, not from a fixed list, so a column added to the
    // table is copied too unless the caller leaves it out. A key in setzen that matches no column
    // of the row has no effect.
    for (int i = 0; i < rs.columns.size(); ++i) {
        const QString &name = rs.columns[i].name;
        QVariant wert = rs.rows[zeile][i];
        bool gesetzt = false;
        // Names are compared without regard to case because the database may report them in
        // another spelling than the callers use. That rules out a plain map look-up.
        for (auto it = setzen.cbegin(); it != setzen.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                wert = it.value();
                gesetzt = true;
            }
        // Tested after the search for set values, so a name in both lists is written with its set
        // value. A column skipped here is missing from the INSERT and gets the table's default.
        if (!gesetzt && weglassen.contains(name, Qt::CaseInsensitive))
            continue;
        spalten << name;
        fragen << QStringLiteral("?");
        werte << wert;
    }
    // Table and column names cannot be bound, so they are put into the text; the values go through
    // placeholders in the same order as the columns.
    auto st = conn.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tabelle, spalten.join(QLatin1Char(',')), fragen.join(QLatin1Char(','))));
    if (!st) {
        *fehler = conn.lastErrorText();
        return false;
    }
    st->bindAll(werte);
    if (!st->exec()) {
        *fehler = st->error().message;
        return false;
    }
    // Callers that don't need the key, such as those copying child rows, pass null.
    if (neueID)
        *neueID = st->lastInsertId();
    return true;
}

} // namespace

// Copies the student row, then guardians, telephones, one further address and, where needed, a
// term section, all under the new ID. Returns that ID with the list standing on the copy, or 0 on
// failure. With alsDuplikat the copy carries the duplicate mark and may move to the next term.
qint64 TSchueler::Duplizieren(qint64 quellID, bool alsDuplikat)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return 0;
    db::Connection &conn = *q->connection();
    QString fehler;
    // Reads rows and keeps the error text in fehler, which the message after the transaction
    // shows.
    auto lesen = [&](const QString &sql, const QVariantList &werte, db::ResultSet &rs) {
        if (!conn.select(sql, rs, werte)) {
            fehler = conn.lastErrorText();
            return false;
        }
        return true;
    };
    qint64 neueID = 0;
    bool ok = false;
    {
        // All or nothing: a failing step takes back the rows written before.
        db::Transaction tx(conn);
        // The steps run in a lambda called on the spot, so each return leaves just the copying.
        // False skips the commit and the transaction rolls back; true leads on to it, also where
        // the lambda ends early because no section is to be copied.
        ok =
            [&] {
                db::ResultSet quelle;
                if (!lesen(QStringLiteral("SELECT * FROM Schueler WHERE ID=?"), {quellID}, quelle))
                    return false;
                if (quelle.rows.isEmpty()) {
                    fehler = QStringLiteral("Der Schüler mit der ID %1 existiert nicht.").arg(quellID);
                    return false;
                }
                const QVariantList &zeile = quelle.rows.first();
                const int status = zeile[quelle.indexOf(QStringLiteral("Status"))].toInt();
                const QVariant eigenerAbschnitt =
                    zeile[quelle.indexOf(QStringLiteral("Schuljahresabschnitts_ID"))];
                QVariant ziel = eigenerAbschnitt;
                // A duplicate of a student with status 2 or higher goes to the next term, if there
                // is one. With status 0 or 1, or for a plain copy, the source's term is kept.
                if (alsDuplikat && status > 1 && EigeneSchuleObj) {
                    // Without a next term the copy stays in the source's one.
                    if (const int naechster = EigeneSchuleObj->NextAbschnittID(); naechster > 0)
                        ziel = naechster;
                }
                // The copy starts with status 0 and its own GU_ID, since taking over the source's
                // would give two students the same one. SrcID is emptied. ID is left out so that
                // the database generates a key, which the child rows below need.
                if (!zeileKopieren(conn, QStringLiteral("Schueler"), quelle, 0,
                                   {QStringLiteral("ID"), QStringLiteral("Markiert")},
                                   {{QStringLiteral("Status"), 0},
                                    {QStringLiteral("Duplikat"),
                                     QString(alsDuplikat ? QStringLiteral("+") : QStringLiteral("-"))},
                                    {QStringLiteral("GU_ID"), NeueGUID()},
                                    {QStringLiteral("SrcID"), QVariant()},
                                    {QStringLiteral("Schuljahresabschnitts_ID"), ziel}},
                                   &neueID, &fehler))
                    return false;
                // The number is the row limit: -1 copies all rows, 1 just the first. With the
                // descending sort, the first address is the one with the highest Sortierung.
                const std::pair<const char *, int> kinder[] = {
                    {"SELECT * FROM SchuelerErzAdr WHERE Schueler_ID=?", -1},
                    {"SELECT * FROM SchuelerTelefone WHERE Schueler_ID=?", -1},
                    {"SELECT * FROM Schueler_AllgAdr WHERE Schueler_ID=? ORDER BY Sortierung DESC", 1},
                };
                // Runs parallel to the queries above, index by index; a new child table needs an
                // entry in both arrays and a higher loop bound.
                const char *tabellen[] = {"SchuelerErzAdr", "SchuelerTelefone", "Schueler_AllgAdr"};
                for (int k = 0; k < 3; ++k) {
                    db::ResultSet rs;
                    if (!lesen(QString::fromLatin1(kinder[k].first), {quellID}, rs))
                        return false;
                    const int n =
                        kinder[k].second < 0 ? int(rs.rows.size()) : std::min(int(rs.rows.size()), 1);
                    // Schueler_ID is both left out and set; the set value wins, so each copied row
                    // points to the new student.
                    for (int i = 0; i < n; ++i)
                        if (!zeileKopieren(conn, QLatin1String(tabellen[k]), rs, i,
                                           {QStringLiteral("ID"), QStringLiteral("Schueler_ID")},
                                           {{QStringLiteral("Schueler_ID"), neueID}}, nullptr, &fehler))
                            return false;
                }
                // A section only when the source has none in the target term.
                const QString abschnittSql =
                    QStringLiteral("SELECT * FROM SchuelerLernabschnittsdaten WHERE "
                                   "Schueler_ID=? AND Schuljahresabschnitts_ID=? AND WechselNr=0");
                db::ResultSet imZiel, eigener;
                if (!lesen(abschnittSql, {quellID, ziel}, imZiel))
                    return false;
                // The source already has a section in the target term, so none is copied. The
                // result is true because the rows copied so far are to be committed.
                if (!imZiel.rows.isEmpty())
                    return true;
                if (!lesen(abschnittSql, {quellID, eigenerAbschnitt}, eigener))
                    return false;
                if (eigener.rows.isEmpty())
                    return true;
                // Results, dates, absences and similar entries of the old section are not carried
                // over. Some names, such as SemesterWertung, Wiederholung and AOSF, appear again
                // among the set values below and are written with those instead.
                QStringList weglassen =
                    QStringLiteral(
                        "ID;Schueler_ID;Schuljahresabschnitts_ID;SemesterWertung;Verspaetet;NPV_Fach_ID;NPV_"
                        "NoteKrz;"
                        "NPV_Datum;NPAA_Fach_ID;NPAA_NoteKrz;NPAA_Datum;NPBQ_Fach_ID;NPBQ_NoteKrz;NPBQ_Datum;"
                        "VersetzungKrz;AbschlussArt;AbschlIstPrognose;Konferenzdatum;ZeugnisDatum;ZeugnisBem;"
                        "SumFehlStd;"
                        "SumFehlStdU;Wiederholung;Gesamtnote_GS;Gesamtnote_NW;Folgeklasse_ID;Abschluss;"
                        "Abschluss_B;"
                        "DSNote;MoeglNPFaecher;Zertifikate;DatumFHR;Zeugnisart;FehlstundenGrenzwert;"
                        "Sonderpaedagoge_ID;"
                        "FachPraktAnteilAusr;BilingualerZweig;AOSF;Autist;ZieldifferentesLernen;Jahrgang_ID;"
                        "ASDSchulgliederung")
                        .split(QLatin1Char(';'));
                if (ziel != eigenerAbschnitt)
                    weglassen << QStringLiteral("Klassen_ID");
                return zeileKopieren(conn, QStringLiteral("SchuelerLernabschnittsdaten"), eigener, 0,
                                     weglassen,
                                     {{QStringLiteral("Schueler_ID"), neueID},
                                      {QStringLiteral("Hochrechnung"), 0},
                                      {QStringLiteral("WechselNr"), 0},
                                      {QStringLiteral("SemesterWertung"), QStringLiteral("+")},
                                      {QStringLiteral("Wiederholung"), QStringLiteral("-")},
                                      {QStringLiteral("Autist"), QStringLiteral("-")},
                                      {QStringLiteral("AOSF"), QStringLiteral("-")},
                                      {QStringLiteral("ZieldifferentesLernen"), QStringLiteral("-")},
                                      {QStringLiteral("Schuljahresabschnitts_ID"), ziel}},
                                     nullptr, &fehler);
            }() &&
            tx.commit();
    }
    if (!ok) {
        setLastMessage(fehler);
        util::MessageDialog(QStringLiteral("Der Schüler konnte nicht dupliziert werden:\n%1").arg(fehler),
                            util::mtError, util::mbOK);
        return 0;
    }
    // The copy was inserted by SQL past the open query, so it has to be read again before locate
    // can find the new row.
    q->close();
    q->open();
    q->locate(QStringLiteral("ID"), neueID);
    return neueID;
}

// Sets the of-age mark for students born on or before the limit for the given day and enters the
// matching guardian row. Returns how many students were completed, or -1 when the list could not
// be read. A student whose update fails is rolled back and not counted, and the run goes on.
int TSchueler::TesteVolljaehrig(const QDate &heute)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return -1;
    db::Connection &conn = *q->connection();
    db::ResultSet rs;
    // Both status conditions are kept: together they leave statuses 0, 1 and 2.
    if (!conn.select(
            QStringLiteral("SELECT ID FROM Schueler WHERE Schueler.Status IN (0,1,2,3) AND "
                           "Schueler.Volljaehrig=? AND Schueler.Geloescht=? AND Schueler.Geburtsdatum IS "
                           "NOT NULL AND Schueler.Geburtsdatum<=? AND Schueler.Status IN (0,1,2,6)"),
            rs, {QStringLiteral("-"), QStringLiteral("-"), VolljaehrigkeitsGrenze(heute)})) {
        setLastMessage(conn.lastErrorText());
        return -1;
    }
    int anzahl = 0;
    // The progress bar is optional; without one the run works the same but handles no window
    // events in between.
    QProgressBar *fortschritt = ProgressBar;
    if (fortschritt) {
        fortschritt->setRange(0, int(rs.rows.size()));
        fortschritt->setValue(0);
    }
    for (const QVariantList &zeile : rs.rows) {
        const qint64 id = zeile.value(0).toLongLong();
        {
            // One student at a time: the mark and the guardian row belong together.
            db::Transaction tx(conn);
            if (execute(QStringLiteral("UPDATE Schueler SET Volljaehrig=? WHERE ID=?"),
                        {QStringLiteral("+"), id}) &&
                VolljaehrigErzieherEintragen(id) && tx.commit())
                ++anzahl;
        }
        // Advances for failed students too, so the bar reaches its end. Handling events here lets
        // it repaint during the loop.
        if (fortschritt) {
            fortschritt->setValue(fortschritt->value() + 1);
            QApplication::processEvents();
        }
    }
    if (fortschritt)
        fortschritt->reset();
    return anzahl;
}

// Works out whether compulsory schooling is fulfilled, from numbers alone. Enrolment in 2010 with
// epJahre 3 gives a start of 2011. With 10 years a leaver meets it from school year 2020 (2020 -
// 10 + 1 = 2011), another student from 2021. With gy8 it is 9 years, so both come one year
// earlier.
bool TSchueler::SchulpflichtErfuellt(bool abgaenger, int aktSchuljahr, int einschulungsjahr, int epJahre,
                                     bool gy8, const QString &asdJahrgang)
{
    const int jahre = gy8 ? 9 : 10;
    // Values outside 1 to 3, including the 0 of an empty field, count as 2, which leaves the start
    // at the enrolment year. A 1 moves it one year back, a 3 one year on.
    const int e = epJahre >= 1 && epJahre <= 3 ? epJahre : 2;
    const int beginn = einschulungsjahr + e - 2;
    // Early enrolment years, and an empty field read as 0, skip the calculation. Then just a
    // leaver whose grade is exactly "10", or "09" with gy8, fulfils it.
    if (einschulungsjahr < 1996)
        return abgaenger && asdJahrgang == (gy8 ? QLatin1String("09") : QLatin1String("10"));
    return aktSchuljahr - jahre + (abgaenger ? 1 : 0) >= beginn;
}

// Marks the students who have fulfilled compulsory schooling and returns how many were newly
// marked, or -1 when the check could not start. The IDs come as comma-separated text; an empty
// text stands for the unmarked, undeleted students with status 2 or 6.
int TSchueler::SchulpflichtPruefen(bool abgaenger, const QString &ids, bool neuLaden)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection() || !EigeneSchuleObj)
        return -1;
    db::Connection &conn = *q->connection();
    QVariantList liste;
    if (!idListe(ids, liste)) {
        setLastMessage(QStringLiteral("Ungültige Schüler-ID in \"%1\"").arg(ids));
        return -1;
    }
    if (liste.isEmpty()) {
        db::ResultSet alle;
        if (!conn.select(
                QStringLiteral("SELECT ID FROM Schueler WHERE SchulpflichtErf=? AND Status IN (2,6) AND "
                               "Geloescht=?"),
                alle, {QStringLiteral("-"), QStringLiteral("-")})) {
            setLastMessage(conn.lastErrorText());
            return -1;
        }
        for (const QVariantList &z : alle.rows)
            liste << z.value(0);
    }
    // The tables are joined without outer joins, so a student with no section in the current term,
    // or whose section has no known grade, yields no row and is passed over.
    QString sql =
        QStringLiteral("SELECT S.ID, S.Einschulungsjahr, S.SchulpflichtErf, S.EPJahre, A.ASDSchulgliederung, "
                       "J.ASDJahrgang FROM "
                       "Schueler S, SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J WHERE S.ID=? "
                       "AND A.Schueler_ID=S.ID "
                       "AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND J.ID=A.Jahrgang_ID");
    // In the leaver check a student also needs at least one section, of whichever term, with
    // AbschlussArt 1.
    if (abgaenger)
        sql += QStringLiteral(" AND EXISTS (SELECT AA.ID FROM SchuelerLernabschnittsdaten AA WHERE "
                              "AA.Schueler_ID=S.ID AND AA.AbschlussArt=1)");
    const TSchulForm sf = EigeneSchuleObj->SF();
    const int schuljahr = EigeneSchuleObj->AktSchuljahr();
    int anzahl = 0;
    // Remembered because the opening and closing of the wait window must match. A single student
    // is checked without it.
    const bool warten = liste.size() > 1;
    if (warten) {
        ui::ShowWaitWindow(QStringLiteral("Schulpflicht prüfen"));
        ui::WaitProgressStart(int(liste.size()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    for (const QVariant &id : liste) {
        if (warten)
            ui::WaitProgressStep();
        db::ResultSet rs;
        // A failed read is treated like a missing row: the student is skipped and the run
        // continues, with no message from here.
        if (!conn.select(sql, rs, {id}) || rs.rows.isEmpty())
            continue;
        const QVariantList &z = rs.rows.first();
        // IDs given by the caller may already carry the mark. An ID listed twice is counted once,
        // because the second read finds the "+" just written.
        if (z.value(2).toString() == QLatin1String("+"))
            continue;
        // Both are needed: the student's section must be "GY8" and the school must have one of the
        // two forms. Otherwise the longer period applies.
        const bool gy8 = z.value(4).toString() == QLatin1String("GY8") && (sf == sfGY || sf == sfSG);
        if (!SchulpflichtErfuellt(abgaenger, schuljahr, z.value(1).toInt(), z.value(3).toInt(), gy8,
                                  z.value(5).toString()))
            continue;
        // Each update stands alone, with no transaction around the loop, so marks already set
        // remain when a later one fails.
        if (execute(QStringLiteral("UPDATE Schueler SET SchulpflichtErf=? WHERE ID=?"),
                    {QStringLiteral("+"), id}))
            ++anzahl;
    }
    // The loop leaves a student with continue and not with return, so the cursor and the wait
    // window are put back after the last one.
    if (warten) {
        QApplication::restoreOverrideCursor();
        ui::CloseWaitWindow();
    }
    // The marks were written past the data source, so an open list is read again on request. The
    // cursor is put back on the student when just one was checked.
    if (neuLaden && q->isActive()) {
        q->close();
        q->open();
        if (liste.size() == 1)
            q->locate(QStringLiteral("ID"), liste.first());
    }
    return anzahl;
}

// Lists active, undeleted students whose term differs from the school's current one, and shows
// them in a modal window. An empty result means no deviation or a failed read; after a failed read
// the last message has the error. A student without a main section or class in their own term does
// not appear.
QStringList TSchueler::FalschesSchuljahrPruefen()
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection() || !EigeneSchuleObj)
        return {};
    db::ResultSet rs;
    if (!q->connection()->select(
            QStringLiteral("SELECT S.Name, S.Vorname, K.Klasse FROM Schueler S, Klassen K, "
                           "SchuelerLernabschnittsdaten A "
                           "WHERE S.Status=2 AND S.Geloescht=? AND S.Schuljahresabschnitts_ID<>? AND "
                           "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND "
                           "A.WechselNr=0 AND K.ID=A.Klassen_ID ORDER BY K.Klasse, S.Name, S.Vorname"),
            rs, {QStringLiteral("-"), EigeneSchuleObj->AktAbschnittID()})) {
        setLastMessage(q->connection()->lastErrorText());
        return {};
    }
    if (rs.rows.isEmpty())
        return {};
    // The heading is part of the returned list, so two students give three lines.
    QStringList zeilen{QStringLiteral(
        "Bei folgenden aktiven Schülern ist ein Schuljahr eingetragen, das von dem der Schule abweicht")};
    for (const QVariantList &z : rs.rows)
        zeilen << QStringLiteral("%1, %2, Klasse %3")
                      .arg(z.value(0).toString(), z.value(1).toString(), z.value(2).toString());
    TFrm_MessageList fenster;
    fenster.setWindowTitle(QStringLiteral("Abweichungen zu Schuljahr der Schule"));
    fenster.setLines(zeilen);
    // Blocks until the window is closed; the caller gets the lines after that.
    ui::execModal(&fenster);
    return zeilen;
}
