#include "masterdata/statistikfehler.h"

#include <QDialogButtonBox>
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
    setWindowTitle(QStringLiteral("Plausibilitätsfehler der Statistik"));
    auto *layout = new QVBoxLayout(this);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    layout->addWidget(lblName);
    grdFehler = new DataGrid(this);
    grdFehler->setObjectName(QStringLiteral("grdFehler"));
    grdFehler->setReadOnly(true);
    layout->addWidget(grdFehler, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 360);
}

TFrm_StatistikFehler::~TFrm_StatistikFehler()
{
    grdFehler->setDataset(nullptr);
}

bool TFrm_StatistikFehler::LehrerZeigen(const QString &schulNr, qint64 lehrerId, const QString &name)
{
    lblName->setText(name);
    grdFehler->setDataset(nullptr);
    if (!m_sdb || !m_sdb->Verbinden())
        return false;
    db::Query *q = m_sdb->qrySDBFehlerL;
    q->close();
    q->setParam(QStringLiteral("SNR"), schulNr);
    q->setParam(QStringLiteral("ID"), lehrerId);
    if (!q->open())
        return false;
    // The person is named above; the record columns say nothing more.
    for (const char *spalte : {"SCHUL_NR", "SATZART", "ID"})
        if (db::Field *fld = q->findField(QString::fromLatin1(spalte)))
            fld->setVisible(false);
    grdFehler->setDataset(m_sdb->dsPlausiFehler->dataset());
    return true;
}
