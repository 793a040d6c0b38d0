// A student's yearly overview: one row per subject with the grades, teachers, course kinds,
// absences and grade rows of up to four sections side by side, and the partial grades of the
// current row by kind.

#include <algorithm>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"

namespace tdmz_jahr {

// Reads a field by name without demanding that the dataset has it. A missing column gives an
// invalid QVariant, which the callers' conversions turn into 0 or an empty text.
QVariant jahrWert(const db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

// The text of a field of the row located by its integer ID; empty when not found.
QString jahrNachschlagen(db::Query *q, int id, const char *feld)
{
    // An ID of 0 or less means no reference, so a row without a Fachlehrer_ID gets an empty text
    // and no lookup. The query is opened on first use and left open for the calls that follow.
    if (!q || id <= 0 || (!q->isActive() && !q->open()))
        return QString();
    if (!q->locate(QStringLiteral("ID"), id))
        return QString();
    const db::Field *f = q->findField(QString::fromLatin1(feld));
    return f && !f->isNull() ? f->asString() : QString();
}

} // namespace tdmz_jahr

// Rebuilds the yearly table for one student. The kinds of partial grades are collected first,
// because their number goes into each row as AnzahlTL and SchuelerJahresuebersichtWechsel later
// reads the same list.
void TdmZ::SchuelerJahresuebersichtHolen(int schuelerId, int jahr, const QString &sjaIds)
{
    using namespace tdmz_jahr;
    db::MemTable *t = MemTableByName(QStringLiteral("mtSchuelerJahresuebersicht"));
    if (!t->isActive())
        t->open();
    // Table and kind list are emptied ahead of the early returns below, so that a student without
    // sections doesn't show the rows of the one before.
    t->emptyTable();
    FSchueler_TLArt_IDs.clear();
    // no section of the year: no grade row
    if (!m_dm || sjaIds.trimmed().isEmpty())
        return;
    TTessilSQLHolder &store = m_dm->ReportSQLHolder();
    const QString dmZ = QStringLiteral("dmZ");
    // When the partial grade table is not registered, the kind list stays empty and AnzahlTL
    // becomes 0.
    if (IstRegistriert(QStringLiteral("mtSchuelerJahresuebersicht_TL"))) {
        db::Query *vorhanden = QueryByName(QStringLiteral("qrySchuelerJahresuebersicht_VorhandeneTLA"));
        // a refused section list is shown once and ends the step
        if (!store.SetParamValues(vorhanden, dmZ, {schuelerId, sjaIds}, true))
            return;
        for (vorhanden->first(); !vorhanden->eof(); vorhanden->next()) {
            const QString id = QString::number(jahrWert(*vorhanden, "Art_ID").toLongLong());
            // Duplicates are dropped but the query's order is kept; it becomes the row order of
            // the partial grade table.
            if (!FSchueler_TLArt_IDs.contains(id))
                FSchueler_TLArt_IDs << id;
        }
    }
    db::Query *noten = QueryByName(QStringLiteral("qrySchuelerJahresuebersicht"));
    // the report data module may have given the entry a subject filter
    if (!store.SetParamValues(noten, dmZ, {schuelerId, sjaIds}, true))
        return;
    db::Query *faecher = m_dm->QueryByName(QStringLiteral("qryFaecherLookup"));
    db::Query *lehrer = m_dm->QueryByName(QStringLiteral("qryLehrerLookup"));
    auto spalte = [t](const QString &name) { return t->fieldIndex(name); };
    const int cFach = spalte(QStringLiteral("Fach_ID")), cSort = spalte(QStringLiteral("Sortierung")),
              cAnzahl = spalte(QStringLiteral("AnzahlTL"));
    QList<QVariantList> zeilen;
    // Holds the index into zeilen for each Fach_ID. An index stays valid while the list grows,
    // which a pointer to a row would not.
    QHash<qint64, int> zeileDesFachs;
    for (noten->first(); !noten->eof(); noten->next()) {
        // The number becomes the column suffix _1 to _4, so other values have no columns to go to.
        // A missing Abschnitt reads as 0 and is dropped here as well.
        const int n = jahrWert(*noten, "Abschnitt").toInt();
        if (n < 1 || n > 4)
            continue;
        const qint64 fach = jahrWert(*noten, "Fach_ID").toLongLong();
        auto it = zeileDesFachs.constFind(fach);
        // The first grade row of a subject creates its table row, later ones fill in more columns.
        // A subject with sections 1 and 2 gives one row with Note_1 and Note_2 set, while the
        // columns for 3 and 4 stay invalid.
        if (it == zeileDesFachs.constEnd()) {
            QVariantList z(t->fieldCount());
            z[spalte(QStringLiteral("Jahr"))] = jahr;
            z[cFach] = fach;
            z[spalte(QStringLiteral("FachKrz"))] = jahrNachschlagen(faecher, int(fach), "FachKrz").left(20);
            it = zeileDesFachs.insert(fach, int(zeilen.size()));
            zeilen << z;
        }
        // If the query returns the same subject and section twice, the later record overwrites the
        // earlier one.
        QVariantList &z = zeilen[*it];
        const QString s = QString::number(n);
        z[spalte(QStringLiteral("LeistungID_") + s)] = jahrWert(*noten, "Leistung_ID");
        z[spalte(QStringLiteral("Note_") + s)] = jahrWert(*noten, "NotenKrz").toString().left(2);
        z[spalte(QStringLiteral("Lehrer_") + s)] =
            jahrNachschlagen(lehrer, jahrWert(*noten, "Fachlehrer_ID").toInt(), "Kuerzel").left(10);
        z[spalte(QStringLiteral("Kursart_") + s)] = jahrWert(*noten, "Kursart").toString().left(5);
        z[spalte(QStringLiteral("FehlStd_") + s)] = jahrWert(*noten, "SumFehlStd");
        z[spalte(QStringLiteral("FehlStdU_") + s)] = jahrWert(*noten, "SumFehlStdU");
        // Written again for each section, so the last section read decides the subject's place.
        z[cSort] = jahrWert(*noten, "Sortierung");
        z[cAnzahl] = int(FSchueler_TLArt_IDs.size());
    }
    // Subjects with equal Sortierung keep the order in which the query first named them; a missing
    // value sorts as 0.
    std::stable_sort(zeilen.begin(), zeilen.end(), [cSort](const QVariantList &a, const QVariantList &b) {
        return a[cSort].toInt() < b[cSort].toInt();
    });
    t->loadRows(zeilen);
    // The current row matters beyond display: SchuelerJahresuebersichtWechsel takes its
    // LeistungID_ values from it.
    t->first();
}

// Rebuilds the partial grades for the current row of the yearly table: one row per kind, with a
// grade and a remark for each section. It relies on the kind list left by
// SchuelerJahresuebersichtHolen and has to run again whenever the current row changes.
void TdmZ::SchuelerJahresuebersichtWechsel()
{
    using namespace tdmz_jahr;
    if (!m_dm || !IstRegistriert(QStringLiteral("mtSchuelerJahresuebersicht_TL")))
        return;
    db::MemTable *tl = MemTableByName(QStringLiteral("mtSchuelerJahresuebersicht_TL"));
    db::MemTable *jahr = MemTableByName(QStringLiteral("mtSchuelerJahresuebersicht"));
    if (!tl->isActive())
        tl->open();
    tl->emptyTable();
    if (FSchueler_TLArt_IDs.isEmpty())
        return;
    db::Query *arten = m_dm->QueryByName(QStringLiteral("qryK_Einzelleistungen"));
    if (!arten->isActive() && !arten->open())
        return;
    QList<QVariantList> zeilen;
    QHash<qint64, int> zeileDerArt;
    for (const QString &id : std::as_const(FSchueler_TLArt_IDs)) {
        // A kind without an entry in the lookup gets no row, and its grades are then dropped in
        // the loop further down.
        if (!arten->locate(QStringLiteral("ID"), id.toLongLong()))
            continue;
        QVariantList z(tl->fieldCount());
        z[tl->fieldIndex(QStringLiteral("Art_ID"))] = id.toLongLong();
        z[tl->fieldIndex(QStringLiteral("TeilleistungArt"))] =
            arten->fieldByName(QStringLiteral("Bezeichnung"))->asString().left(50);
        // The size before appending is the index of the row added next.
        zeileDerArt.insert(id.toLongLong(), int(zeilen.size()));
        zeilen << z;
    }
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerJahresuebersicht_TL"));
    // Without a current yearly row the loop makes no pass, and the kinds are loaded with their
    // names only.
    for (int n = 1; n <= 4 && jahr->isActive() && !jahr->isEmpty(); ++n) {
        const QString s = QString::number(n);
        const QVariant leistung = jahrWert(*jahr, qPrintable(QStringLiteral("LeistungID_") + s));
        // A null ID means that the subject had no grade row in this section, so its two columns
        // stay empty and the next section is tried.
        if (leistung.isNull() ||
            !m_dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("dmZ"), {leistung.toLongLong()}, true))
            continue;
        for (q->first(); !q->eof(); q->next()) {
            const auto it = zeileDerArt.constFind(jahrWert(*q, "Art_ID").toLongLong());
            if (it == zeileDerArt.constEnd())
                continue;
            // Several partial grades of one kind in one section share a cell; the last one read
            // stays.
            zeilen[*it][tl->fieldIndex(QStringLiteral("Note_") + s)] = jahrWert(*q, "NotenKrz").toString().left(2);
            zeilen[*it][tl->fieldIndex(QStringLiteral("Bemerkung_") + s)] =
                jahrWert(*q, "Bemerkung").toString().left(100);
        }
    }
    tl->loadRows(zeilen);
    tl->first();
}
