/*
 * Puts a tab with the grid of absence records and a line of sums into the term tabs of the host
 * page. TFehlzeitenTab finds the tab widget and inserts a TFehlzeitenSeite there; the working
 * content lives in that inner page. Einrichten binds the grid to the absence query, and from then
 * on the model's signals keep the column layout and the sum label current. Zeigen checks again
 * whether the card's term may be edited and refreshes the sums.
 */
#include "mainwindow/card/fehlzeitenseite.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/card/abschnittwechsel.h"
#include "mainwindow/schuelerkartei.h"
#include "students/abschnittsanzeige.h"
#include "students/dm2.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

// Runs a two-column select and pairs the stored key with the text to show for it. Without a
// connection, or when the select fails, the list is empty.
DataGrid::ValueList fzWerte(const QString &sql)
{
    DataGrid::ValueList werte;
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    db::ResultSet rs;
    if (c && c->select(sql, rs))
        for (const QVariantList &z : rs.rows)
            werte.append({z.value(0).toString(), z.value(1).toString()});
    return werte;
}

} // namespace

TFehlzeitenSeite::TFehlzeitenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlFehlzeiten"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    grdFehlStunden = new DataGrid(this);
    grdFehlStunden->setObjectName(QStringLiteral("grdFehlStunden"));
    lay->addWidget(grdFehlStunden, 1);
    lblFehlStdSumme = new QLabel(this);
    lblFehlStdSumme->setObjectName(QStringLiteral("lblFehlStdSumme"));
    lay->addWidget(lblFehlStdSumme);
}

void TFehlzeitenSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    db::Query *q = DM2 ? DM2->qryFehlStunden : nullptr;
    // The lambda connections below cannot be told apart by Qt, so a second binding to the same
    // query would run each handler twice. m_kartei is set before this exit, so a new card is still
    // taken over.
    if (!q || grdFehlStunden->dataset() == q)
        return;
    grdFehlStunden->setDataset(q);
    const QList<QPair<QString, QString>> spalten{{QStringLiteral("Datum"), QStringLiteral("Datum")},
                                                 {QStringLiteral("Fach_ID"), QStringLiteral("Fach")},
                                                 {QStringLiteral("VonStd"), QStringLiteral("von Std.")},
                                                 {QStringLiteral("BisStd"), QStringLiteral("bis Std.")},
                                                 {QStringLiteral("FehlStd"), QStringLiteral("Fehlstunden")},
                                                 {QStringLiteral("Entschuldigt"), QStringLiteral("Entsch.")},
                                                 {QStringLiteral("Lehrer_ID"), QStringLiteral("Lehrer")},
                                                 {QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung")}};
    for (const auto &[feld, titel] : spalten)
        grdFehlStunden->setColumnTitle(feld, titel);
    grdFehlStunden->setCheckBoxColumn(QStringLiteral("Entschuldigt"));
    grdFehlStunden->setValueList(
        QStringLiteral("Fach_ID"),
        fzWerte(QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher order by "
                               "Sortierung, FachKrz")));
    grdFehlStunden->setValueList(
        QStringLiteral("Lehrer_ID"),
        fzWerte(QStringLiteral("select ID, Kuerzel from K_Lehrer order by Kuerzel")));
    // Hides all columns, then shows the listed ones in list order. The list is captured by value
    // because the handler outlives this call. ziel counts only fields that exist: if Fach_ID were
    // missing, VonStd would move up to position 1 and leave no gap.
    const auto anwenden = [this, spalten] {
        db::DatasetModel *m = grdFehlStunden->datasetModel();
        if (!m)
            return;
        for (int c = 0; c < m->columnCount(); ++c)
            grdFehlStunden->setColumnHidden(c, true);
        int ziel = 0;
        for (const auto &[feld, titel] : spalten) {
            const int c = m->columnForField(feld);
            if (c < 0)
                continue;
            grdFehlStunden->setColumnHidden(c, false);
            // moveSection works with visual positions, so the logical column has to be translated
            // first; earlier moves have already shifted it.
            grdFehlStunden->horizontalHeader()->moveSection(
                grdFehlStunden->horizontalHeader()->visualIndex(c), ziel++);
        }
        SummenBerechnen();
    };
    // Only a reset needs the full column layout again. Changed, added, removed or replaced rows
    // affect nothing but the sums.
    if (db::DatasetModel *m = grdFehlStunden->datasetModel()) {
        connect(m, &QAbstractItemModel::modelReset, this, anwenden);
        connect(m, &QAbstractItemModel::dataChanged, this, [this] { SummenBerechnen(); });
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { SummenBerechnen(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { SummenBerechnen(); });
        connect(m, &db::DatasetModel::rowsReplaced, this, [this] { SummenBerechnen(); });
    }
    // The dataset was bound before the signals were connected, so the first layout has to be
    // applied by hand.
    anwenden();
}

void TFehlzeitenSeite::Zeigen()
{
    BearbeitbarSetzen();
    SummenBerechnen();
}

void TFehlzeitenSeite::BearbeitbarSetzen()
{
    // Starts from read-only: a card that no longer exists leaves the grid locked.
    bool schreibbar = false;
    if (m_kartei) {
        const TAbschnittErgebnis r = AktAbschnittZustand(*m_kartei);
        schreibbar = AktAbschnittBearbeitbar(*m_kartei) && !r.Gesperrt;
    }
    grdFehlStunden->setReadOnly(!schreibbar);
}

// Reads the rows by number from the grid's dataset. An inactive dataset or a missing field gives
// an empty list, which still goes to the label, so the sums of an earlier student do not stay
// visible.
void TFehlzeitenSeite::SummenBerechnen()
{
    db::Dataset *q = grdFehlStunden->dataset();
    QList<abschnittsanzeige::TFehlEintrag> eintraege;
    if (q && q->isActive()) {
        const int iStd = q->fieldIndex(QStringLiteral("FehlStd"));
        const int iEnt = q->fieldIndex(QStringLiteral("Entschuldigt"));
        // Only "+" counts as excused; a null or another mark counts as unexcused. Null hours add
        // 0.
        if (iStd >= 0 && iEnt >= 0)
            for (int r = 0; r < q->recordCount(); ++r)
                eintraege.append({q->rowValue(r, iStd).toDouble(), q->rowValue(r, iEnt).toString() == u"+"});
    }
    lblFehlStdSumme->setText(abschnittsanzeige::FehlstundenSummenText(eintraege));
}

TFehlzeitenTab::TFehlzeitenTab(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlFehlzeitenTab"));
    // Takes no height on the host page, as the visible part sits in the tab widget.
    setFixedHeight(0);
    auto *pgLD = seite->findChild<QTabWidget *>(QStringLiteral("pgLD"));
    if (!pgLD)
        return;
    // Created without a parent because insertTab hands it to the tab widget. If that widget is not
    // found, the constructor has already returned and Seite stays null.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tsLD_Fehlzeiten"));
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(0, 0, 0, 0);
    Seite = new TFehlzeitenSeite(tab);
    lay->addWidget(Seite);
    // beside the grades, before the promotion result
    int nach = 0;
    // With the grades tab at index 0 the new tab goes to 1; without a grades tab it becomes the
    // first.
    for (int i = 0; i < pgLD->count(); ++i)
        if (pgLD->widget(i)->objectName() == QLatin1String("tsLD_Faecher"))
            nach = i + 1;
    pgLD->insertTab(nach, tab, QStringLiteral("Fehlzeiten"));
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsAktHJ", 30, mainwindow::TFehlzeitenTab);
