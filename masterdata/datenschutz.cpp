/*
 * Backs the catalogue of consent kinds and adds the consent rows that persons still lack. The
 * insert statements skip pairs of person and kind that already exist, so repeating a call adds
 * nothing. One path serves a single person through dsZeilenAnlegen, the other walks the kinds and
 * serves a whole group through aktualisieren. Deleting a kind spans two events that share
 * m_loeschTransaktion: DoBeforeDelete removes the dependent consent rows inside it, and
 * DoAfterDelete hands it on for completion.
 */
#include "masterdata/datenschutz.h"

#include <memory>

#include "core/db/connection.h"
#include "core/db/datasetutils.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/katalogobjekthilfen.h"

TESSIL_KATALOG_KLASSE(TDatenschutz);

namespace {

using db::Field;

// Each missing row once; the statement is the same for every call, the values are bound.
int dsZeilenAnlegen(db::Connection *c, bool schueler, const QVariant &personID, const QVariant &kindID)
{
    if (!c || !c->isOpen())
        return -1;
    // A null kind selects all kinds of the person's group, a given one restricts the insert to
    // that kind. The placeholders are positional, so kind and person are bound twice, in the order
    // person, status, group, kind, kind, person.
    const QString sql =
        schueler ? QStringLiteral(
                       "insert into SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status) select ?, "
                       "D.ID, ? from K_Datenschutz D where D.PersonArt=? and (? is null or D.ID=?) and not "
                       "exists (select 1 from SchuelerDatenschutz X where X.Schueler_ID=? and "
                       "X.Datenschutz_ID=D.ID)")
                 : QStringLiteral(
                       "insert into LehrerDatenschutz (LehrerID, DatenschutzID, Status) select ?, D.ID, ? "
                       "from K_Datenschutz D where D.PersonArt=? and (? is null or D.ID=?) and not exists "
                       "(select 1 from LehrerDatenschutz X where X.LehrerID=? and X.DatenschutzID=D.ID)");
    qint64 rows = 0;
    // The two tables start with different status types: the text "-" for students, the number 0
    // for teachers.
    const QVariant status = schueler ? QVariant(QStringLiteral("-")) : QVariant(0);
    if (!c->execute(sql,
                    {personID, status, schueler ? QStringLiteral("S") : QStringLiteral("L"), kindID, kindID,
                     personID},
                    &rows))
        return -1;
    // Zero means that no row was missing and is a success; only -1 reports a failure.
    return int(rows);
}

} // namespace

int DatenschutzSchuelerZeilenAnlegen(db::Connection *connection, qint64 Schueler_ID)
{
    return dsZeilenAnlegen(connection, true, Schueler_ID, QVariant());
}

int DatenschutzLehrerZeilenAnlegen(db::Connection *connection, qint64 Lehrer_ID)
{
    return dsZeilenAnlegen(connection, false, Lehrer_ID, QVariant());
}

TDatenschutz *DatenschutzObjekt()
{
    return KatalogObjektAls<TDatenschutz>(QStringLiteral("DatenschutzObjekt"));
}

TDatenschutz::TDatenschutz(db::Query *query) : TBasisObjekt(query) {}

TDatenschutz::~TDatenschutz() = default;

void TDatenschutz::DoNewRecord()
{
    TBasisObjekt::DoNewRecord();
    // A new kind starts as one for students; the user can still change the group before posting.
    if (Field *f = Datenquelle()->findField(QStringLiteral("PersonArt")))
        f->setValue(QStringLiteral("S"));
}

void TDatenschutz::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    Field *sort = q->findField(QStringLiteral("Sortierung"));
    // Only a newly inserted row whose order number is still 0 gets one here. An edited row or a
    // number entered by hand stays as it is.
    if (FStateBeforePost != db::DatasetState::Insert || !sort || sort->asInteger() != 0)
        return;
    const QVariant hoechste =
        q->connection()->scalar(QStringLiteral("select max(Sortierung) from K_Datenschutz"));
    // The new kind goes to the end: with a highest number of 7 it gets 8. Without a highest value,
    // as in an empty table, it starts at 2.
    sort->setValue(db::isNullValue(hoechste) ? 2 : hoechste.toInt() + 1);
}

void TDatenschutz::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    db::Query *q = Datenquelle();
    Field *id = q->findField(QStringLiteral("ID"));
    if (!id || id->isNull())
        return;
    // The kind goes with the consent rows of students and teachers, or nothing goes.
    if (!masterdata::TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    // The second delete runs only if the first succeeded, and either failure leads to the same
    // abort.
    if (!execute(QStringLiteral("delete from SchuelerDatenschutz where Datenschutz_ID=?"), {id->value()}) ||
        !execute(QStringLiteral("delete from LehrerDatenschutz where DatenschutzID=?"), {id->value()})) {
        // Let go of the transaction before the message box, so that it is not held while the user
        // reads.
        m_loeschTransaktion.reset();
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
        silentStop();
    }
    masterdata::TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

void TDatenschutz::DoAfterDelete()
{
    masterdata::LoeschenAbschliessen(*this, m_loeschTransaktion);
}

void TDatenschutz::PopulateEinzelSchuelerRecords(qint64 Schueler_ID)
{
    db::Query *q = Datenquelle();
    if (q && dsZeilenAnlegen(q->connection(), true, Schueler_ID, QVariant()) < 0)
        util::MessageDialog(q->connection()->lastErrorText(), util::mtError, util::mbOK);
}

void TDatenschutz::PopulateEinzelLehrerRecords(qint64 Lehrer_ID)
{
    db::Query *q = Datenquelle();
    if (q && dsZeilenAnlegen(q->connection(), false, Lehrer_ID, QVariant()) < 0)
        util::MessageDialog(q->connection()->lastErrorText(), util::mtError, util::mbOK);
}

void TDatenschutz::SchuelerDatenAktualisieren()
{
    aktualisieren(true);
}

void TDatenschutz::LehrerDatenAktualisieren()
{
    aktualisieren(false);
}

void TDatenschutz::aktualisieren(bool schueler)
{
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    if (!c)
        return;
    // The loop below moves the current row, so bound controls are detached first. Closing and
    // opening again reads the kinds as they are stored now.
    q->disableControls();
    q->close();
    q->open();
    const QString art = schueler ? QStringLiteral("S") : QStringLiteral("L");
    bool fenster = false;
    for (q->first(); !q->eof(); q->next()) {
        if (q->fieldByName(QStringLiteral("PersonArt"))->asString() != art)
            continue;
        const QVariant kind = q->fieldByName(QStringLiteral("ID"))->value();
        util::ShowWaitWindow((schueler
                                  ? QStringLiteral("DSGVO-Einwilligungen aktualisieren bei Schülern und "
                                                   "Schülerinnen")
                                  : QStringLiteral("DSGVO-Einwilligungen aktualisieren bei Lehrkräften")) +
                             QLatin1Char('\n') + q->fieldByName(QStringLiteral("Bezeichnung"))->asString());
        // Remembers that a wait window was shown; with no kind for this group there is none to
        // close.
        fenster = true;
        // One statement per kind adds the rows of everyone who lacks one.
        const QString sql =
            schueler ? QStringLiteral(
                           "insert into SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status) select "
                           "S.ID, ?, ? from Schueler S where not exists (select 1 from SchuelerDatenschutz "
                           "DS where DS.Schueler_ID=S.ID and DS.Datenschutz_ID=?)")
                     : QStringLiteral(
                           "insert into LehrerDatenschutz (LehrerID, DatenschutzID, Status) select L.ID, ?, "
                           "? from K_Lehrer L where not exists (select 1 from LehrerDatenschutz DS where "
                           "DS.LehrerID=L.ID and DS.DatenschutzID=?)");
        // A failure is reported for this kind only, and the loop goes on with the next one. The
        // kind is bound twice, once as the inserted value and once in the check for an existing
        // row.
        if (!execute(sql, {kind, schueler ? QVariant(QStringLiteral("-")) : QVariant(0), kind}))
            util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
    }
    if (fenster)
        util::CloseWaitWindow();
    // The cursor ends on the first kind, not on the row that was current before the call.
    q->first();
    q->enableControls();
}
