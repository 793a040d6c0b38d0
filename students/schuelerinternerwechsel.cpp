// The internal move of a vocational student into another class, and copying the marked
// students to the clipboard.

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerlernabschnitt.h"
#include "ui/datagrid.h"

namespace {

// Restores a flag on leaving, whatever path the operation takes.
class WechselFlagScope
{
public:
    WechselFlagScope(bool &flag, bool wert) : m_flag(flag), m_vorher(flag) { m_flag = wert; }
    ~WechselFlagScope() { m_flag = m_vorher; }

private:
    // A reference, so the flag must live longer than the scope object.
    bool &m_flag;
    bool m_vorher;
};

// A missing field gives an invalid value, which callers see as null just like an empty column.
QVariant wechselWert(db::Query *q, const char *name)
{
    db::Field *f = q->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

QString wechselText(db::Query *q, const char *name)
{
    const QVariant v = wechselWert(q, name);
    return v.isNull() ? QString() : v.toString();
}

// Fields the query does not have are passed over silently. An invalid value or an empty string is
// stored as null, while a number 0 is stored as 0.
void wechselSetzen(db::Query *q, const char *name, const QVariant &wert)
{
    if (db::Field *f = q->findField(QString::fromLatin1(name)))
        f->setValue(wert.isValid() && !(wert.typeId() == QMetaType::QString && wert.toString().isEmpty())
                        ? wert
                        : QVariant());
}

// The kind of the class: from the class catalogue object, else from the table.
QString wechselKlassenart(db::Query *liste, const QVariant &klassenID)
{
    if (klassenID.isNull())
        return {};
    // An open catalogue decides alone: if it does not know the class, the table is not asked as
    // well.
    if (TBasisObjekt *klassen = KatalogObjekt(QStringLiteral("KlassenObjekt"));
        klassen && klassen->Datenquelle())
        return klassen->Datenquelle()
            ->lookup(QStringLiteral("ID"), klassenID, QStringLiteral("Klassenart"))
            .toString();
    if (!liste->connection())
        return {};
    return liste->connection()
        ->scalar(QStringLiteral("SELECT Klassenart FROM Klassen WHERE ID=?"), {klassenID})
        .toString();
}

} // namespace

// Works in two steps. At a school of form sfBK or sfSB, and only when wiederholung is "-", the
// student's current schooling is first copied into the LS fields and his leaving data cleared.
// Then the new section is created and the list reloaded. If the first step fails, the second does
// not run and the result is false.
bool TSchueler::InternerWechsel(qint64 klassenID, const QString &wiederholung, bool heuteAufnahme)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    // Group processing may run this inside its own automatic loop: its Automatic stays as it was.
    const bool automaticVorher = Automatic;
    // Gives the scope object a flag to bind to when there are no settings.
    bool dateCheckDummy = false;
    WechselFlagScope dateCheck(TessilSettings ? TessilSettings->FDateCheck : dateCheckDummy, false);
    // Kept because the list is closed and opened again below and the student must be found by his
    // ID.
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const bool bk = EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB);
    bool ok = true;
    if (bk && wiederholung == QLatin1String("-")) {
        // Wrapped in a lambda so that a failed edit or post still reaches the cancel and the
        // restoring of Automatic below.
        ok = [&] {
            // A row already being edited is used as it is, so its pending changes are posted along
            // with these.
            if (q->state() == db::DatasetState::Browse && !q->edit())
                return false;
            QString schulform = EigeneSchuleObj->SchulformKrz();
            wechselSetzen(q, "LSSchulNr", EigeneSchuleObj->SchulNr());
            wechselSetzen(q, "LSSchulform", schulform);
            wechselSetzen(q, "LSSchulformSIM", QVariant());
            wechselSetzen(q, "LSJahrgang", wechselText(q, "ASDJahrgang"));
            if (!wechselWert(q, "Entlassdatum").isNull())
                wechselSetzen(q, "LSSchulEntlassDatum", wechselWert(q, "Entlassdatum"));
            // Pads the school form to two characters so that the part after it starts at the same
            // place: "X" and "A01" give "X A01", "XY" and "A01" give "XYA01". LSSchulform above
            // has already taken the unpadded form.
            if (schulform.size() == 1)
                schulform += QLatin1Char(' ');
            wechselSetzen(q, "LSSGL", schulform + wechselText(q, "ASDSchulgliederung"));
            wechselSetzen(q, "LSFachklKennung", wechselText(q, "FachKlasseKrz"));
            const QString grund = wechselText(q, "Entlassgrund");
            wechselSetzen(q, "LSEntlassgrund", grund.isEmpty() ? QStringLiteral("Interner Wechsel") : grund);
            wechselSetzen(q, "LSEntlassArt", wechselText(q, "Entlassart"));
            wechselSetzen(q, "LSVersetzung", QStringLiteral("11"));
            wechselSetzen(q, "LSKlassenart", wechselKlassenart(q, wechselWert(q, "Klassen_ID")));
            // Must come after the copying above, which still reads several of these fields.
            for (const char *feld : {"Entlassdatum", "Entlassjahrgang_ID", "DurchschnittsNote", "DSN_Text",
                                     "Berufsabschluss", "Entlassgrund", "Entlassart"})
                wechselSetzen(q, feld, QVariant());
            if (heuteAufnahme) {
                wechselSetzen(q, "Aufnahmedatum", QDate::currentDate());
                wechselSetzen(q, "BeginnBildungsgang", QDate::currentDate());
            }
            Automatic = true;
            return q->post();
        }();
        // A failed post leaves the row in edit mode; cancelling returns it to browsing and drops
        // all its unsaved changes.
        if (!ok && q->state() != db::DatasetState::Browse)
            q->cancel();
    }
    if (ok) {
        auto *abschnitt = Als<TSchuelerLernAbschnitt>(LernAbschnitt);
        const QVariant sja = wechselWert(q, "Schuljahresabschnitts_ID");
        // Without a section object or a school-year section this step is skipped and the result
        // stays true. Otherwise only a return value above 0 counts as success.
        if (abschnitt && !sja.isNull())
            ok = abschnitt->WechselAbschnittAnlegen(id, sja.toLongLong(), klassenID, wiederholung) > 0;
        // The list is reloaded even when creating the section failed; locate then goes back to the
        // student.
        q->close();
        q->open();
        q->locate(QStringLiteral("ID"), id);
    }
    Automatic = automaticVorher;
    return ok;
}

// Copies the marked rows as lines of semicolon-separated cells, or the current student's
// NachVorname when nothing is marked or there is no grid. The text is also returned.
QString TSchueler::CopyNamesToClipboard(DataGrid *grid)
{
    QString text;
    QItemSelectionModel *auswahl = grid ? grid->selectionModel() : nullptr;
    // Ranges can share rows, so each row is taken once, at its first appearance: ranges 4 to 5 and
    // 2 to 4 give 4, 5, 2, 3.
    QList<int> zeilen;
    if (auswahl) {
        // In the order the rows were marked: the selection keeps its ranges in that order.
        for (const QItemSelectionRange &r : auswahl->selection())
            for (int z = r.top(); z <= r.bottom(); ++z)
                if (!zeilen.contains(z))
                    zeilen << z;
    }
    if (zeilen.isEmpty()) {
        text = rowText(QStringLiteral("NachVorname"));
    } else {
        const bool automaticVorher = Automatic;
        Automatic = true;
        // The rows are read through the grid's model, so the list never leaves its row.
        QAbstractItemModel *m = grid->model();
        QStringList ausgabe;
        for (int z : zeilen) {
            QStringList werte;
            for (int v = 0; v < m->columnCount(); ++v) {
                // Goes by screen position, so columns the user has moved come out as he sees them:
                // with C dragged to the front of A and B, a line reads C;A;B. Hidden columns are
                // left out.
                const int c = grid->horizontalHeader()->logicalIndex(v);
                if (grid->isColumnHidden(c))
                    continue;
                werte << m->data(m->index(z, c), Qt::DisplayRole).toString();
            }
            ausgabe << werte.join(QLatin1Char(';'));
        }
        text = ausgabe.join(QLatin1Char('\n'));
        Automatic = automaticVorher;
    }
    // Without a running GUI application there is no clipboard; the caller still gets the text.
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(text);
    return text;
}
