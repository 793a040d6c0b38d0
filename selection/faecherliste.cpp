/*
 * Builds table rows as string lists and shows them in read-only grids with an export button. For
 * the subject overview, three queries are joined in memory into one list of rows, which Fuellen
 * passes to GitterFuellen and then gives its column widths. The result window takes ready lines of
 * ";"-separated text, brings them to equal length and uses the same GitterFuellen. The first row
 * decides the number of columns in either case, so the header rows must be complete.
 */
#include "selection/faecherliste.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "ui/stringgrid.h"
#include "ui/xls4viewer.h"

namespace {

QString flJaNein(const QVariant &v)
{
    // Anything but "+", including a null or empty value, reads as "Nein".
    return v.toString().trimmed() == u"+" ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

QString flGruppe(const std::function<QString(int)> &text, const QVariant &v)
{
    bool ok = false;
    const int k = v.toString().trimmed().toInt(&ok);
    // An empty cell results when the value is no number, is 0 or negative, or when the caller
    // passed no lookup function.
    return ok && k > 0 && text ? text(k) : QString();
}

} // namespace

// Rows are added only after all three queries have succeeded, so after an error zeilen holds just
// the two header rows and no partial data.
bool FaecherEigenschaftenZeilen(db::Connection &c, const std::function<QString(int)> &fachgruppeText,
                                QList<QStringList> &zeilen, QString *fehler)
{
    const auto nein = [&] {
        if (fehler)
            *fehler = c.lastErrorText();
        return false;
    };
    // The two header rows are read together, column by column: "Gewichtung" above "allg.-bild." is
    // one heading. Both have 11 entries, and the data rows below must keep the same number and
    // order.
    zeilen = {{QStringLiteral("Fach"), QStringLiteral("Gliederung"), QStringLiteral("Fachklasse"),
               QStringLiteral("Fächergruppe"), QStringLiteral("Zeugnisbez."), QStringLiteral("Gewichtung"),
               QStringLiteral("Gewichtung"), QStringLiteral("Schriftlich"), QStringLiteral("Schriftlich"),
               QStringLiteral("Fach der"), QStringLiteral("Sortierung")},
              {QString(), QString(), QString(), QString(), QString(), QStringLiteral("allg.-bild."),
               QStringLiteral("berufsbez."), QStringLiteral("allg.-bild."), QStringLiteral("berufsbez."),
               QStringLiteral("gymn. Oberst."), QString()}};
    db::ResultSet klassen;
    if (!c.select(QStringLiteral("select ID, Bezeichnung from EigeneSchule_Fachklassen"), klassen))
        return nein();
    QHash<qint64, QString> klasse;
    for (const QVariantList &r : klassen.rows)
        klasse.insert(r[0].toLongLong(), r[1].toString());
    db::ResultSet faecher;
    // Fields are read by position further down, f[0] to f[10], so a change to this column list
    // must be carried over to those indexes.
    if (!c.select(QStringLiteral("select ID, FachKrz, Bezeichnung, Zeugnisdatenquelle_ID, ZeugnisBez, "
                                 "GewichtungFHR, Gewichtung, IstSchriftlich, IstSchriftlichBA, BasisFach, "
                                 "SortierungS2 from EigeneSchule_Faecher where ID>0 and Sichtbar=? "
                                 "order by FachKrz"),
                  faecher, {QStringLiteral("+")}))
        return nein();
    db::ResultSet gl;
    // The sort order matters: the rows are later only appended per subject, so branches and
    // classes appear in the order delivered here.
    if (!c.select(QStringLiteral("select FG.Fach_ID, FG.Gliederung, FG.Fachklasse_ID, FG.Faechergruppe, "
                                 "FG.GewichtungAB, FG.GewichtungBB, FG.SchriftlichAB, FG.SchriftlichBB, "
                                 "FG.GymOSFach, FG.ZeugnisBez, FG.Sortierung from Fach_Gliederungen FG, "
                                 "EigeneSchule_Faecher F where F.Sichtbar=? and FG.Fach_ID=F.ID "
                                 "order by FG.Fach_ID, FG.Gliederung, FG.Fachklasse_ID"),
                  gl, {QStringLiteral("+")}))
        return nein();
    // one read of the branch rows, grouped by subject
    QHash<qint64, QList<const QVariantList *>> proFach;
    // Stores pointers into gl.rows instead of copies. gl must stay alive and its rows unchanged
    // until the output loop is done.
    for (const QVariantList &r : gl.rows)
        proFach[r[0].toLongLong()].append(&r);
    for (const QVariantList &f : faecher.rows) {
        const QString name = QStringLiteral("%1 (%2)").arg(f[1].toString(), f[2].toString());
        // The subject's own settings come first, then its branch rows; a subject without branch
        // rows gets just this one.
        zeilen.append({name, QStringLiteral("Fach-Grundeinstellung"), QString(), flGruppe(fachgruppeText, f[3]),
                       f[4].toString(), f[5].toString(), f[6].toString(), flJaNein(f[7]), flJaNein(f[8]), flJaNein(f[9]),
                       f[10].toString()});
        for (const QVariantList *g : proFach.value(f[0].toLongLong())) {
            const QVariantList &r = *g;
            // A null class ID converts to 0 and, like other values below 1, marks the row as the
            // branch's basic setting. An ID not found among the classes gives an empty cell.
            const qint64 fk = r[2].toLongLong();
            // The positions here differ from the subject query: the certificate name is r[9] and
            // is moved ahead of the weights r[4] and r[5].
            zeilen.append({name, r[1].toString(),
                           fk < 1 ? QStringLiteral("GrundeinsTellung der Gliederung") : klasse.value(fk),
                           flGruppe(fachgruppeText, r[3]), r[9].toString(), r[4].toString(), r[5].toString(),
                           flJaNein(r[6]), flJaNein(r[7]), flJaNein(r[8]), r[10].toString()});
        }
    }
    return true;
}

void GitterFuellen(TJvStringGrid *grid, const QList<QStringList> &zeilen, int festeZeilen)
{
    const int spalten = zeilen.isEmpty() ? 0 : int(zeilen.first().size());
    grid->setFixedCols(0);
    // Fixed rows are dropped before resizing, so the number from an earlier fill does not apply
    // while the grid takes its new size.
    grid->setFixedRows(0);
    grid->setColCount(spalten);
    grid->setRowCount(int(zeilen.size()));
    // value(c) returns an empty string past a row's end, so short rows also clear old cell
    // contents; pieces beyond the first row's length are left out.
    for (int r = 0; r < zeilen.size(); ++r)
        for (int c = 0; c < spalten; ++c)
            grid->setCells(c, r, zeilen[r].value(c));
    // Limited to the rows present: two header rows asked for with a single row given fixes one.
    grid->setFixedRows(qMin(festeZeilen, int(zeilen.size())));
}

TFrm_FaecherListe::TFrm_FaecherListe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FaecherListe"));
    setWindowTitle(QStringLiteral("Übersicht Fächereigenschaften"));
    auto *lay = new QVBoxLayout(this);
    grd = new TJvStringGrid(this);
    grd->setObjectName(QStringLiteral("grdFaecher"));
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(grd, 1);
    auto *box = new QDialogButtonBox(this);
    QPushButton *exp = box->addButton(QStringLiteral("Excel-Export"), QDialogButtonBox::ActionRole);
    exp->setObjectName(QStringLiteral("btnExport"));
    QPushButton *zu = box->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(zu, &QPushButton::clicked, this, &QDialog::reject);
    connect(exp, &QPushButton::clicked, this, [this] {
        // The callback is looked up at click time, so it can be assigned at any point after
        // construction.
        if (Exportieren)
            Exportieren(grd);
        else
            ui::ExportStringGridToExcelViewer(grd, QStringLiteral("0.0"), QString(), false, true);
    });
    lay->addWidget(box);
    resize(1200, 600);
}

bool TFrm_FaecherListe::Fuellen(db::Connection &c, const std::function<QString(int)> &fachgruppeText)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QStringList> zeilen;
    const bool ok = FaecherEigenschaftenZeilen(c, fachgruppeText, zeilen);
    // Override cursors form a stack, so this must run before either return, or the wait cursor
    // would remain after a failed query.
    QApplication::restoreOverrideCursor();
    // A failed read leaves the grid as it was. No error text is requested here; the caller learns
    // only of the failure.
    if (!ok)
        return false;
    GitterFuellen(grd, zeilen, 2);
    const int breiten[5] = {150, 60, 150, 150, 150};
    // at least as wide as the header words, whatever the font
    const QFontMetrics fm(grd->font());
    for (int i = 0; i < grd->ColCount(); ++i) {
        int breite = i < 5 ? breiten[i] : 75;
        // Takes the widest header text of the column plus 14 pixels: a 90-pixel word widens a
        // 75-pixel column to 104. The fixed rows must already be set by GitterFuellen, as they
        // tell which rows are headers.
        for (int r = 0; r < grd->FixedRows(); ++r)
            breite = qMax(breite, fm.horizontalAdvance(grd->Cells(i, r)) + 14);
        grd->setColumnWidth(i, breite);
    }
    return true;
}

TFrm_AbiErgebnisKontrolle::TFrm_AbiErgebnisKontrolle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AbiErgebnisKontrolle"));
    setWindowTitle(QStringLiteral("Abiturberechnung"));
    auto *lay = new QVBoxLayout(this);
    grd = new TJvStringGrid(this);
    grd->setObjectName(QStringLiteral("grdErgebnis"));
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(grd, 1);
    auto *box = new QDialogButtonBox(this);
    QPushButton *exp = box->addButton(QStringLiteral("Excel-ExpOrt"), QDialogButtonBox::ActionRole);
    exp->setObjectName(QStringLiteral("btnExport"));
    QPushButton *zu = box->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(zu, &QPushButton::clicked, this, &QDialog::reject);
    connect(exp, &QPushButton::clicked, this, [this] {
        if (Exportieren)
            Exportieren(grd);
        else
            ui::ExportStringGridToExcelViewer(grd, QStringLiteral("0.0"), QString(), false, true, false);
    });
    lay->addWidget(box);
    resize(900, 500);
}

// An empty list leaves the grid as it is, so an earlier result stays visible.
void TFrm_AbiErgebnisKontrolle::ErgebnisZeigen(const QStringList &zeilen)
{
    if (zeilen.isEmpty())
        return;
    const int spalten = int(zeilen.first().split(QLatin1Char(';')).size());
    QList<QStringList> z;
    for (const QString &zeile : zeilen) {
        QStringList teile = zeile.split(QLatin1Char(';'));
        teile = teile.mid(0, spalten);
        // With the first line "A;B;C", the line "1;2" becomes "1", "2", "" and "1;2;3;4" loses its
        // last piece.
        while (teile.size() < spalten)
            teile << QString();
        z << teile;
    }
    GitterFuellen(grd, z, 1);
    grd->resizeColumnsToContents();
}
