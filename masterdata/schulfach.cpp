/*
 * Maintains the school's subjects in EigeneSchule_Faecher and carries changes over to the tables
 * that refer to them. An almost empty table is filled from the server's catalogue, new rows are
 * completed from it on post, and subjects still in use are kept from deletion. DoBeforePost notes
 * changes for later: a new AufZeugnis value goes to DoAfterPost, and new sort numbers wait in the
 * lists FSortIDs, FSortS1 and FSortS2. OnAfterEdit can then start SortierungNeuAufbauen, which
 * writes those numbers and empties the lists. Automatic marks rows made by the program, for which
 * the question about the subject group and the use test are left out.
 */
#include "masterdata/schulfach.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/faecherverwaltung.h"
#include "masterdata/masterdatahooks.h"

TESSIL_KATALOG_KLASSE(TSchulFach);

namespace {

// Hourglass while the object works; nothing without a running application.
struct SchulfachSanduhr
{
    // Decided once at construction, so the destructor takes back a cursor exactly when one was
    // set. Override cursors form a stack and need matching calls.
    bool aktiv = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    SchulfachSanduhr()
    {
        if (aktiv)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~SchulfachSanduhr()
    {
        if (aktiv)
            QApplication::restoreOverrideCursor();
    }
};

// An unknown field or a null dataset reads as an empty text.
QString schulfachText(const db::Dataset *d, const char *feld)
{
    const db::Field *f = d ? d->findField(QLatin1String(feld)) : nullptr;
    return f ? f->asString() : QString();
}

bool schulfachLeer(const db::Field *f)
{
    // A missing field counts as empty, like null and the empty text.
    return !f || f->isNull() || f->asString().isEmpty();
}

// The updates of the sort rebuild; values bound, one statement prepared per kind.
const QString kSchulfachSortS1 = QStringLiteral(
    "UPDATE SchuelerLeistungsdaten SET Sortierung=? WHERE SchuelerLeistungsdaten.Fach_ID=? and "
    "SchuelerLeistungsdaten.Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A, "
    "EigeneSchule_Jahrgaenge J WHERE A.Schuljahresabschnitts_ID=? AND J.ID=A.Jahrgang_ID AND J.SekStufe IN "
    "(?,?))");
const QString kSchulfachSortS2 = QStringLiteral(
    "UPDATE SchuelerLeistungsdaten SET Sortierung=? WHERE SchuelerLeistungsdaten.Fach_ID=? and "
    "SchuelerLeistungsdaten.Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A, "
    "EigeneSchule_Jahrgaenge J WHERE A.Schuljahresabschnitts_ID=? AND J.ID=A.Jahrgang_ID AND J.SekStufe like "
    "?)");
const QString kSchulfachSortAbi =
    QStringLiteral("UPDATE SchuelerAbiFaecher SET FSortierung=? WHERE Fach_ID=?");
const QString kSchulfachSortFHR =
    QStringLiteral("UPDATE SchuelerFHRFaecher SET FSortierung=? WHERE Fach_ID=?");
const QString kSchulfachSortFloskeln =
    QStringLiteral("update K_Ankreuzfloskeln set FachSortierung=? where Fach_ID=?");

} // namespace

TSchulFach *FachObjekt()
{
    return KatalogObjektAls<TSchulFach>(QStringLiteral("FachObjekt"));
}

TSchulFach::TSchulFach(db::Query *query) : TBasisObjekt(query)
{
    if (EigeneSchuleObj)
        Schulform = EigeneSchuleObj->SF();
    if (rest::DM_REST) {
        ZulFaecher = rest::DM_REST->mtblASDZulFaecher;
        Fachgruppen = rest::DM_REST->mtblFachgruppen;
    }
    // Stands in for the total list whenever TotalDataset is not a db::Query; AlleFaecher decides
    // that anew on each call.
    m_eigenesTotal = std::make_unique<db::Query>();
}

TSchulFach::~TSchulFach() = default;

db::Query *TSchulFach::AlleFaecher() const
{
    if (auto *query = dynamic_cast<db::Query *>(TotalDataset.data()))
        return query;
    return m_eigenesTotal.get();
}

// ---------------------------------------------------------------- query events

void TSchulFach::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    db::Query *q = Datenquelle();
    const db::Field *id = q ? q->findField(QStringLiteral("ID")) : nullptr;
    // Without a stored ID or a connection there is nothing to look up, and deletions by the
    // program are not tested.
    if (Automatic || !id || id->isNull() || !q->connection())
        return;
    // The same test as the deletion of marked subjects: grades, courses and timetables name the
    // subject by its ID and would point at nothing.
    TFaecherVerwaltung v(*q->connection());
    QString fehler;
    const QStringList wo = v.Verwendung({id->asLargeInt()}, &fehler).value(id->asLargeInt());
    // Deletion goes on only if the test itself worked and found no use. A failed test blocks it as
    // well, because the use is then unknown.
    if (fehler.isEmpty() && wo.isEmpty())
        return;
    const db::Field *krz = q->findField(QStringLiteral("FachKrz"));
    util::MessageDialog(
        fehler.isEmpty()
            ? QStringLiteral("Das Fach \"%1\" wird noch verwendet (%2) und kann nicht gelöscht werden. Sie "
                             "können es stattdessen über \"Sichtbar\" ausblenden.")
                  .arg(krz ? krz->asString() : QString(), wo.join(QStringLiteral(", ")))
            : QStringLiteral("Das Fach kann nicht gelöscht werden: %1").arg(fehler),
        util::mtError, util::mbOK);
    // Reached after the message in both cases, to stop the deletion.
    silentStop();
}

void TSchulFach::DoAfterOpen()
{
    TBasisObjekt::DoAfterOpen();
    db::Query *q = Datenquelle();
    // Once per query: an empty subject table gets the subjects of the server's catalogue.
    if (!q || m_gefuellteAbfrage == q)
        return;
    // Noted before the fill, so opening the same query again does not start another one, even if
    // no row could be added.
    m_gefuellteAbfrage = q;
    // A table with one row is filled too; from two rows on it is left as it is.
    if (q->recordCount() < 2)
        katalogEinfuegen();
}

void TSchulFach::katalogEinfuegen()
{
    db::Query *q = Datenquelle();
    if (!ZulFaecher || !ZulFaecher->isActive() || ZulFaecher->isEmpty())
        return;
    const SchulfachSanduhr sanduhr;
    // The old value is kept and put back at the end, since the caller may already have set it.
    const bool warAutomatic = Automatic;
    Automatic = true;
    for (bool ok = ZulFaecher->first(); ok && !ZulFaecher->eof(); ok = ZulFaecher->next()) {
        if (!q->append())
            continue;
        const QString text = schulfachText(ZulFaecher, "text");
        // Writes the key of the catalogue row the loop stands on. DoBeforePost then finds the keys
        // equal and does not call locate, which could move the catalogue while it is being walked
        // through.
        q->fieldByName(QStringLiteral("StatistikKrz"))->setValue(schulfachText(ZulFaecher, "schluessel"));
        q->fieldByName(QStringLiteral("FachKrz"))->setValue(schulfachText(ZulFaecher, "kuerzel"));
        q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(text);
        q->fieldByName(QStringLiteral("ZeugnisBez"))->setValue(text);
        q->fieldByName(QStringLiteral("UeZeugnisBez"))->setValue(text);
        // A row the database refuses is dropped without a message; the next one follows.
        if (!q->post() && q->state() != db::DatasetState::Browse)
            q->cancel();
    }
    Automatic = warAutomatic;
    q->first();
}

void TSchulFach::DoNewRecord()
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Fields the query does not have are passed over.
    auto setze = [q](const char *feld, const QVariant &wert) {
        if (db::Field *f = q->findField(QLatin1String(feld)))
            f->setValue(wert);
    };
    for (const char *feld : {"IstSprache", "NachprErlaubt", "IstSchriftlich", "IstSchriftlichBA", "BasisFach",
                             "AlsNeueFSInSII", "AbgeschlFaecherHolen"})
        setze(feld, QStringLiteral("-"));
    setze("Sichtbar", QStringLiteral("+"));
    setze("AufZeugnis", QStringLiteral("+"));
    // Null marks these as not filled in, so that DoBeforePost can put the catalogue's names and a
    // subject group there.
    for (const char *feld : {"FachKrz", "Bezeichnung", "ZeugnisBez", "UeZeugnisBez", "Zeugnisdatenquelle_ID"})
        setze(feld, QVariant());
}

void TSchulFach::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Drops a value left from an earlier post that did not get as far as DoAfterPost.
    m_aufZeugnis.clear();
    db::Field *statistik = q->fieldByName(QStringLiteral("StatistikKrz"));

    if (FStateBeforePost == db::DatasetState::Insert) {
        // The editor positions the catalogue on the subject chosen for the new row; a key the row
        // holds already (the editor's list writes it) is the one taken, not where the catalogue stood.
        const QString gewaehlt = statistik->asString();
        // Without a key the row takes the catalogue's current subject. With a key the catalogue
        // must stand on it or be moved there; if it is not found, the row keeps its key and gets
        // no names.
        if (ZulFaecher && ZulFaecher->isActive() && !ZulFaecher->isEmpty() &&
            (gewaehlt.isEmpty() || schulfachText(ZulFaecher, "schluessel") == gewaehlt ||
             ZulFaecher->locate(QStringLiteral("schluessel"), gewaehlt))) {
            const QString text = schulfachText(ZulFaecher, "text");
            statistik->setValue(schulfachText(ZulFaecher, "schluessel"));
            // The short name is filled in for the program's own rows only. In a row entered by
            // hand an empty one stays empty.
            if (Automatic && schulfachLeer(q->findField(QStringLiteral("FachKrz"))))
                q->fieldByName(QStringLiteral("FachKrz"))->setValue(schulfachText(ZulFaecher, "kuerzel"));
            // Names already entered are kept; just the empty ones take the catalogue's text.
            for (const char *feld : {"Bezeichnung", "ZeugnisBez", "UeZeugnisBez"})
                if (schulfachLeer(q->findField(QLatin1String(feld))) && !text.isEmpty())
                    q->fieldByName(QLatin1String(feld))->setValue(text);
        }
        const QString krz = statistik->asString();
        // Two characters with a digit from 1 to 9 at the end mark a language: "X5" sets the flag,
        // while "X0", "XY" and "X12" do not.
        if (krz.size() == 2 && krz.at(1) >= QLatin1Char('1') && krz.at(1) <= QLatin1Char('9'))
            q->fieldByName(QStringLiteral("IstSprache"))->setValue(QStringLiteral("+"));
    } else if (FStateBeforePost == db::DatasetState::Edit) {
        // The comma in front lets the first name be found as well. Searching with commas on both
        // sides keeps "Sortierung" from matching inside "SortierungS2".
        const QString geaendert = QLatin1Char(',') + ModifiedFields();
        auto istGeaendert = [&geaendert](const char *feld) {
            return geaendert.contains(QLatin1Char(',') + QLatin1String(feld) + QLatin1Char(','),
                                      Qt::CaseInsensitive);
        };
        // The grades are updated after the post, when the subject row itself has been saved.
        if (istGeaendert("AufZeugnis"))
            m_aufZeugnis = q->fieldByName(QStringLiteral("AufZeugnis"))->asString();
        if (!berufskolleg()) {
            const int s1 = q->fieldByName(QStringLiteral("Sortierung"))->asInteger();
            const int s2 = q->fieldByName(QStringLiteral("SortierungS2"))->asInteger();
            // Only a changed number above 0 is passed on; the other one is noted as -1, meaning
            // leave it alone. If just SortierungS2 changes to 12, the entry is -1 and 12.
            const bool neu1 = istGeaendert("Sortierung") && s1 > 0;
            const bool neu2 = istGeaendert("SortierungS2") && s2 > 0;
            if (neu1 || neu2)
                sortEintragen(q->fieldByName(QStringLiteral("ID"))->asLargeInt(), neu1 ? s1 : -1,
                              neu2 ? s2 : -1, true);
        }
    }

    // An empty text is stored as null.
    if (db::Field *sprache = q->findField(QStringLiteral("Unterichtssprache"));
        sprache && schulfachLeer(sprache))
        sprache->setValue(QVariant());
    db::Field *quelle = q->fieldByName(QStringLiteral("Zeugnisdatenquelle_ID"));
    // A group chosen by hand stays. Otherwise the first group with the subject's key and a number
    // above 0 is taken; rows with 0 or less are passed over.
    if (quelle->isNull() && Fachgruppen && Fachgruppen->isActive()) {
        const int krzIdx = Fachgruppen->fieldIndex(QStringLiteral("kuerzel"));
        const int keyIdx = Fachgruppen->fieldIndex(QStringLiteral("schluessel"));
        const QString krz = statistik->asString();
        for (int row = 0; krzIdx >= 0 && keyIdx >= 0 && !krz.isEmpty() && row < Fachgruppen->recordCount();
             ++row) {
            if (Fachgruppen->rowValue(row, krzIdx).toString() == krz &&
                Fachgruppen->rowValue(row, keyIdx).toInt() > 0) {
                quelle->setValue(Fachgruppen->rowValue(row, keyIdx).toInt());
                break;
            }
        }
    }
    // Asked after the automatic assignment, so just for subjects that still have no group. The
    // keys VX and PX may be saved without one. Any answer other than yes stops the post.
    if (!Automatic && quelle->isNull()) {
        const QString krz = statistik->asString();
        if (krz != QLatin1String("VX") && krz != QLatin1String("PX") &&
            util::MessageDialog(
                QStringLiteral("Sie haben keine Fachgruppe zugewiesen, wollen Sie trotzdem speichern?"),
                util::mtConfirmation, util::mbYesNo) != util::mrYes)
            silentStop();
    }
}

void TSchulFach::DoAfterPost()
{
    TBasisObjekt::DoAfterPost();
    if (m_aufZeugnis.isEmpty())
        return;
    // Copied and cleared before the update, so the value is used once, even if the statement
    // fails. The update covers all grade rows of the subject, whatever their school-year section.
    const QString wert = m_aufZeugnis;
    m_aufZeugnis.clear();
    db::Query *q = Datenquelle();
    if (!execute(QStringLiteral("update SchuelerLeistungsdaten set AufZeugnis=? where Fach_ID=?"),
                 {wert, q->fieldByName(QStringLiteral("ID"))->asLargeInt()}))
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
}

// ---------------------------------------------------------------- reads and editor

bool TSchulFach::Lese_Sichtbare_Daten()
{
    db::Query *q = Datenquelle();
    if (!q)
        return false;
    // A sort kind beyond the list falls back to the first. The index is tested again below because
    // the list can be empty, and then the column Sortierung decides the order.
    if (SortierArt() >= SortierFelder().size())
        setSortierArtDirect(0);
    QString sortFeld;
    if (SortierArt() < SortierFelder().size())
        sortFeld = TSortDefinition::parse(SortierFelder().at(SortierArt())).expression;
    if (sortFeld.isEmpty())
        sortFeld = QStringLiteral("Sortierung");
    QString sql = QStringLiteral("select * from EigeneSchule_Faecher where Sichtbar='+'");
    // The condition is put into the statement as it stands, so it has to be valid SQL.
    if (!Zusatzbedingung.isEmpty())
        sql += QStringLiteral(" AND ") + Zusatzbedingung;
    sql += QStringLiteral(" order by ") + sortFeld;
    bool ok;
    {
        const SchulfachSanduhr sanduhr;
        q->close();
        // A query that would not close keeps its statement and rows, and the read counts as
        // failed.
        if (q->isActive())
            return false;
        q->setSql(sql);
        ok = q->open();
    }
    db::Query *alle = AlleFaecher();
    // The object's own query has no statement yet and borrows the connection of the main one. It
    // reads the hidden subjects too, which the read above leaves out.
    if (alle == m_eigenesTotal.get()) {
        if (!alle->connection())
            alle->setConnection(q->connection());
        alle->close();
        alle->setSql(QStringLiteral("select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by ID"));
        alle->open();
    } else if (alle) {
        // The data module's query keeps its own statement.
        alle->close();
        alle->open();
    }
    return ok;
}

void TSchulFach::OnBeforeEdit()
{
    // Leaves subjects with an ID of 0 or below out of the editor. It takes effect with the next
    // read and lasts until OnAfterEdit.
    Zusatzbedingung = QStringLiteral("ID > 0");
}

void TSchulFach::OnAfterEdit()
{
    // Cleared before the read, so that subjects with an ID of 0 or below are back in the list
    // after editing.
    Zusatzbedingung.clear();
    Lese_Sichtbare_Daten();
    if (NeuSortieren()) {
        int sja = 0;
        if (EigeneSchuleObj)
            sja = EigeneSchuleObj->AktAbschnittID();
        SortierungNeuAufbauen(sja);
    }
    db::Query *alle = AlleFaecher();
    if (alle && alle->isActive()) {
        alle->close();
        alle->open();
    }
    // Done after both queries have been read again, so the lookup lists are built from the new
    // rows.
    if (DM1) {
        DM1->LookupListenAktualisieren(Datenquelle());
        DM1->LookupListenAktualisieren(alle);
    }
    // The hook is optional; without one nothing happens here.
    if (MasterdataHooks().bilingualeSprachenHolen)
        MasterdataHooks().bilingualeSprachenHolen();
}

void TSchulFach::SortierungNeu(int sortierArt)
{
    if (sortierArt == FSchuelerSortierArt)
        return;
    FSchuelerSortierArt = sortierArt;
    db::Query *q = Datenquelle();
    // Bound controls would otherwise follow each closing and opening of the query during the read.
    if (q)
        q->disableControls();
    Lese_Sichtbare_Daten();
    if (q)
        q->enableControls();
}

// ---------------------------------------------------------------- sort rebuild

void TSchulFach::sortEintragen(qint64 id, int s1, int s2, bool neueWerte)
{
    // The three lists belong together by position: one subject has its ID, lower and upper number
    // at the same index. A subject appears once, so several edits of it end in one entry. With 5
    // and -1 pending, a call with -1, 12 and neueWerte set leaves 5 and 12.
    const QString idText = QString::number(id);
    const int i = int(FSortIDs.indexOf(idText));
    if (i < 0) {
        FSortIDs.append(idText);
        FSortS1.append(QString::number(s1));
        FSortS2.append(QString::number(s2));
        return;
    }
    // An entry already pending takes each new value above 0.
    if (!neueWerte || s1 > 0)
        FSortS1[i] = QString::number(s1);
    if (!neueWerte || s2 > 0)
        FSortS2[i] = QString::number(s2);
}

void TSchulFach::SortierungKomplettNeuAufbauen(int sjaId)
{
    // Single changes still waiting are dropped, because the numbers of the rows read below take
    // their place.
    FSortIDs.clear();
    FSortS1.clear();
    FSortS2.clear();
    db::Query *q = Datenquelle();
    if (q && q->isActive()) {
        const int idIdx = q->fieldIndex(QStringLiteral("ID"));
        const int s1Idx = q->fieldIndex(QStringLiteral("Sortierung"));
        const int s2Idx = q->fieldIndex(QStringLiteral("SortierungS2"));
        const int sichtbarIdx = q->fieldIndex(QStringLiteral("Sichtbar"));
        // Read by row, without moving the current row: no scroll events fire.
        for (int row = 0; idIdx >= 0 && row < q->recordCount(); ++row) {
            // Hidden subjects are left out. If the query has no such column, every row counts.
            if (sichtbarIdx >= 0 && q->rowValue(row, sichtbarIdx).toString() != QLatin1String("+"))
                continue;
            // -1 stands for a number that is not to be written, here for a missing column or a
            // Berufskolleg.
            const int s1 = berufskolleg() || s1Idx < 0 ? -1 : q->rowValue(row, s1Idx).toInt();
            const int s2 = s2Idx < 0 ? -1 : q->rowValue(row, s2Idx).toInt();
            sortEintragen(q->rowValue(row, idIdx).toLongLong(), s1, s2, false);
        }
        q->first();
    }
    SortierungNeuAufbauen(sjaId);
}

void TSchulFach::SortierungNeuAufbauen(int sjaId)
{
    if (berufskolleg())
        return;
    m_sortierFehler.clear();
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    // Empties the lists on every return from here on, also when there is no open connection or
    // nothing to do. Entries already written must not be applied again next time.
    struct Leeren
    {
        TSchulFach *fach;
        ~Leeren()
        {
            fach->FSortIDs.clear();
            fach->FSortS1.clear();
            fach->FSortS2.clear();
        }
    } const leeren{this};
    if (!c || !c->isOpen() || FSortIDs.isEmpty())
        return;

    const SchulfachSanduhr sanduhr;
    // One transaction around the many updates; a failing statement is reported at the end and
    // the others go on.
    const bool eigeneTransaktion = !c->inTransaction() && c->begin();
    // A statement that cannot be prepared is reported once and stays null; ausfuehren then skips
    // it for each subject.
    auto vorbereiten = [&](const QString &sql) {
        std::unique_ptr<db::Statement> st = c->prepare(sql);
        if (!st)
            m_sortierFehler.append(c->lastErrorText());
        return st;
    };
    const auto stS1 = vorbereiten(kSchulfachSortS1);
    const auto stS2 = vorbereiten(kSchulfachSortS2);
    const auto stAbi = vorbereiten(kSchulfachSortAbi);
    const auto stFHR = vorbereiten(kSchulfachSortFHR);
    const auto stFloskeln = vorbereiten(kSchulfachSortFloskeln);
    auto ausfuehren = [this](db::Statement *st, const QVariantList &werte) {
        if (!st)
            return;
        // The same statement runs for many subjects, so it is reset before new values are bound.
        st->reset();
        st->bindAll(werte);
        if (!st->exec())
            m_sortierFehler.append(st->error().message);
    };
    const bool mitEreignissen = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    for (int i = 0; i < FSortIDs.size(); ++i) {
        // Lets the window repaint during a long run. Mouse and keyboard input is held back, so the
        // user cannot change the lists while the loop goes through them.
        if (mitEreignissen)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 id = FSortIDs[i].toLongLong();
        const int s1 = FSortS1.value(i).toInt();
        int s2 = FSortS2.value(i).toInt();
        // An upper number of 0 takes over the lower one, while -1 does not: 7 and 0 write 7 for
        // both levels, 7 and -1 write just the lower level, and -1 and 12 just the upper.
        if (s2 == 0 && s1 > 0)
            s2 = s1;
        // The values follow the order of the question marks: sort number, subject, school-year
        // section, then the two levels.
        if (s1 > 0)
            ausfuehren(stS1.get(), {s1, id, sjaId, QStringLiteral("Pr"), QStringLiteral("SI")});
        if (s2 > 0) {
            // The pattern covers each level that begins with "SII". The two updates after it have
            // no section and reach all rows of the subject.
            ausfuehren(stS2.get(), {s2, id, sjaId, QStringLiteral("SII%")});
            ausfuehren(stAbi.get(), {s2, id});
            ausfuehren(stFHR.get(), {s2, id});
        }
        // An unchanged lower number is pending as -1: the phrases keep theirs.
        if (s1 > 0)
            ausfuehren(stFloskeln.get(), {s1, id});
    }
    // The phrases under the subject numbers -1 and -2 get fixed places on each run. In ascending
    // order -10 and -5 come before the numbers written above, which are greater than 0.
    ausfuehren(stFloskeln.get(), {-10, -1});
    ausfuehren(stFloskeln.get(), {-5, -2});
    // A failed commit is rolled back, so that no open transaction stays on the connection.
    if (eigeneTransaktion && !c->commit()) {
        m_sortierFehler.append(c->lastErrorText());
        c->rollback();
    }
    // Shown once the transaction has ended, so no lock is held while the user reads the list.
    if (!m_sortierFehler.isEmpty())
        util::ShowMessageList(m_sortierFehler, QStringLiteral("Fehler beim Sortieren der Fächer"));
}
