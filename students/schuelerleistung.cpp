/*
 * Guards, completes and stores the grade rows of one section, and keeps a remark row beside them.
 * An insert, edit or delete of a grade passes one check: the student's lock, then the right rule
 * shared by all grade objects, then, except for deletes, the section's own pending edits. Before a
 * post, VorSpeichern derives the dependent fields in numbered steps, some of which read what
 * earlier ones wrote. A delete works in two halves: the key is noted while the row still exists,
 * and the partial grades go after it. Runs of the program itself skip the check but not the
 * derivations.
 */
#include "students/schuelerleistung.h"

#include <QStringList>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/integerlist.h"
#include "core/util/messagedialog.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "students/schuelerlernabschnitt.h"
#include "students/schuelerobjekte.h"

namespace {

const QString lsKGesperrtText = QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt");
const QString lsKKeinRechtText =
    QStringLiteral("Die Bearbeitung ist nicht möglich, Sie haben kein Recht, Leistungsdaten zu ändern");

// One rule serves all grade objects. Being a local static, it is built on first use, so it can be
// installed from start-up code of any file. An empty function means that StandardLeistungsRecht
// decides.
TSchuelerLeistung::TLeistungsRecht &lsLeistungsRecht()
{
    static TSchuelerLeistung::TLeistungsRecht recht;
    return recht;
}

// Gives nullptr for a missing dataset as well as for a column the query does not have. The callers
// rely on this to treat columns as optional.
db::Field *lsFeld(db::Dataset *d, const char *name)
{
    return d ? d->findField(QString::fromLatin1(name)) : nullptr;
}

QString lsText(db::Dataset *d, const char *name)
{
    db::Field *f = lsFeld(d, name);
    return f ? f->asString() : QString();
}

// Sets a value, making a read-only field writable for the assignment.
void lsSetzen(db::Dataset *d, const char *name, const QVariant &value)
{
    db::Field *f = lsFeld(d, name);
    // A column the query lacks is skipped without a message.
    if (!f)
        return;
    // The former state is kept, not assumed, so a field that was writable stays writable
    // afterwards.
    const bool ro = f->isReadOnly();
    f->setReadOnly(false);
    f->setValue(value);
    f->setReadOnly(ro);
}

// The program's own runs write rows without questions.
bool lsProgrammLauf(TSchueler *schueler)
{
    // Without a student this is no program run, so the checks that follow still apply.
    return schueler && (schueler->LoescheTotal || schueler->Automatic);
}

} // namespace

// ---------------------------------------------------------------- shared edit check

bool AbschnittsAenderungErlaubt(TSchuelerLernAbschnitt *abschnitt)
{
    // No section means no lock and no pending edits to look at, so the change passes.
    if (!abschnitt)
        return true;
    // Has to come before the lock test: a program run may change a locked student's rows and must
    // not be halted by a dialog.
    if (lsProgrammLauf(abschnitt->Schueler()))
        return true;
    if (abschnitt->Gesperrt()) {
        util::MessageDialog(lsKGesperrtText, util::mtInformation, util::mbOK);
        return false;
    }
    return abschnitt->ZustandPruefen();
}

// ---------------------------------------------------------------- TSchuelerLeistung

TSchuelerLeistung::TSchuelerLeistung(db::Query *query) : TSchuelerAbhaengigeDaten(query)
{
    // The base binds before-insert to the common edit check; an insert is judged as an insert.
    bindEvent(&db::Dataset::beforeInsert, &TSchuelerLeistung::DoBeforeInsert);
}

TSchuelerLeistung::~TSchuelerLeistung() = default;

// Gives nullptr when there is no parent or when it is of another type, so each caller has to test
// the result.
TSchuelerLernAbschnitt *TSchuelerLeistung::Abschnitt() const
{
    return dynamic_cast<TSchuelerLernAbschnitt *>(Parent);
}

// Replaces the rule for every grade object at once. Passing an empty function brings the default
// back, because the function is tested before it is called.
void TSchuelerLeistung::setLeistungsRecht(TLeistungsRecht recht)
{
    lsLeistungsRecht() = std::move(recht);
}

bool TSchuelerLeistung::StandardLeistungsRecht()
{
    // Fail closed: without a signed-in user nobody changes grades.
    if (!MtnUser || !MtnUser->LoggedIn())
        return false;
    return MtnUser->IsAdmin() || MtnUser->Darf(RechtLeistungsdaten);
}

// Answers the question of the right alone: it does not look at the lock, does not exempt program
// runs and shows no message. Callers that write outside the grid have to see to these themselves.
bool TSchuelerLeistung::LeistungsRechtErfragen(TSchuelerLeistung *objekt, Aenderung art)
{
    if (objekt && lsLeistungsRecht())
        return lsLeistungsRecht()(*objekt, art);
    return StandardLeistungsRecht();
}

// Runs from the cheapest exemption to the strictest test: no section, program run, lock, right,
// pending section edits. The first refusal ends it, so the user sees at most one of the two
// messages shown here.
bool TSchuelerLeistung::aenderungPruefen(Aenderung art)
{
    TSchuelerLernAbschnitt *abschnitt = Abschnitt();
    if (!abschnitt)
        return true;
    if (lsProgrammLauf(abschnitt->Schueler()))
        return true;
    if (abschnitt->Gesperrt()) {
        util::MessageDialog(lsKGesperrtText, util::mtInformation, util::mbOK);
        return false;
    }
    // The installed rule gets the object itself, so it can judge the current row and not just the
    // user.
    const bool darf = lsLeistungsRecht() ? lsLeistungsRecht()(*this, art) : StandardLeistungsRecht();
    if (!darf) {
        util::MessageDialog(lsKKeinRechtText, util::mtInformation, util::mbOK);
        return false;
    }
    // Inserts and edits need the section's pending edits settled first; a delete goes on without
    // that.
    if (art != Aenderung::Loeschen)
        return abschnitt->ZustandPruefen();
    return true;
}

void TSchuelerLeistung::Lese_Daten(qint64 A_ID)
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Both conditions are needed: a query that was closed in the meantime is opened again even for
    // the same section. Reset sets the stored ID to 0, so the next call with a real ID reads
    // again.
    if (q->isActive() && fA_ID == A_ID)
        return;
    // New rows take their Abschnitt_ID from this field, so it has to name the section whose rows
    // are open.
    fA_ID = A_ID;
    setGeladeneID(A_ID);
    oeffnenMitID(A_ID);
}

void TSchuelerLeistung::DoBeforeInsert()
{
    TSchuelerAbhaengigeDaten::DoBeforeInsert();
    // Has to be set before VorBearbeitung runs, which would otherwise ask for the right to edit
    // instead of the right to insert.
    m_einfuegen = true;
    VorBearbeitung();
}

void TSchuelerLeistung::VorBearbeitung()
{
    // Before-insert and before-edit both come here; the insert guard has marked an insert.
    const Aenderung art = m_einfuegen ? Aenderung::Einfuegen : Aenderung::Bearbeiten;
    // Cleared before the check, so that a refused insert leaves no mark behind and the next edit
    // is not judged as an insert.
    m_einfuegen = false;
    if (!aenderungPruefen(art))
        silentStop();
}

void TSchuelerLeistung::DoBeforeDelete()
{
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    // The key is read from the row here, because the row is gone by the time NachLoeschen needs
    // it. A query without an ID column gives an invalid key.
    db::Query *q = Datenquelle();
    TSchuelerLernAbschnitt *abschnitt = Abschnitt();
    if (abschnitt && !lsProgrammLauf(abschnitt->Schueler()) && !aenderungPruefen(Aenderung::Loeschen))
        silentStop();
    // Partial grades go with their grade row in every mode, once the row is gone: a refused
    // delete keeps both.
    m_loeschID =
        q && q->findField(QStringLiteral("ID")) ? q->fieldByName(QStringLiteral("ID"))->value() : QVariant();
}

void TSchuelerLeistung::NachLoeschen()
{
    // Taken and cleared in one go, so one noted key serves one delete.
    const QVariant id = m_loeschID;
    m_loeschID = QVariant();
    teilleistungenLoeschen(id);
    TSchuelerAbhaengigeDaten::NachLoeschen();
}

void TSchuelerLeistung::teilleistungenLoeschen(const QVariant &leistungId)
{
    // Without a valid key there is nothing the partial grades could be tied to, so no statement is
    // run.
    if (!leistungId.isValid() || leistungId.isNull())
        return;
    execute(QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID=?"), {leistungId});
}

void TSchuelerLeistung::DoNewRecord()
{
    TSchuelerAbhaengigeDaten::DoNewRecord();
    db::Query *q = Datenquelle();
    // The defaults go through lsSetzen because such fields may be read-only for the user.
    lsSetzen(q, "Abschnitt_ID", fA_ID);
    lsSetzen(q, "Warnung", QStringLiteral("-"));
    lsSetzen(q, "Prf10Fach", QStringLiteral("-"));
    lsSetzen(q, "VorherAbgeschl", QStringLiteral("-"));
    // VorSpeichern takes 0 as "not set" and replaces it with the section's value if that is
    // another number.
    lsSetzen(q, "Hochrechnung", 0);
}

// Case and outer blanks do not matter: " ak3 " gives "3". For a kind such as "GKM" the result is
// empty, which VorSpeichern stores as NULL.
QString TSchuelerLeistung::AbiFachAusKursart(const QString &kursart)
{
    const QString k = kursart.trimmed().toUpper();
    if (k == QLatin1String("LK1"))
        return QStringLiteral("1");
    if (k == QLatin1String("LK2"))
        return QStringLiteral("2");
    if (k == QLatin1String("AB3") || k == QLatin1String("AK3"))
        return QStringLiteral("3");
    if (k == QLatin1String("AB4") || k == QLatin1String("AK4"))
        return QStringLiteral("4");
    return {};
}

// The comparison ignores case, but a kind without a general form comes back trimmed in its own
// spelling: "lk2" gives "LK", "efsp" gives "GK", " Xy " gives "Xy".
QString TSchuelerLeistung::KursartAllgemein(const QString &kursart)
{
    const QString k = kursart.trimmed();
    const QString u = k.toUpper();
    if (u == QLatin1String("LK1") || u == QLatin1String("LK2"))
        return QStringLiteral("LK");
    static const QStringList gk{"AB3", "AB4", "AK3", "AK4", "GKM", "GKS", "EFSP"};
    if (gk.contains(u))
        return QStringLiteral("GK");
    return k;
}

QDateTime TSchuelerLeistung::LeeresDatum()
{
    // Day 1 of the date-time scale that starts on 30 December 1899.
    return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
}

// Looks up the student and term of the section first, then searches that term for a failing grade
// in the subject. Each way of finding nothing, a failed select included, ends in LeeresDatum, so
// the caller needs just one comparison.
QDateTime TSchuelerLeistung::WarnDatum(qint64 abschnittId, qint64 fachId)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c || !EigeneSchuleObj)
        return LeeresDatum();
    db::ResultSet rs;
    if (!c->select(
            QStringLiteral("SELECT Schueler_ID, Schuljahresabschnitts_ID FROM SchuelerLernabschnittsdaten "
                           "WHERE ID=?"),
            rs, {abschnittId}) ||
        rs.rows.isEmpty())
        return LeeresDatum();
    const QVariant schuelerId = rs.rows.at(0).at(0);
    const int sja = rs.rows.at(0).at(1).toInt();
    // 0 is tested on its own, so a section without a term cannot match a previous term that is 0
    // too.
    if (sja == 0 || sja != EigeneSchuleObj->PrevAbschnittIDOhneAnlegen())
        return LeeresDatum();
    db::ResultSet noten;
    if (!c->select(QStringLiteral(
                       "SELECT A.ZeugnisDatum FROM SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L "
                       "WHERE L.Fach_ID=? AND L.NotenKrz IN (?,?,?,?) AND A.Schuljahresabschnitts_ID=? "
                       "AND A.Schueler_ID=? AND A.WechselNr=0 AND L.Abschnitt_ID=A.ID"),
                   noten,
                   {fachId, QStringLiteral("5+"), QStringLiteral("5"), QStringLiteral("5-"),
                    QStringLiteral("6"), sja, schuelerId}) ||
        noten.rows.isEmpty())
        return LeeresDatum();
    const QVariant datum = noten.rows.at(0).at(0);
    // A value that does not convert to a date-time is tried as a plain date at midnight. A NULL
    // date fails both ways and counts as no warning.
    QDateTime dt = datum.toDateTime();
    if (!dt.isValid())
        dt = QDateTime(datum.toDate(), QTime(0, 0));
    return dt.isValid() ? dt : LeeresDatum();
}

void TSchuelerLeistung::VorSpeichern()
{
    TSchuelerAbhaengigeDaten::VorSpeichern();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Taken from the state before the post; steps 5, 6 and 9 treat new rows differently from
    // edited ones.
    const bool neu = q->state() == db::DatasetState::Insert;
    TSchuelerLernAbschnitt *abschnitt = Abschnitt();
    db::Dataset *abschnitte = abschnitt ? abschnitt->Datenquelle() : nullptr;

    // 1. A row added inside a projection section belongs to that projection.
    if (db::Field *h = lsFeld(q, "Hochrechnung"); h && (h->isNull() || h->asInteger() == 0) && abschnitte &&
                                                  abschnitte->isActive() && !abschnitte->isEmpty()) {
        // A row with a value of its own keeps it: with 2 in the section, a row holding 0 or NULL
        // becomes 2, while a row holding 1 stays 1.
        if (db::Field *ah = lsFeld(abschnitte, "Hochrechnung"))
            if (!ah->isNull() && ah->asInteger() != 0)
                h->setValue(ah->asInteger());
    }
    // A grade typed into a row the projection filled is real: the projection's reset must not take it.
    if (db::Field *status = lsFeld(q, "HochrechnungStatus");
        status && status->asString() == QLatin1String("E")) {
        // Only a grade changed in this very edit counts; other edits leave the projection's marks
        // alone.
        db::Field *note = lsFeld(q, "NotenKrz");
        if (note && note->value() != note->oldValue()) {
            // Comes after step 1, which would otherwise fill the 0 from the section again within
            // the same post.
            status->setValue(QVariant());
            if (db::Field *h = lsFeld(q, "Hochrechnung"))
                h->setValue(0);
        }
    }
    // 2. The absence hours are at least the unexcused ones.
    db::Field *fs = lsFeld(q, "FehlStd");
    db::Field *ufs = lsFeld(q, "uFehlStd");
    // With 3 hours in total and 5 unexcused the total becomes 5; with 8 and 5 it stays 8. A NULL
    // in the unexcused hours changes nothing.
    if (fs && ufs && !fs->isReadOnly() && !ufs->isNull() &&
        (fs->isNull() || fs->asInteger() < ufs->asInteger()))
        fs->setValue(ufs->asInteger());
    // 3. Course kind and Abitur subject.
    db::Field *kursart = lsFeld(q, "Kursart");
    db::Field *abiFach = lsFeld(q, "AbiFach");
    if (kursart && abiFach) {
        // A read-only AbiFach switches the whole derivation off, KursartAllg included. An empty
        // course kind is stored as NULL, not as empty text.
        if (kursart->asString().isEmpty() || abiFach->isReadOnly()) {
            if (!abiFach->isReadOnly())
                kursart->setValue(QVariant());
        } else {
            // "LK1" gives Abitur subject "1" and general kind "LK"; "GKM" gives NULL and "GK".
            const QString abi = AbiFachAusKursart(kursart->asString());
            abiFach->setValue(abi.isEmpty() ? QVariant() : QVariant(abi));
            lsSetzen(q, "KursartAllg", KursartAllgemein(kursart->asString()));
        }
    }
    // 4. The link to the section.
    if (db::Field *a = lsFeld(q, "Abschnitt_ID"); a && a->isNull() && fA_ID > 0)
        a->setValue(fA_ID);
    // 5. Warning from a failing grade of the previous term, only where terms are half years.
    if (neu && EigeneSchuleObj) {
        db::Field *h = lsFeld(q, "Hochrechnung");
        const int anzahl = EigeneSchuleObj->AnzahlAbschnitte();
        // A query without the Hochrechnung column counts as having no projection. Projected rows
        // never get a warning here.
        if ((!h || h->asInteger() == 0) && (anzahl == 2 || anzahl == 4)) {
            // Reads Abschnitt_ID from the row, which step 4 has just filled where it was NULL.
            const QDateTime datum =
                WarnDatum(lsFeld(q, "Abschnitt_ID") ? lsFeld(q, "Abschnitt_ID")->asLargeInt() : fA_ID,
                          lsFeld(q, "Fach_ID") ? lsFeld(q, "Fach_ID")->asLargeInt() : 0);
            // LeeresDatum stands for "nothing found", so only a later date sets the warning.
            if (datum > LeeresDatum()) {
                lsSetzen(q, "Warnung", QStringLiteral("+"));
                lsSetzen(q, "Warndatum", datum);
            }
        }
    }
    // 6. Sort number and certificate flag from the subject catalogue.
    if (abschnitt) {
        TBasisObjekt *faecher = KatalogObjekt(QStringLiteral("FachObjekt"));
        db::Dataset *fd = faecher ? faecher->Datenquelle() : nullptr;
        db::Field *fach = lsFeld(q, "Fach_ID");
        if (fd && fd->isActive() && fach && !fach->isNull()) {
            const bool sii = abschnitt->SekStufe() == QLatin1String("SII");
            const QVariant sort =
                fd->lookup(QStringLiteral("ID"), fach->value(),
                           sii ? QStringLiteral("SortierungS2") : QStringLiteral("Sortierung"));
            // Asking for the ID itself tells an unknown subject from a known one without a sort
            // number: the first leaves Sortierung as it is, the second sets it to NULL.
            const QVariant found = fd->lookup(QStringLiteral("ID"), fach->value(), QStringLiteral("ID"));
            if (!found.isNull()) {
                lsSetzen(q, "Sortierung", sort);
                // Taken over on insert only, so a flag changed in the row later survives further
                // posts.
                if (neu)
                    lsSetzen(q, "AufZeugnis",
                             fd->lookup(QStringLiteral("ID"), fach->value(), QStringLiteral("AufZeugnis")));
            }
        }
    }
    // 7. No warning, no warning date.
    if (lsText(q, "Warnung") == QLatin1String("-"))
        if (db::Field *wd = lsFeld(q, "Warndatum"); wd && !wd->isNull())
            lsSetzen(q, "Warndatum", QVariant());
    // 8. An empty grade is no grade.
    if (db::Field *n = lsFeld(q, "NotenKrz"); n && !n->isNull() && n->asString().isEmpty())
        n->setValue(QVariant());
    // 9. A changed course leaves the memberships of the old one.
    if (!neu) {
        if (db::Field *kurs = lsFeld(q, "Kurs_ID")) {
            const QString alt = kurs->oldValue().isNull() ? QString() : kurs->oldValue().toString();
            const QString neuWert = kurs->isNull() ? QString() : kurs->asString();
            // A change from course 12 to 15, or from 12 to none, removes memberships; a first
            // course in a row that had none does not. The table still holds the old course here,
            // as the post is yet to come.
            if (!alt.isEmpty() && alt != neuWert)
                kursSchuelerLoeschen(lsText(q, "ID"));
        }
    }
}

// Takes a comma-separated list, so "12, 15" gives two IDs and empty parts drop out. The delete
// goes through the host, so whatever is installed there takes effect here too.
void TSchuelerLeistung::kursSchuelerLoeschen(const QString &leistungsIds)
{
    db::Query *q = Datenquelle();
    if (!q || !q->connection())
        return;
    TIntegerList ids;
    for (const QString &id : leistungsIds.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.Add(id.trimmed().toInt());
    SchuelerHost().kursSchuelerLoeschenMitLeistungsIDs(*q->connection(), ids);
}

void TSchuelerLeistung::NachSpeichern()
{
    TSchuelerLernAbschnitt *abschnitt = Abschnitt();
    db::Query *q = Datenquelle();
    if (!abschnitt || !q)
        return;
    // The state before the post is needed because the dataset has left insert mode by now. Reading
    // again brings in what the database itself filled into the new row.
    if (FStateBeforePost == db::DatasetState::Insert) {
        q->close();
        q->open();
    }
    TSchuelerAbhaengigeDaten::NachSpeichern();
}

// The partial grades have to go first, since the subselect finds them through the grade rows. The
// deletes are plain SQL and do not pass the check in DoBeforeDelete, so the caller decides whether
// they may run.
bool TSchuelerLeistung::AbschnittsLeistungenLoeschen(qint64 A_ID)
{
    const bool teil =
        execute(QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID in "
                               "(select L.ID from SchuelerLeistungsdaten L where L.Abschnitt_ID=?)"),
                {A_ID});
    // Table and link field are the object's own, set by the program.
    const bool zeilen =
        execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(Tabellenname(), LinkFeld), {A_ID});
    // The second delete runs even if the first one failed; the caller learns of a failure in
    // either.
    return teil && zeilen;
}

// ---------------------------------------------------------------- TSchuelerLeistungsBemerkung

TSchuelerLeistungsBemerkung::TSchuelerLeistungsBemerkung(db::Query *query) : TSchuelerAbhaengigeDaten(query)
{
}

TSchuelerLernAbschnitt *TSchuelerLeistungsBemerkung::Abschnitt() const
{
    return dynamic_cast<TSchuelerLernAbschnitt *>(Parent);
}

// Remarks ask for no grade right: only the lock and the section's pending edits can refuse the
// change.
void TSchuelerLeistungsBemerkung::VorBearbeitung()
{
    if (!AbschnittsAenderungErlaubt(Abschnitt()))
        silentStop();
}

void TSchuelerLeistungsBemerkung::DoBeforeDelete()
{
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    if (!AbschnittsAenderungErlaubt(Abschnitt()))
        silentStop();
}

// Makes sure that the section has a remark row to edit. A later call finds the row and inserts
// nothing.
void TSchuelerLeistungsBemerkung::Lese_Daten(qint64 A_ID)
{
    TSchuelerAbhaengigeDaten::Lese_Daten(A_ID);
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || !q->isEmpty())
        return;
    // A locked student gets the message of the insert check and no row.
    if (!q->insert())
        return;
    lsSetzen(q, "Abschnitt_ID", A_ID);
    // A failed post is cancelled, so the dataset does not stay in insert mode with a half-made
    // row.
    if (!q->post())
        q->cancel();
}

bool TSchuelerLeistungsBemerkung::AbschnittsBemerkungLoeschen(qint64 A_ID)
{
    return execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(Tabellenname(), LinkFeld), {A_ID});
}

// The section object's registration asks the graph for "Leistungen" and "LeistungsBemerkungen", so
// these names have to agree with the ones used there.
TESSIL_SCHUELER_OBJEKT(Leistungen, TSchuelerLeistung);
TESSIL_SCHUELER_OBJEKT(LeistungsBemerkungen, TSchuelerLeistungsBemerkung);
