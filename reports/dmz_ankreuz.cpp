// Tick-box competences of the current term: working and social behaviour, other, or one subject;
// a phrase "Kategorie: Text" gives its sub-category.

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"

namespace reports {

// Example: "Lesen: laut: gut" has colons at 5 and 11, so the category is "Lesen" and the text
// "laut"; " gut" is dropped.
TAnkreuzText AnkreuzTextTeilen(const QString &floskel, const QString &vorherigeKategorie)
{
    const qsizetype p = floskel.indexOf(QLatin1Char(':'));
    if (p < 0)
        return {floskel, vorherigeKategorie};
    // The colon stays in the text, and the empty category also passes to following phrases without
    // a colon.
    if (p == 0)
        return {floskel, QString()};
    const qsizetype p2 = floskel.indexOf(QLatin1Char(':'), p + 1);
    const QString text = p2 < 0 ? floskel.mid(p + 1) : floskel.mid(p + 1, p2 - p - 1);
    return {text.trimmed(), floskel.left(p)};
}

} // namespace reports

// Refills one of three tables for the current student and term; without a student row the ID is 0.
void TdmZ::AnkreuzFloskelnHolen(int fachId)
{
    if (!m_dm)
        return;
    db::MemTable *t = MemTableByName(fachId == -1   ? QStringLiteral("mtAKF_ASV")
                                     : fachId == -2 ? QStringLiteral("mtAKF_SONST")
                                                    : QStringLiteral("mtAKF_Faecher"));
    const db::Field *sid = m_dm->qrySchueler() ? m_dm->qrySchueler()->findField(QStringLiteral("ID")) : nullptr;
    // The order must match the "?" in the statement: student, term, then the value added below.
    QVariantList werte{sid && !sid->isNull() ? sid->asInteger() : 0, m_dm->SJA_ID_Aktuell()};
    QString sql = QStringLiteral(
        "select SAF.*,AF.FloskelText from SchuelerAnkreuzfloskeln SAF, K_Ankreuzfloskeln AF, "
        "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and "
        "SAF.Abschnitt_ID=A.ID and ");
    if (fachId < 0) {
        sql += QStringLiteral("AF.Fach_ID is null and AF.istASV=?");
        werte << (fachId == -1 ? 1 : 0);
    } else {
        sql += QStringLiteral("AF.Fach_ID=?");
        werte << fachId;
    }
    // The sort order matters beyond display, since a phrase without a colon inherits the category
    // of the row before.
    sql += QStringLiteral(" and AF.ID=SAF.Floskel_ID order by AF.Sortierung");
    if (!t->isActive())
        t->open();
    // Emptied before the query runs, so a failure leaves no rows of a previous student.
    t->emptyTable();
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerAKF"));
    if (!abfrageOeffnen(q, sql, werte)) {
        util::MessageDialog(m_meldung, util::mtError, util::mbOK);
        return;
    }
    // A missing column or a null value reads as empty text.
    auto text = [q](const char *name) {
        const db::Field *f = q->findField(QString::fromLatin1(name));
        return f && !f->isNull() ? f->asString() : QString();
    };
    QList<QVariantList> zeilen;
    QString kategorie;
    for (q->first(); !q->eof(); q->next()) {
        const reports::TAnkreuzText teile = reports::AnkreuzTextTeilen(text("FloskelText"), kategorie);
        // Carried on uncut; only the stored copy is limited to 100 characters.
        kategorie = teile.unterKategorie;
        // Values follow the column order of AKF and are cut to its sizes: 255, 100 and five times
        // 1.
        zeilen << QVariantList{teile.text.left(255),  kategorie.left(100),    text("Stufe1").left(1),
                               text("Stufe2").left(1), text("Stufe3").left(1), text("Stufe4").left(1),
                               text("Stufe5").left(1)};
    }
    q->close();
    t->loadRows(zeilen);
    t->first();
}
