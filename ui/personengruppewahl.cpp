/*
 * Lets the user pick one row of the Personengruppen table from a combo box and hands back its ID.
 * The constructor only prepares the widgets and the SQL; GruppenLaden opens the query and fills
 * the combo, called either by PersonenGruppeWaehlen before the dialog runs or by showEvent when
 * the query is not open yet. Each entry carries its ID as item data, so Gruppe_ID reads the choice
 * from the combo and does not need the query's position.
 */
#include "ui/personengruppewahl.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/query.h"
#include "ui/modalhook.h"

TFrm_PersonenGruppeWahl::TFrm_PersonenGruppeWahl(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_qryGruppen(std::make_unique<db::Query>(connection))
{
    setObjectName(QStringLiteral("Frm_PersonenGruppeWahl"));
    setWindowTitle(QStringLiteral("Personengruppe auswählen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte wählen Sie eine Personengruppe aus"), this));
    lucbxGruppe = new QComboBox(this);
    lucbxGruppe->setObjectName(QStringLiteral("lucbxGruppe"));
    lucbxGruppe->setMinimumWidth(260);
    layout->addWidget(lucbxGruppe);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_qryGruppen->setObjectName(QStringLiteral("qryGruppen"));
    m_qryGruppen->setReadOnly(true);
    m_qryGruppen->setSql(QStringLiteral("select Gruppenname, ID from Personengruppen\norder by Gruppenname"));
}

TFrm_PersonenGruppeWahl::~TFrm_PersonenGruppeWahl() = default;

bool TFrm_PersonenGruppeWahl::GruppenLaden()
{
    // Clearing and closing first makes a repeated call read the table again instead of appending
    // the groups a second time.
    lucbxGruppe->clear();
    m_qryGruppen->close();
    if (!m_qryGruppen->open())
        return false;
    const int name = m_qryGruppen->fieldIndex(QStringLiteral("Gruppenname"));
    const int id = m_qryGruppen->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < m_qryGruppen->recordCount(); ++r)
        lucbxGruppe->addItem(m_qryGruppen->rowValue(r, name).toString(), m_qryGruppen->rowValue(r, id));
    // Qt makes the first item added to an empty combo box current, so without this reset OK would
    // return the first group unasked.
    lucbxGruppe->setCurrentIndex(-1); // nothing chosen until the user picks
    return true;
}

void TFrm_PersonenGruppeWahl::showEvent(QShowEvent *event)
{
    // After PersonenGruppeWaehlen the groups are already loaded; a second load here would also
    // drop a selection made before showing.
    if (!m_qryGruppen->isActive())
        GruppenLaden();
    QDialog::showEvent(event);
}

int TFrm_PersonenGruppeWahl::Gruppe_ID() const
{
    // A group with an empty name counts as no choice, even when its entry is selected.
    if (lucbxGruppe->currentIndex() < 0 || lucbxGruppe->currentText().isEmpty())
        return -1;
    return lucbxGruppe->currentData().toInt();
}

int PersonenGruppeWaehlen(db::Connection *connection, QWidget *parent)
{
    TFrm_PersonenGruppeWahl dialog(connection, parent);
    dialog.GruppenLaden();
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return -1;
    return dialog.Gruppe_ID();
}
