// Partial grades of the chosen subjects and kinds for all students of a report: the header of the
// kinds, one row per student and subject, and the grades of the current row.

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"
#include "reports/idlist.h"

namespace tdmz_teilleistungen {

// Builds the placeholders of an IN list: 3 gives "?,?,?" and 0 gives an empty text. The caller
// must bind exactly n values for them.
QString tlMarken(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// A missing field and a null field both give an empty text. A laenge of 0 leaves the text uncut.
QString tlText(const db::Dataset &d, const char *name, int laenge = 0)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    const QString s = f && !f->isNull() ? f->asString() : QString();
    return laenge > 0 ? s.left(laenge) : s;
}

QVariant tlWert(const db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

} // namespace tdmz_teilleistungen

// Asks for subjects and kinds, then fills the header, the kinds and the student rows. False means
// a cancelled, empty or unreadable choice or a failed statement. If only the second statement
// fails, header and kinds are already loaded while mtTL_SF stays empty.
bool TdmZ::TeileistungsDatenquellenErzeugen()
{
    using namespace tdmz_teilleistungen;
    m_meldung.clear();
    db::MemTable *kopf = MemTableByName(QStringLiteral("mtTL_Header"));
    db::MemTable *noten = MemTableByName(QStringLiteral("mtTL_Noten"));
    db::MemTable *sf = MemTableByName(QStringLiteral("mtTL_SF"));
    for (db::MemTable *t : {kopf, noten, sf}) {
        if (!t->isActive())
            t->open();
        t->emptyTable();
    }
    QStringList listen;
    if (!auswahlFragen(reports::AuswahlTeilleistungen, listen))
        return false;
    // Entry 0 holds the subjects and entry 1 the kinds; value() gives an empty text for an entry
    // the dialog didn't supply, which the next check catches.
    const QString faecherText = listen.value(0).trimmed();
    const QString artenText = listen.value(1).trimmed();
    if (faecherText.isEmpty() || artenText.isEmpty())
        return false;
    // the lists go into the statements only as bound numbers
    const auto faecher = reports::ParseIdList(faecherText);
    if (!faecher)
        return melden(QStringLiteral("Die gewählten Fächer sind keine Liste von IDs: %1").arg(faecherText));
    const auto arten = reports::ParseIdList(artenText);
    if (!arten)
        return melden(
            QStringLiteral("Die gewählten Teilleistungsarten sind keine Liste von IDs: %1").arg(artenText));

    QVariantList werte;
    for (qint64 id : *arten)
        werte << id;
    if (!workQuery(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen where ID in (%1) order by "
                                  "Sortierung")
                       .arg(tlMarken(arten->size())),
                   werte))
        return false;
    QList<QVariantList> kopfZeilen, notenZeilen;
    // Both statements run through this one query, so the kinds have to be copied into lists before
    // the second statement replaces the result.
    db::Query &fw = *FqryFW();
    for (fw.first(); !fw.eof(); fw.next()) {
        kopfZeilen << QVariantList{tlWert(fw, "ID"), tlText(fw, "Bezeichnung", 50)};
        // Only the ID is set here; TL_SF_Wechsel adds the grades for the current student and
        // subject.
        notenZeilen << QVariantList{tlWert(fw, "ID")};
    }
    kopf->loadRows(kopfZeilen);
    noten->loadRows(notenZeilen);

    QString schueler;
    schuelerIdAuswahl(schueler, werte);
    // Values are bound by position. The section has to follow the student selection and precede
    // the subjects, because the question marks stand in that order in the statement.
    werte << (m_dm ? m_dm->SJA_ID_Aktuell() : 0);
    for (qint64 id : *faecher)
        werte << id;
    // The tables are joined by equality, so a student without a grade row for a chosen subject in
    // this section gets no row for that subject.
    const QString sql =
        QStringLiteral("select S.ID as Schueler_ID, S.Name, S.Vorname, A.Klasse, F.FachKrz, F.ID as Fach_ID, "
                       "L.NotenKrz from Schueler S, SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, "
                       "EigeneSchule_Faecher F where S.ID in (%1) and A.Schuljahresabschnitts_ID=? and "
                       "A.WechselNr=0 and A.Schueler_ID=S.ID and F.ID in (%2) and L.Abschnitt_ID=A.ID and "
                       "L.Fach_ID=F.ID order by S.Klasse, S.Name, S.Vorname, F.FachKrz")
            .arg(schueler, tlMarken(faecher->size()));
    if (!workQuery(sql, werte))
        return false;
    QList<QVariantList> zeilen;
    for (fw.first(); !fw.eof(); fw.next()) {
        // Kept uncut because punkte works on the full text, while the grade column takes only the
        // first two characters.
        const QString note = tlText(fw, "NotenKrz");
        // The values are placed by position and must follow the column order of mtTL_SF. The limit
        // of 100 applies to the joined name, not to its parts.
        zeilen << QVariantList{(tlText(fw, "Name") + QStringLiteral(", ") + tlText(fw, "Vorname")).left(100),
                               tlText(fw, "Klasse", 15),
                               tlText(fw, "FachKrz", 20),
                               tlWert(fw, "Fach_ID"),
                               tlWert(fw, "Schueler_ID"),
                               note.left(2),
                               punkte(note)};
    }
    // The rows are already copied into zeilen, so the shared query can be closed before they are
    // loaded.
    fw.close();
    sf->loadRows(zeilen);
    for (db::MemTable *t : {kopf, noten, sf})
        t->first();
    return true;
}

// Refills mtTL_Noten for the current row of mtTL_SF. The set of kinds comes from mtTL_Noten
// itself, so TeileistungsDatenquellenErzeugen must have loaded it before.
void TdmZ::TL_SF_Wechsel()
{
    using namespace tdmz_teilleistungen;
    db::MemTable *noten = MemTableByName(QStringLiteral("mtTL_Noten"));
    db::MemTable *sf = MemTableByName(QStringLiteral("mtTL_SF"));
    if (!noten->isActive() || !sf->isActive() || !m_dm)
        return;
    // rows by kind, cleared
    QHash<qint64, int> zeileDerArt;
    // The new rows are built beside the table. Their six places are ID, grade, points, date,
    // teacher and remark, and the indexes 1 to 5 below depend on that order.
    QList<QVariantList> zeilen;
    for (int r = 0; r < noten->recordCount(); ++r) {
        const QVariant id = noten->rowValue(r, noten->fieldIndex(QStringLiteral("ID")));
        zeileDerArt.insert(id.toLongLong(), int(zeilen.size()));
        zeilen << QVariantList{id, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    db::Query *tl = QueryByName(QStringLiteral("qryTL_zu_SF"));
    // With no student row or a refused query the block is skipped, but the cleared rows are still
    // loaded, so the grades of the previous row disappear.
    if (!sf->isEmpty() &&
        m_dm->ReportSQLHolder().SetParamValues(
            tl, QStringLiteral("dmZ"),
            {tlWert(*sf, "Schueler_ID").toInt(), m_dm->SJA_ID_Aktuell(), tlWert(*sf, "Fach_ID").toInt()}, true)) {
        db::Query *lehrer = QueryByName(QStringLiteral("qryLehrerDaten"));
        // Connected on the first call and left open, so that later row changes reuse the teacher
        // data.
        if (!lehrer->isActive())
            m_dm->ReportSQLHolder().ConnectToDataset(lehrer, QStringLiteral("dmZ"), true);
        for (tl->first(); !tl->eof(); tl->next()) {
            const QString note = tlText(*tl, "NotenKrz");
            const auto it = zeileDerArt.constFind(tlWert(*tl, "Art_ID").toLongLong());
            // An entry without a grade text is skipped as a whole, including its date and remark,
            // and so is a kind that was not chosen.
            if (note.isEmpty() || it == zeileDerArt.constEnd())
                continue;
            QVariantList &z = zeilen[*it];
            z[1] = note.left(2);
            z[2] = punkte(note);
            z[3] = tlWert(*tl, "Datum");
            z[5] = tlText(*tl, "Bemerkung", 100);
            const int lehrerId = tlWert(*tl, "Lehrer_ID").toInt();
            // An unknown teacher leaves only this place empty; the grade stays.
            if (lehrerId > 0 && lehrer->isActive() && lehrer->locate(QStringLiteral("ID"), lehrerId))
                z[4] = tlText(*lehrer, "Kuerzel", 10);
        }
    }
    // The table may be emptied only now, since the kind IDs were read from it above.
    noten->emptyTable();
    noten->loadRows(zeilen);
    noten->first();
}
