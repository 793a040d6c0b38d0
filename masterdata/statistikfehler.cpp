/*
 * Lists one person's errors in a floating window where the tick is the only editable column. The
 * window keeps a plain pointer to a query that it does not own. A change of person first posts the
 * pending tick, then detaches the grid and binds the new query. LehrerZeigen opens the data
 * module's own query and hands it to FehlerZeigen, which also takes queries opened elsewhere.
 */
#include "masterdata/statistikfehler.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "masterdata/dmsdb.h"
#include "ui/datagrid.h"

TFrm_StatistikFehler::TFrm_StatistikFehler(TDM_SDB *sdb, QWidget *parent) : QDialog(parent), m_sdb(sdb)
{
    setObjectName(QStringLiteral("Frm_StatistikFehler"));
    setWindowTitle(QStringLiteral("Statistikfehler"));
    // CustomizeWindowHint switches off the default title bar buttons and only the title is added
    // back, so the window has no close button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *kopf = new QFrame(this);
    auto *kl = new QVBoxLayout(kopf);
    lblName = new QLabel(kopf);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    kl->addWidget(lblName);
    layout->addWidget(kopf);
    grdF = new DataGrid(this);
    grdF->setObjectName(QStringLiteral("grdF"));
    grdF->setAllowedOperations(DataGrid::AllowUpdate);
    grdF->setCheckBoxColumn(QStringLiteral("ERLEDIGT"), {QStringLiteral("1"), QStringLiteral("0")});
    grdF->setMemoColumn(QStringLiteral("FEHLERTEXT"));
    grdF->setColumnTitle(QStringLiteral("FEHLERART"), QStringLiteral("Fehler-\nart"));
    grdF->setColumnTitle(QStringLiteral("FEHLER"), QStringLiteral("Fehler"));
    grdF->setColumnTitle(QStringLiteral("ERLEDIGT"), QStringLiteral("Erledigt"));
    grdF->setToggleOnClick(true);
    QFont t = grdF->horizontalHeader()->font();
    t.setBold(true);
    grdF->horizontalHeader()->setFont(t);
    layout->addWidget(grdF, 1);
    resize(554, 295);
}

TFrm_StatistikFehler::~TFrm_StatistikFehler()
{
    // The tick must be posted while the grid still holds the query; only then is the grid
    // detached.
    Uebernehmen();
    grdF->setDataset(nullptr);
}

void TFrm_StatistikFehler::Uebernehmen()
{
    // The open cell editor hands over its value first. In the other order checkBrowseMode would
    // find no change and the last tick would stay unsaved.
    grdF->commitPendingEditor();
    if (m_query && m_query->isActive())
        m_query->checkBrowseMode();
}

void TFrm_StatistikFehler::spaltenEinrichten(db::Query *q)
{
    // The person is named above; only the text, kind, code and the tick are shown.
    const QStringList sichtbar{QStringLiteral("FEHLERTEXT"), QStringLiteral("FEHLERART"),
                               QStringLiteral("FEHLER"), QStringLiteral("ERLEDIGT")};
    for (int i = 0; i < q->fieldCount(); ++i) {
        db::Field *fld = q->field(i);
        const bool an = sichtbar.contains(fld->fieldName(), Qt::CaseInsensitive);
        fld->setVisible(an);
        // compare returns 0 on a match, so ERLEDIGT stays writable and the other fields become
        // read-only.
        fld->setReadOnly(fld->fieldName().compare(QLatin1String("ERLEDIGT"), Qt::CaseInsensitive) != 0);
    }
    // Wide enough for the bold two-line titles of this font.
    const int breiten[] = {316, 58, 66, 70};
    // Widths and names pair up by position: FEHLERTEXT gets 316, ERLEDIGT 70. A change to one list
    // needs the same change in the other.
    for (int i = 0; i < sichtbar.size(); ++i)
        if (db::Field *fld = q->findField(sichtbar.at(i)))
            fld->setDisplayWidth(breiten[i]);
}

void TFrm_StatistikFehler::FehlerZeigen(db::Query *fehler, const QString &name)
{
    // Has to come before m_query changes, since it posts through the old query.
    Uebernehmen();
    lblName->setText(name);
    grdF->setDataset(nullptr);
    m_query = fehler;
    if (!fehler || !fehler->isActive())
        return;
    spaltenEinrichten(fehler);
    grdF->setDataset(fehler);
    // The text first, then kind, code and tick, whatever order the table has.
    QHeaderView *kopf = grdF->horizontalHeader();
    const QStringList reihe{QStringLiteral("FEHLERTEXT"), QStringLiteral("FEHLERART"),
                            QStringLiteral("FEHLER"), QStringLiteral("ERLEDIGT")};
    // Positions are filled from the left, so a later move leaves the earlier ones alone. A
    // FEHLERTEXT at visual position 3 moves to 0 and the columns before it shift right by one. c
    // stays the logical column number throughout.
    for (int i = 0; i < reihe.size(); ++i)
        for (int c = 0; c < kopf->count(); ++c)
            if (db::Field *fld = grdF->fieldForColumn(c);
                fld && fld->fieldName().compare(reihe.at(i), Qt::CaseInsensitive) == 0) {
                kopf->moveSection(kopf->visualIndex(c), i);
                if (fld->displayWidth() > 0)
                    grdF->setColumnWidth(c, fld->displayWidth());
            }
}

bool TFrm_StatistikFehler::LehrerZeigen(const QString &schulNr, qint64 lehrerId, const QString &name)
{
    Uebernehmen();
    lblName->setText(name);
    grdF->setDataset(nullptr);
    // If the connection or the query fails below, the window is left with the new name, an empty
    // grid and no query.
    m_query = nullptr;
    if (!m_sdb || !m_sdb->Verbinden())
        return false;
    db::Query *q = m_sdb->qrySDBFehlerL;
    q->close();
    q->setParam(QStringLiteral("SNR"), schulNr);
    q->setParam(QStringLiteral("ID"), lehrerId);
    if (!q->open())
        return false;
    FehlerZeigen(q, name);
    return true;
}
