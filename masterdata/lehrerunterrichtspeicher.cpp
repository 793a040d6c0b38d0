/*
 * Writes a teacher's marked teaching rows back to the database and manages the editable student
 * list behind one such row. Speichern of the first class opens one transaction, runs the class
 * rows and then the course rows through klassenUnterricht and kursUnterricht, and resets the row
 * marks only after the commit. Both helpers choose their SQL by the one-letter mark in the column
 * "Modified" and run it through ausfuehren, which leaves the last error in m_letzterFehler for the
 * key retry. The student list works the other way round: Laden fills mdS, its table events mark
 * later changes with "+", and its own Speichern writes just those rows by ID. Its filter fields
 * must be set before Laden and stay unchanged until saving, because they also decide which hours
 * column is written.
 */
#include <QVariant>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/util/messagedialog.h"
#include "masterdata/dml.h"
#include "masterdata/lehrerunterricht.h"

namespace {

// Used both as a query of its own and as the subselect of the class updates. It takes the term
// first and the class second, so every parameter list built with it has to end in that order.
const QString kHauptabschnitte = QStringLiteral(
    "select ID from SchuelerLernabschnittsdaten where Schuljahresabschnitts_ID=? and WechselNr=0 and "
    "Klassen_ID=?");

// A column the table does not have reads as an invalid QVariant instead of failing. The readers
// below build on this: text() then gives an empty string, zahl() and kommazahl() give 0.
QVariant feld(const db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

QString text(const db::Dataset &d, const char *name)
{
    return feld(d, name).toString();
}

// NULL and a stored 0 look the same to the caller. Where the difference matters, as with the hours
// in the student list, feld() is used directly.
qint64 zahl(const db::Dataset &d, const char *name)
{
    const QVariant v = feld(d, name);
    return db::isNullValue(v) ? 0 : v.toLongLong();
}

double kommazahl(const db::Dataset &d, const char *name)
{
    const QVariant v = feld(d, name);
    return db::isNullValue(v) ? 0.0 : v.toDouble();
}

// An empty course kind is stored as NULL.
QVariant kursart(const QString &k)
{
    return k.isEmpty() ? QVariant() : QVariant(k);
}

} // namespace

// Both pointers are borrowed: the class has no destructor and frees neither, so they must outlive
// it.
TLehrerUnterrichtSpeicher::TLehrerUnterrichtSpeicher(TDML *dml, db::Connection *connection)
    : m_dml(dml), m_con(connection)
{
}

int TLehrerUnterrichtSpeicher::Einheiten(double wstd) const
{
    return TDML::Unterrichtseinheiten(wstd, Dauer);
}

// Multiplies by 45 / Dauer and keeps the fraction: with Dauer 60 a share of 4 becomes 3.0, with
// Dauer 90 a share of 5 becomes 2.5. Testing for 0 first also keeps the division from dividing by
// zero.
double TLehrerUnterrichtSpeicher::eigeneStunden(double anteil) const
{
    // The leader's own hours are a number column: converted, not rounded.
    return (Dauer != 0 && Dauer != 45) ? anteil * 45.0 / Dauer : anteil;
}

void TLehrerUnterrichtSpeicher::fehler(const QString &zeile)
{
    // The same text is kept once, so a class where the insert fails for 25 students gives one
    // line, not 25.
    if (!Fehler.contains(zeile))
        Fehler << zeile;
}

bool TLehrerUnterrichtSpeicher::ausfuehren(const QString &sql, const QVariantList &params)
{
    QString meldung;
    bool ok;
    // When the global handler works on this connection, the statement goes through it, otherwise
    // straight to the connection. Message and error must come from the same object that ran the
    // statement, since neuerKlassenUnterricht decides on a retry by m_letzterFehler.
    if (TransactionHandler && TransactionHandler->Connection() == m_con) {
        ok = TransactionHandler->DoExecute(sql, params);
        meldung = TransactionHandler->MessageText();
        m_letzterFehler = TransactionHandler->LastError();
    } else {
        ok = m_con->execute(sql, params);
        meldung = m_con->lastErrorText();
        m_letzterFehler = m_con->lastError();
    }
    // Success returns true without evaluating the rest. On failure the dialog is shown only while
    // m_meldungen is set, and the comma expression then yields false whatever button was pressed.
    return ok || (m_meldungen && (util::MessageDialog(meldung, util::mtError, util::mbOK), false));
}

bool TLehrerUnterrichtSpeicher::Speichern(qint64 lehrerId, qint64 abschnittId)
{
    Fehler.clear();
    if (!hatRecht || !hatRecht(95)) {
        Fehler << QStringLiteral("Sie haben keine Berechtigung, den Unterricht von Lehrkräften zu ändern.");
        return false;
    }
    if (!m_con || !m_dml) {
        Fehler << QStringLiteral("Keine Verbindung zur Datenbank.");
        return false;
    }
    // Ends an edit still open in one of the tables before the rows are walked, so the loops read
    // settled values and marks.
    for (db::MemTable *t : {m_dml->mdKU, m_dml->mdKZU, m_dml->mdZU})
        if (t->isActive())
            t->checkBrowseMode();

    db::Transaction tx(*m_con);
    klassenUnterricht(m_dml->mdKU, false, lehrerId, abschnittId);
    if (MitZusatzkraft)
        klassenUnterricht(m_dml->mdKZU, true, lehrerId, abschnittId);
    kursUnterricht(lehrerId);
    // On a failed commit the method leaves before the marks are touched, so the rows keep "E", "I"
    // and "D" and can be saved again. The reason is put in front of lines already collected about
    // single rows.
    if (!tx.commit()) {
        Fehler.prepend(QStringLiteral("Die Änderungen konnten nicht gespeichert werden: ") +
                       m_con->lastErrorText());
        return false;
    }
    // Saved rows count as loaded: a second save must neither insert the new rows again nor run a
    // removal once more over rows entered since.
    QList<db::MemTable *> gespeichert{m_dml->mdKU, m_dml->mdZU};
    // The extra-teacher rows were not written when their grid is hidden, so their marks must stay
    // as they are.
    if (MitZusatzkraft)
        gespeichert << m_dml->mdKZU;
    for (db::MemTable *t : std::as_const(gespeichert)) {
        if (!t->isActive())
            continue;
        t->disableControls();
        // The filter is lifted so that the loop also reaches rows the view hides; otherwise a
        // marked row could stay behind and be processed again by the next save.
        t->setFiltered(false);
        t->first();
        while (!t->eof()) {
            const QString mark = text(*t, "Modified");
            if (mark == QLatin1String("D")) {
                // After remove() the cursor already stands on the following row. Calling next() as
                // well would skip that row, hence the continue.
                t->remove();
                continue;
            }
            if (mark == QLatin1String("E") || mark == QLatin1String("I")) {
                t->edit();
                // "?" matches none of the three marks, so the next save passes over this row until
                // it is changed again.
                t->fieldByName(QStringLiteral("Modified"))->setValue(QStringLiteral("?"));
                t->post();
            }
            t->next();
        }
        t->setFiltered(true);
        t->enableControls();
        t->first();
    }
    m_dml->FModified = false;
    return true;
}

bool TLehrerUnterrichtSpeicher::klassenUnterricht(db::MemTable *t, bool zusatzkraft, qint64 lehrer,
                                                  qint64 sja)
{
    if (!t->isActive())
        return true;
    // Limits each statement to the main sections of one class in one term. Without it a change
    // would reach the teacher's lessons in the same subject in other classes and terms.
    const QString inKlasse = QStringLiteral(" and Abschnitt_ID in (") + kHauptabschnitte + QLatin1Char(')');
    t->disableControls();
    // As in Speichern, rows hidden by the filter have to be visited too. The filter is set again
    // after the loop.
    t->setFiltered(false);
    for (t->first(); !t->eof(); t->next()) {
        const QString mark = text(*t, "Modified");
        const qint64 klasse = zahl(*t, "Klasse_ID");
        const qint64 fach = zahl(*t, "Fach_ID");
        const int h = Einheiten(kommazahl(*t, "WStd"));
        const QVariant k = kursart(text(*t, "KursartAllg"));
        // For the extra teacher only that teacher's own hours change; Wochenstunden belongs to the
        // main teacher. For the main teacher the one course kind of the row goes into both
        // KursartAllg and Kursart.
        if (mark == QLatin1String("E")) {
            if (zusatzkraft)
                ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set WochenstdZusatzkraft=? where "
                                          "Fach_ID=? and Zusatzkraft_ID=?") +
                               inKlasse,
                           {h, fach, lehrer, sja, klasse});
            else
                ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set Wochenstunden=?, KursartAllg=?, "
                                          "Kursart=? where Fach_ID=? and Fachlehrer_ID=?") +
                               inKlasse,
                           {h, k, k, fach, lehrer, sja, klasse});
        } else if (mark == QLatin1String("I")) {
            if (zusatzkraft)
                // Only subjects the students have already get the extra teacher.
                ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set Zusatzkraft_ID=?, "
                                          "WochenstdZusatzkraft=? where Fach_ID=?") +
                               inKlasse,
                           {lehrer, h, fach, sja, klasse});
            else
                neuerKlassenUnterricht(*t, lehrer, sja, h, k);
        } else if (mark == QLatin1String("D")) {
            // A removal keeps the students' grade rows and just clears the teacher. For an extra
            // teacher the separate hours are cleared too, while Wochenstunden stays when the main
            // teacher is taken out.
            if (zusatzkraft)
                ausfuehren(QStringLiteral("update SchuelerLeistungsdaten set Zusatzkraft_ID=NULL, "
                                          "WochenstdZusatzkraft=NULL where Fach_ID=? and Zusatzkraft_ID=?") +
                               inKlasse,
                           {fach, lehrer, sja, klasse});
            else
                ausfuehren(
                    QStringLiteral("update SchuelerLeistungsdaten set Fachlehrer_ID=NULL where Fach_ID=? "
                                   "and Fachlehrer_ID=?") +
                        inKlasse,
                    {fach, lehrer, sja, klasse});
        }
    }
    t->setFiltered(true);
    t->enableControls();
    return true;
}

// Gives every main section of the class its own new grade row for the subject. It returns false
// when the class is skipped or at least one insert failed; the reasons are collected through
// fehler(), and rows already inserted are kept.
bool TLehrerUnterrichtSpeicher::neuerKlassenUnterricht(const db::Dataset &zeile, qint64 lehrer, qint64 sja,
                                                       int h, const QVariant &k)
{
    const qint64 klasse = zahl(zeile, "Klasse_ID");
    const qint64 fach = zahl(zeile, "Fach_ID");
    const QString klassenName = text(zeile, "Klasse");
    // In other terms the status of the students is not looked at; there it is enough that the
    // class has main sections.
    if (sja == AktuellerAbschnitt) {
        const int aktive =
            m_con
                ->scalar(QStringLiteral(
                             "select count(S.ID) as Anzahl from Schueler S, SchuelerLernabschnittsdaten A "
                             "where S.Status in (2,6) and A.Schueler_ID=S.ID and "
                             "A.Schuljahresabschnitts_ID=? and A.Klassen_ID=?"),
                         {sja, klasse})
                .toInt();
        if (aktive == 0) {
            fehler(QStringLiteral("Es wurden keine aktiven Schüler in Klasse \"%1\" im Schuljahr %2 gefunden")
                       .arg(klassenName, AbschnittText));
            return false;
        }
    }
    db::ResultSet abschnitte;
    m_con->select(kHauptabschnitte, abschnitte, {sja, klasse});
    if (abschnitte.rows.isEmpty()) {
        fehler(QStringLiteral("Es wurden keine Schüler in Klasse \"%1\" gefunden oder es existieren keine "
                              "Lernabschnitte für diese Schüler im Schuljahr %2")
                   .arg(klassenName, AbschnittText));
        return false;
    }
    const int sortierung = fachSortierung(fach);
    const QString insert = QStringLiteral(
        "insert into SchuelerLeistungsdaten ( ID, Abschnitt_ID, Fach_ID, Hochrechnung, Fachlehrer_ID, "
        "Wochenstunden, Sortierung, KursartAllg, Kursart, FehlStd, uFehlStd) values ( ?, ?, ?, 0, ?, ?, ?, "
        "?, ?, "
        "0, 0 )");
    bool alle = true;
    // One failing student does not stop the loop, the remaining sections still get their row. The
    // query returns a single column, so value 0 is the section's ID.
    for (const QVariantList &a : std::as_const(abschnitte.rows)) {
        bool ok = false;
        // Another client may take the same key between reading and inserting: one more try with a
        // fresh key.
        for (int versuch = 0; versuch < 2 && !ok; ++versuch) {
            const qint64 id =
                NaechsteID ? NaechsteID()
                           : GetNextID(m_con, QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("ID"));
            // Dialogs are silenced for the insert because a taken key is expected here and handled
            // by the loop; other failures end up in the collected line below. The earlier setting
            // is restored right after each attempt.
            const bool vorher = m_meldungen;
            m_meldungen = false;
            // An id of 0 or less means no key was obtained, and the insert is not attempted.
            ok = id > 0 && ausfuehren(insert, {id, a.value(0), fach, lehrer, h, sortierung, k, k});
            m_meldungen = vorher;
            // A fresh key can only help against a duplicate key. Any other error would come back,
            // so the second attempt is dropped.
            if (!ok && !m_letzterFehler.isDuplicateKey())
                break;
        }
        if (!ok) {
            alle = false;
            // The row may lack the subject's short name; it is then looked up so that the message
            // still names the subject.
            QString fachKrz = text(zeile, "FachKrz");
            if (fachKrz.isEmpty())
                fachKrz = m_con
                              ->scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"),
                                       {fach})
                              .toString();
            fehler(QStringLiteral("Fehler beim Einfügen des Faches \"%1\", Kursart \"%2\" in Klasse \"%3\". "
                                  "Vermutlich existiert die Kombination Fach/Kursart schon")
                       .arg(fachKrz, text(zeile, "KursartAllg"), klassenName));
        }
    }
    return alle;
}

int TLehrerUnterrichtSpeicher::fachSortierung(qint64 fach)
{
    const QVariant v =
        m_con->scalar(QStringLiteral("select Sortierung from EigeneSchule_Faecher where ID=?"), {fach});
    // A subject that is unknown or has no sort value gets 32000, which places it behind subjects
    // with smaller numbers.
    return db::isNullValue(v) ? 32000 : v.toInt();
}

// Saves the course rows. Modus "L" marks the course leader, whose data sits in Kurse and is
// repeated in the students' grade rows; everyone else has a row of their own in KursLehrer. No
// term is needed because Kurs_ID identifies the course, and only "E" and "D" are handled, so
// courses are never added here.
bool TLehrerUnterrichtSpeicher::kursUnterricht(qint64 lehrer)
{
    db::MemTable *t = m_dml->mdZU;
    if (!t->isActive())
        return true;
    t->disableControls();
    t->setFiltered(false);
    for (t->first(); !t->eof(); t->next()) {
        const QString mark = text(*t, "Modified");
        const bool leiter = text(*t, "Modus") == QLatin1String("L");
        const qint64 kurs = zahl(*t, "Kurs_ID");
        if (mark == QLatin1String("E")) {
            // The teacher's share keeps its fraction, while the course hours below become whole
            // units.
            const double anteil = eigeneStunden(kommazahl(*t, "Anteil"));
            if (leiter) {
                const int wstd = Einheiten(kommazahl(*t, "WStd"));
                // The grade rows follow only if the course itself was updated, so that the
                // students' hours do not run ahead of the course.
                if (ausfuehren(QStringLiteral("update Kurse set WochenStd=?, WochenstdKL=? where ID=?"),
                               {wstd, anteil, kurs}))
                    ausfuehren(
                        QStringLiteral("update SchuelerLeistungsdaten set Wochenstunden=? where Kurs_ID=?"),
                        {wstd, kurs});
            } else {
                ausfuehren(QStringLiteral("update KursLehrer set Anteil=? where Kurs_ID=? and Lehrer_ID=?"),
                           {anteil, kurs, lehrer});
            }
        } else if (mark == QLatin1String("D")) {
            if (leiter) {
                // The course remains and merely loses its leader. The students' grade rows are
                // cleared afterwards, again only when the first update worked.
                if (ausfuehren(QStringLiteral("update Kurse set Lehrer_ID=NULL where ID=?"), {kurs}))
                    ausfuehren(QStringLiteral(
                                   "update SchuelerLeistungsdaten set Fachlehrer_ID=NULL where Kurs_ID=?"),
                               {kurs});
            } else {
                // For a teacher who is not the leader the link row is the whole assignment, so it
                // is deleted rather than emptied.
                ausfuehren(QStringLiteral("delete from KursLehrer where Kurs_ID=? and Lehrer_ID=?"),
                           {kurs, lehrer});
            }
        }
    }
    t->setFiltered(true);
    t->enableControls();
    return true;
}

// ---------------------------------------------------------------- student list

TSchuelerUnterrichtListe::TSchuelerUnterrichtListe(db::Connection *connection) : m_con(connection)
{
    // Owned by this object and deleted in its destructor. The event handlers below capture this,
    // so the table must not outlive the list.
    mdS = new db::MemTable();
    mdS->setObjectName(QStringLiteral("mdS"));
    mdS->addField(QStringLiteral("NameVorname"), db::FieldType::String, 80)
        ->setDisplayLabel(QStringLiteral("Name"));
    mdS->addField(QStringLiteral("Klasse"), db::FieldType::String, 15);
    mdS->addField(QStringLiteral("WStd"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Wochen-Std."));
    mdS->addField(QStringLiteral("Kursart"), db::FieldType::String, 5);
    mdS->addField(QStringLiteral("ID"), db::FieldType::Integer)->setVisible(false);
    mdS->addField(QStringLiteral("Modified"), db::FieldType::String, 1)->setVisible(false);
    // Every post stamps its row: "-" while Laden fills the table, "+" for any later change.
    // Speichern picks its rows by this mark alone.
    mdS->beforePost = [this](db::Dataset &d) {
        d.fieldByName(QStringLiteral("Modified"))
            ->setValue(m_laden ? QStringLiteral("-") : QStringLiteral("+"));
    };
    mdS->afterPost = [this](db::Dataset &) {
        if (!m_laden)
            FModified = true;
    };
    // The list only changes rows.
    mdS->beforeInsert = [this](db::Dataset &) {
        // Laden appends rows through the same event, so inserting is refused only outside of
        // loading.
        if (!m_laden)
            db::Dataset::abort();
    };
    mdS->beforeDelete = [](db::Dataset &) { db::Dataset::abort(); };
}

TSchuelerUnterrichtListe::~TSchuelerUnterrichtListe()
{
    delete mdS;
}

void TSchuelerUnterrichtListe::Laden()
{
    // Has to be set before the first append: otherwise beforeInsert would abort it, and the loaded
    // rows would count as changed.
    m_laden = true;
    if (!mdS->isActive())
        mdS->createDataset();
    mdS->emptyTable();
    // An earlier load left these two columns read-only, so they are opened again for filling.
    for (const char *f : {"NameVorname", "Klasse"})
        mdS->findField(QString::fromLatin1(f))->setReadOnly(false);
    // The extra teacher counts only when no main teacher is set. Speichern repeats this condition,
    // and the two must agree, or hours read from one column would be written into the other.
    const bool zusatzkraft = FLehrer_ID == 0 && FZusatzkraft_ID != 0;
    QString sql = QStringLiteral(
        "select S.Name, S.Vorname, K.Klasse, L.ID, L.Wochenstunden, L.WochenstdZusatzkraft, L.Kursart from "
        "Schueler S, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, Klassen K where S.Status in "
        "(2,6) "
        "and S.Geloescht=? and A.Schueler_ID=S.ID and A.WechselNr=0 and A.Schuljahresabschnitts_ID=? and "
        "L.Abschnitt_ID=A.ID and K.ID=A.Klassen_ID");
    QVariantList p{QStringLiteral("-"), FAbschnittID};
    if (FKlassen_ID != 0) {
        sql += QStringLiteral(" and A.Klassen_ID=?");
        p << FKlassen_ID;
    }
    // With neither teacher set the list is not limited by teacher at all.
    if (FLehrer_ID != 0) {
        sql += QStringLiteral(" and L.Fachlehrer_ID=?");
        p << FLehrer_ID;
    } else if (FZusatzkraft_ID != 0) {
        sql += QStringLiteral(" and L.Zusatzkraft_ID=?");
        p << FZusatzkraft_ID;
    }
    // A course is found by its ID alone. Class teaching needs the subject, and rows that belong to
    // a course are kept out so that the same subject taught in a course does not mix in.
    if (FKurs_ID != 0) {
        sql += QStringLiteral(" and L.Kurs_ID=?");
        p << FKurs_ID;
    } else {
        sql += QStringLiteral(" and L.Kurs_ID is null and L.Fach_ID=?");
        p << FFach_ID;
    }
    if (!FMitEpochU) {
        sql += QStringLiteral(" and L.VorherAbgeschl=?");
        p << QStringLiteral("-");
    }
    sql += QStringLiteral(" order by S.Name, S.Vorname");
    db::ResultSet rs;
    // The table was emptied before, so without a connection or after a failed query the list
    // simply stays empty.
    if (m_con && m_con->select(sql, rs, p)) {
        mdS->disableControls();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            mdS->append();
            mdS->fieldByName(QStringLiteral("ID"))->setValue(r.value(3));
            mdS->fieldByName(QStringLiteral("NameVorname"))
                ->setValue(r.value(0).toString() + QStringLiteral(", ") + r.value(1).toString());
            mdS->fieldByName(QStringLiteral("Klasse"))->setValue(r.value(2));
            mdS->fieldByName(QStringLiteral("WStd"))->setValue(zusatzkraft ? r.value(5) : r.value(4));
            mdS->fieldByName(QStringLiteral("Kursart"))->setValue(r.value(6));
            mdS->post();
        }
        mdS->enableControls();
    }
    // Name and class are only shown.
    for (const char *f : {"NameVorname", "Klasse"})
        mdS->findField(QString::fromLatin1(f))->setReadOnly(true);
    mdS->first();
    // Set after the rows are in. Lists of a course are for viewing; their hours are written for
    // the whole course by kursUnterricht.
    mdS->setReadOnly(NurLesen());
    m_laden = false;
    FModified = false;
}

void TSchuelerUnterrichtListe::AufAlleUebertragen(const QString &feldName)
{
    if (NurLesen() || !mdS->isActive() || mdS->isEmpty())
        return;
    // Closes an open edit first, so the value just typed into the current row is the one copied.
    mdS->checkBrowseMode();
    // Any name other than WStd, compared without regard to case, selects Kursart.
    const QString f = feldName.compare(QLatin1String("WStd"), Qt::CaseInsensitive) == 0
                          ? QStringLiteral("WStd")
                          : QStringLiteral("Kursart");
    // Value and position are taken before the loop, which moves the current row.
    const QVariant wert = mdS->fieldByName(f)->value();
    const db::Bookmark pos = mdS->bookmark();
    mdS->disableControls();
    for (mdS->first(); !mdS->eof(); mdS->next()) {
        mdS->edit();
        mdS->fieldByName(f)->setValue(wert);
        // Posting marks each row with "+", even one that already had the value, so after copying
        // in a list of 20 students the next save writes all 20.
        mdS->post();
    }
    mdS->gotoBookmark(pos);
    mdS->enableControls();
}

bool TSchuelerUnterrichtListe::Speichern()
{
    Fehler.clear();
    // A read-only or never loaded list has nothing to write, which counts as success and needs no
    // right.
    if (NurLesen() || !mdS->isActive())
        return true;
    if (!hatRecht || !hatRecht(95)) {
        Fehler = QStringLiteral("Sie haben keine Berechtigung, den Unterricht von Lehrkräften zu ändern.");
        return false;
    }
    mdS->checkBrowseMode();
    const QString spalte = (FLehrer_ID == 0 && FZusatzkraft_ID != 0) ? QStringLiteral("WochenstdZusatzkraft")
                                                                     : QStringLiteral("Wochenstunden");
    const QString sql =
        QStringLiteral("update SchuelerLeistungsdaten set %1=?, Kursart=? where ID=?").arg(spalte);
    db::Transaction tx(*m_con);
    mdS->disableControls();
    bool ok = true;
    // Unlike the teacher save, this one stops at the first failing row and then does not commit,
    // so either all changed rows are stored or the call reports failure.
    for (mdS->first(); ok && !mdS->eof(); mdS->next()) {
        if (text(*mdS, "Modified") != QLatin1String("+"))
            continue;
        const QVariant wstd = feld(*mdS, "WStd");
        // Emptied hours are stored as NULL, not as 0, and an empty course kind becomes NULL as
        // well.
        ok = m_con->execute(sql, {db::isNullValue(wstd) ? QVariant() : QVariant(wstd.toInt()),
                                  kursart(text(*mdS, "Kursart")), zahl(*mdS, "ID")});
    }
    mdS->enableControls();
    if (!ok || !tx.commit()) {
        Fehler = QStringLiteral("Die Änderungen konnten nicht gespeichert werden: ") + m_con->lastErrorText();
        return false;
    }
    FModified = false;
    return true;
}
