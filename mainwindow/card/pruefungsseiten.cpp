/*
 * Supplies what the examination pages share: the look and keys of their grids, the rule for
 * changing grades and the grade pick list. PruefungsGitterEinrichten hangs two things on a grid, a
 * paint hook that ends in PruefungsZellStil and a key filter for Enter. PruefungsNotenAenderbar
 * reads the current student's row through PruefungsSchuelerFeld, tests the locks and leaves the
 * decision on rights to LeistungsdatenAendernErlaubt. PruefungsNotenSetzen gives the list from
 * PruefungsNotenListe to the named columns.
 */
#include "mainwindow/card/pruefungsseiten.h"

#include <algorithm>

#include <QKeyEvent>
#include <QStyleOptionViewItem>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

// Enter on the grid (no editor open) moves to the next row, the last row stays.
class TEnterEineZeileTiefer : public QObject
{
public:
    using QObject::QObject;
    // Other events and keys return false and reach the grid as usual. Both Enter keys, main block
    // and keypad, count.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int taste = static_cast<QKeyEvent *>(e)->key();
        if (taste != Qt::Key_Return && taste != Qt::Key_Enter)
            return false;
        auto *grid = qobject_cast<DataGrid *>(o);
        db::Dataset *d = grid ? grid->dataset() : nullptr;
        // The bound keeps the cursor off the end: with 5 rows, row 3 moves to row 4, while on row
        // 4 the test 4 < 4 fails and nothing moves. A cursor of -1 is left alone too.
        if (d && d->isActive() && d->currentRow() >= 0 && d->currentRow() < d->recordCount() - 1)
            d->next();
        // The key is consumed even when no row was moved, so the grid never handles Enter itself.
        return true;
    }
};

} // namespace

// Runs for a single cell while it is painted and changes only the style option, never the data. A
// column without a field keeps its default look.
void PruefungsZellStil(const DataGrid *grid, int row, int column, QStyleOptionViewItem &o)
{
    const db::DatasetModel *m = grid ? grid->datasetModel() : nullptr;
    const db::Field *f = m ? m->fieldForColumn(column) : nullptr;
    if (!f)
        return;
    static const QStringList noten{QStringLiteral("Vornote"),       QStringLiteral("NoteSchriftlich"),
                                   QStringLiteral("NoteMuendlich"), QStringLiteral("NoteAbschluss"),
                                   QStringLiteral("NoteAbschlussBA"), QStringLiteral("NotePrfGesamt")};
    const QString &name = f->fieldName();
    if (noten.contains(name, Qt::CaseInsensitive)) {
        // The whole trimmed text must match, so " 5 " turns red but "5-" does not.
        const QString wert = m->index(row, column).data(Qt::EditRole).toString().trimmed();
        if (wert == QLatin1String("5") || wert == QLatin1String("6"))
            o.palette.setColor(QPalette::Text, QColor(Qt::red));
    } else if (name.compare(QLatin1String("FachKrz"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("Fach_ID"), Qt::CaseInsensitive) == 0) {
        // the ZP10 rows carry no abbreviation: their subject column is the ID shown as one
        const int spalte = m->columnForField(QStringLiteral("FaecherFarbe"));
        // The colour comes from the same row's FaecherFarbe column. A missing column or an empty
        // value gives 0, which leaves the background as it is.
        const qint64 farbe = spalte >= 0 ? m->index(row, spalte).data(Qt::EditRole).toLongLong() : 0;
        if (farbe > 0)
            o.backgroundBrush = FarbeAusBGR(quint32(farbe));
    }
}

void PruefungsGitterEinrichten(DataGrid *grid)
{
    if (!grid)
        return;
    // The hook captures the bare grid pointer, which is sound because the grid itself holds the
    // hook.
    grid->OnGetCellParams = [grid](int row, int column, QStyleOptionViewItem &o) {
        PruefungsZellStil(grid, row, column, o);
    };
    // The grid is the filter's parent and deletes it along with itself.
    grid->installEventFilter(new TEnterEineZeileTiefer(grid));
}

// A missing list, an inactive or empty query, an unknown field and a null value all give the same
// null QVariant, so callers read 0 or an empty text from it.
QVariant PruefungsSchuelerFeld(const char *name)
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    const db::Field *f =
        q && q->isActive() && !q->isEmpty() ? q->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->value() : QVariant();
}

bool PruefungsNotenAenderbar(const TKarteiUmgebung &u)
{
    // Without a student row the ID reads as 0, and the answer is no before any right is asked.
    if (!u.Darf || !EigeneSchuleObj || PruefungsSchuelerFeld("ID").toLongLong() <= 0)
        return false;
    // Either lock is enough, and both are tested before the rights, so they bind the administrator
    // as well.
    const bool gesperrt = (TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt) ||
                          PruefungsSchuelerFeld("NotenGesperrt").toString() == QLatin1String("+");
    if (gesperrt)
        return false;
    const int klasse = PruefungsSchuelerFeld("Klassen_ID").toInt();
    TBenutzerRechte b;
    b.Angemeldet = true;
    b.IstAdmin = u.IsAdmin && u.IsAdmin();
    for (int r : {22, 23})
        if (u.Darf(r))
            b.Rechte.insert(r);
    // The class teacher callback is optional and is asked only for a real class, with an ID above
    // 0.
    if (klasse > 0 && u.IstKlassenlehrer && u.IstKlassenlehrer(klasse))
        b.KlassenlehrerVon.insert(klasse);
    const TLeistungsSchuelerZeile zeile{PruefungsSchuelerFeld("Schuljahresabschnitts_ID").toInt(), klasse};
    return LeistungsdatenAendernErlaubt(b, zeile, EigeneSchuleObj->AktAbschnittID(), klasse);
}

QList<QPair<QString, QString>> PruefungsNotenListe()
{
    // The empty pair comes first, so a grade can be cleared; without an active catalogue it is the
    // only entry.
    QList<QPair<QString, QString>> liste{{QString(), QString()}};
    db::Dataset *katalog = rest::DM_REST ? rest::DM_REST->mtblNoten : nullptr;
    if (!katalog || !katalog->isActive())
        return liste;
    QList<std::pair<int, QString>> ganze;
    // Walks the catalogue's own cursor, which is not put back afterwards.
    for (bool ok = katalog->first(); ok && !katalog->eof(); ok = katalog->next()) {
        const QString krz = katalog->fieldByName(QStringLiteral("kuerzel"))->asString();
        if (!krz.isEmpty() && katalog->fieldByName(QStringLiteral("art"))->asString() == QLatin1String("N"))
            ganze.append({katalog->fieldByName(QStringLiteral("sortierung"))->asInteger(), krz});
    }
    // Rows with the same sort number keep their catalogue order. Rows (20, "2") and (10, "1") give
    // the list: empty, "1", "2".
    std::stable_sort(ganze.begin(), ganze.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[sortierung, krz] : std::as_const(ganze))
        liste.append({krz, krz});
    return liste;
}

// The list is built once for the columns named. The grid must not be null here.
void PruefungsNotenSetzen(DataGrid *grid, std::initializer_list<const char *> felder)
{
    const QList<QPair<QString, QString>> noten = PruefungsNotenListe();
    for (const char *f : felder)
        grid->setValueList(QString::fromLatin1(f), noten);
}

} // namespace mainwindow
