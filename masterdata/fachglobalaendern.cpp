/*
 * Replaces one subject by another with a fixed list of update statements, one per table, run
 * inside a single transaction. The preview walks the same list, so its counts cover the same
 * tables the change writes to. The dialog fills two combo boxes with the subjects, checks the
 * user's right and both choices, asks for confirmation and hands the two IDs to the worker class.
 * Progress comes back through a callback that gets each label before its statement runs. The
 * worker reports failure by its return value and error text, and the dialog is accepted only after
 * a successful commit.
 */
#include "masterdata/fachglobalaendern.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "masterdata/faecherverwaltung.h"
#include "masterdata/masterdatahooks.h"
#include "ui/msgdialog.h"

// Both the change and the preview go through this list, so a table added here takes part in both.
// The label is what the user reads and may differ from the table name, as LeistungsDaten does from
// SchuelerLeistungsdaten. The last value is true where FachKrz has to be written along with
// Fach_ID.
const QList<TFachGlobalSchritt> &TFachGlobalAenderung::Schritte()
{
    static const QList<TFachGlobalSchritt> schritte{
        {"LeistungsDaten", "SchuelerLeistungsdaten", false},
        {"Kurse", "Kurse", false},
        {"SchuelerFHRFaecher", "SchuelerFHRFaecher", true},
        {"SchuelerAbiFaecher", "SchuelerAbiFaecher", true},
        {"SchuelerBKFaecher", "SchuelerBKFaecher", true},
        {"SchuelerZP10", "SchuelerZP10", false},
    };
    return schritte;
}

// With quelle 5 and ziel 9, Kurse gets Fach_ID=9 wherever it was 5, and SchuelerAbiFaecher gets
// the abbreviation of subject 9 in the same statement. Error text and counts of an earlier run are
// cleared first, so both describe this run alone.
bool TFachGlobalAenderung::FachGlobalAendern(qint64 quelle, qint64 ziel,
                                             const std::function<void(const QString &)> &fortschritt)
{
    m_fehler.clear();
    m_protokoll.clear();
    // Read before the transaction starts, so a target that isn't found ends the run with no table
    // touched.
    const QVariant krz =
        m_con.scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {ziel});
    if (!krz.isValid()) {
        m_fehler = QStringLiteral("Das neue Fach (ID %1) gibt es nicht.").arg(ziel);
        return false;
    }
    // Opened before the first update and committed after the last. A return in between leaves it
    // uncommitted, which undoes the updates already made.
    TFachTransaktion t(m_con);
    for (const TFachGlobalSchritt &s : Schritte()) {
        const QString label = QLatin1String(s.label);
        if (fortschritt)
            fortschritt(label);
        const QString tabelle = QLatin1String(s.tabelle);
        qint64 anzahl = 0;
        // A table name can't be bound as a parameter, so it is put into the text from the constant
        // list; the IDs and the abbreviation are bound.
        const bool ok =
            s.mitKrz ? m_con.execute(
                           QStringLiteral("update %1 set Fach_ID=?, FachKrz=? where Fach_ID=?").arg(tabelle),
                           {ziel, krz, quelle}, &anzahl)
                     : m_con.execute(QStringLiteral("update %1 set Fach_ID=? where Fach_ID=?").arg(tabelle),
                                     {ziel, quelle}, &anzahl);
        if (!ok) {
            m_fehler = QStringLiteral("Fehler bei %1: %2").arg(label, m_con.lastErrorText());
            // The counts gathered so far belong to updates that are being undone, so they must not
            // stay readable.
            m_protokoll.clear();
            return false; // the transaction rolls back
        }
        m_protokoll << QStringLiteral("%1: %2").arg(label).arg(anzahl);
    }
    if (!t.commit()) {
        m_fehler = m_con.lastErrorText();
        m_protokoll.clear();
        return false;
    }
    return true;
}

QStringList TFachGlobalAenderung::Vorschau(qint64 quelle)
{
    QStringList l;
    for (const TFachGlobalSchritt &s : Schritte())
        l << QStringLiteral("%1: %2")
                 .arg(QLatin1String(s.label))
                 .arg(m_con
                          .scalar(QStringLiteral("select count(*) from %1 where Fach_ID=?")
                                      .arg(QLatin1String(s.tabelle)),
                                  {quelle})
                          .toLongLong());
    return l;
}

// ---------------------------------------------------------------- dialog

TFrm_FachGlobalAEndern::TFrm_FachGlobalAEndern(db::Connection &connection, QWidget *parent)
    : QDialog(parent), m_con(connection)
{
    setObjectName(QStringLiteral("Frm_FachGlobalAEndern"));
    setWindowTitle(QStringLiteral("Fächer global ändern"));
    auto *lay = new QVBoxLayout(this);
    auto *info =
        new QLabel(QStringLiteral("Dieser Gruppenprozess ersetzt in allen Tabellen, in denen ein Fach-Bezug "
                                  "besteht, ein Fach durch ein anderes. Das zu ersetzende Fach kann "
                                  "anschließend bei Bedarf in der Fächertabelle gelöscht werden."),
                   this);
    info->setWordWrap(true);
    lay->addWidget(info);
    auto *form = new QFormLayout;
    lcbxQuelle = new QComboBox(this);
    lcbxQuelle->setObjectName(QStringLiteral("lcbxQuelle"));
    lcbxZiel = new QComboBox(this);
    lcbxZiel->setObjectName(QStringLiteral("lcbxZiel"));
    form->addRow(QStringLiteral("Zu ersetzendes Fach:"), lcbxQuelle);
    form->addRow(QStringLiteral("Neues Fach:"), lcbxZiel);
    lay->addLayout(form);
    lblFortschritt = new QLabel(this);
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    lay->addWidget(lblFortschritt);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 220);
}

TFrm_FachGlobalAEndern::~TFrm_FachGlobalAEndern() = default;

void TFrm_FachGlobalAEndern::showEvent(QShowEvent *event)
{
    // Filling the lists once is enough; showing the dialog again keeps the user's choices. A
    // caller that has run FormShow() itself doesn't get a second fill either.
    if (!m_gezeigt)
        FormShow();
    QDialog::showEvent(event);
}

void TFrm_FachGlobalAEndern::FormShow()
{
    m_gezeigt = true;
    db::ResultSet rs;
    m_con.select(QStringLiteral("select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by FachKrz"),
                 rs);
    for (QComboBox *c : {lcbxQuelle, lcbxZiel}) {
        c->clear();
        for (const QVariantList &r : rs.rows) {
            c->addItem(QStringLiteral("%1 – %2").arg(r.value(1).toString(), r.value(2).toString()),
                       r.value(0));
            // Each entry carries the ID as its normal data and the bare abbreviation one role
            // higher, which btnOKClick() needs for its question.
            c->setItemData(c->count() - 1, r.value(1), Qt::UserRole + 1);
        }
        c->setCurrentIndex(-1);
    }
    // FQuellFach_ID must be set before the first show. An ID that isn't in the list gives index
    // -1, which leaves the box without a choice.
    lcbxQuelle->setCurrentIndex(lcbxQuelle->findData(FQuellFach_ID));
    lblFortschritt->clear();
}

void TFrm_FachGlobalAEndern::btnOKClick()
{
    // The pop-up entry is shown only with the right; tested again where the change runs.
    if (!MasterdataDarf(23)) {
        ui::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Fächer global zu ändern."), ui::mtError,
                          ui::mbOK);
        return;
    }
    if (lcbxQuelle->currentIndex() < 0 || lcbxZiel->currentIndex() < 0) {
        ui::MessageDialog(QStringLiteral("Angaben unvollständig"), ui::mtError, ui::mbOK);
        return;
    }
    const QString von = lcbxQuelle->currentData(Qt::UserRole + 1).toString();
    const QString nach = lcbxZiel->currentData(Qt::UserRole + 1).toString();
    if (ui::MessageDialog(QStringLiteral("\"%1\" nun global in \"%2\" ändern?").arg(von, nach),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The subject whose abbreviation the question showed is the one replaced.
    const qint64 quelle = lcbxQuelle->currentData().toLongLong();
    const qint64 ziel = lcbxZiel->currentData().toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFachGlobalAenderung a(m_con);
    // The updates block the event loop, so repaint() draws the label at once; setText() alone
    // would show nothing until the run is over.
    const bool ok = a.FachGlobalAendern(quelle, ziel, [this](const QString &label) {
        lblFortschritt->setText(label);
        lblFortschritt->repaint();
    });
    // Put back before the result is looked at, so the error list doesn't open under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    lblFortschritt->clear();
    if (!ok) {
        util::ShowMessageList(QStringList{a.Fehler(), QStringLiteral("Es wurde nichts geändert.")},
                              QStringLiteral("Fehlerliste"));
        return;
    }
    accept();
}
