/*
 * Shows the remark texts of the selected section in three read-only boxes. Verbinden prepares one
 * query per source table and a link to the section list; from then on a record change in that list
 * leads to Aktualisieren, which runs both queries for the current section ID. Aktualisieren may
 * also run before Verbinden: it then finds neither queries nor a section and leaves the boxes
 * empty.
 */
#include "selection/zeugnisbem.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"

namespace {

QPlainTextEdit *memoIn(QWidget *parent, QVBoxLayout *lay, const QString &titel)
{
    auto *box = new QGroupBox(titel, parent);
    auto *l = new QVBoxLayout(box);
    auto *m = new QPlainTextEdit(box);
    m->setReadOnly(true);
    l->addWidget(m);
    lay->addWidget(box, 1);
    return m;
}

// A missing, closed or empty query gives an empty text, so a section without a remark row clears
// its box. Line ends are reduced to a bare line feed for the text box.
QString feldText(db::Query *q, const char *feld)
{
    if (!q || !q->isActive() || q->isEmpty())
        return {};
    QString t = q->fieldByName(QString::fromLatin1(feld))->asString();
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

TFrm_ZeugnisBem::TFrm_ZeugnisBem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_ZeugnisBem"));
    setWindowTitle(QStringLiteral("ZeugnisBemerkungen"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    lblName = new QLabel(this);
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    lay->addWidget(lblName);
    memZeugnisBem = memoIn(this, lay, QStringLiteral("ZeugnisBemerkungen"));
    memASV = memoIn(this, lay, QStringLiteral("Arbeits- und Sozialverhalten"));
    // the box shows the column its caption names
    memAUE = memoIn(this, lay, QStringLiteral("Außerunterrichtliches Engagement"));
    resize(520, 620);
}

TFrm_ZeugnisBem::~TFrm_ZeugnisBem() = default;

void TFrm_ZeugnisBem::Verbinden(db::Connection *connection, db::Dataset *abschnitte)
{
    m_abschnitte = abschnitte;
    m_qryZeugnisBem = std::make_unique<db::Query>(connection);
    m_qryZeugnisBem->setSql(
        QStringLiteral("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=:ID"));
    m_qryBem = std::make_unique<db::Query>(connection);
    m_qryBem->setSql(
        QStringLiteral("select ASV, LELS, AUE from SchuelerLD_PSFachBem where Abschnitt_ID=:ID"));
    m_link = std::make_unique<db::DataSource>(abschnitte);
    // A change of a single field arrives with that field and is ignored. A hidden window skips the
    // re-read, so its texts can be stale until Aktualisieren runs again.
    connect(m_link.get(), &db::DataSource::dataChanged, this, [this](db::Field *feld) {
        if (!feld && isVisible())
            Aktualisieren();
    });
    Aktualisieren();
}

void TFrm_ZeugnisBem::Aktualisieren()
{
    if (NachVorname)
        lblName->setText(NachVorname());
    QVariant id;
    if (m_abschnitte && m_abschnitte->isActive() && !m_abschnitte->isEmpty())
        id = m_abschnitte->fieldByName(QStringLiteral("ID"))->value();
    for (db::Query *q : {m_qryZeugnisBem.get(), m_qryBem.get()}) {
        if (!q)
            continue;
        // Closed before the ID is checked: with no section chosen the query stays closed and
        // feldText empties the box, instead of leaving the previous section's text there.
        q->close();
        q->setParam(QStringLiteral("ID"), id);
        if (id.isValid())
            q->open();
    }
    memZeugnisBem->setPlainText(feldText(m_qryZeugnisBem.get(), "ZeugnisBem"));
    memASV->setPlainText(feldText(m_qryBem.get(), "ASV"));
    memAUE->setPlainText(feldText(m_qryBem.get(), "AUE"));
}
