/*
 * Two dialogs that assign partial-grade kinds or a course kind in one subject to the group's
 * students. Each keeps its own TGruppenKontext, fills its boxes through that context's connection,
 * and passes the chosen values to the operation in a callback given to the context's `laufen`. The
 * first dialog is started from outside by a function that renews its context from the engine
 * beforehand; the second starts its runs with its own button. The macros at the end tie both
 * dialogs to their action kinds.
 */
#include "groups/dialoge/zuweisungsdialoge.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/faecheraendern.h"
#include "groups/ops/teilleistungszuweisung.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// The leading blank entry carries an invalid QVariant, which toLongLong() turns into 0, so the
// `fach <= 0` tests of the handlers reject it. Without a connection, or when the search fails,
// this blank is the only entry.
void faecherFuellen(QComboBox *box, const TGruppenKontext &k)
{
    box->clear();
    box->addItem(QString(), QVariant());
    db::ResultSet rs;
    if (k.con && FaecherSuchen(*k.con, k.rahmen.aktAbschnittID, k.schueler, false, rs))
        for (const QVariantList &r : std::as_const(rs.rows))
            box->addItem(r.at(1).toString(), r.at(0));
}

QLabel *fett(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// ---------------------------------------------------------------- partial-grade kinds

TFrm_TeilleistungsartenIndiv::TFrm_TeilleistungsartenIndiv(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_TeilleistungsartenIndiv"));
    setWindowTitle(QStringLiteral("Teilleistungsarten zu Fächern zuweisen"));
    auto *aussen = new QVBoxLayout(this);
    // All controls sit in this one panel instead of directly in the dialog, so the panel can be
    // embedded in another window as a whole.
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *lay = new QVBoxLayout(layMain);
    lblCaption = fett(windowTitle(), layMain);
    lay->addWidget(lblCaption);
    auto *form = new QFormLayout;
    cbxFach = new QComboBox(layMain);
    cbxFach->setObjectName(QStringLiteral("cbxFach"));
    cbxKursart = new QComboBox(layMain);
    cbxKursart->setObjectName(QStringLiteral("cbxKursart"));
    // Lets eventFilter see the Delete key, since the box has no blank entry by which to undo a
    // choice.
    cbxKursart->installEventFilter(this);
    form->addRow(QStringLiteral("Fach"), cbxFach);
    form->addRow(QStringLiteral("Kursart"), cbxKursart);
    lay->addLayout(form);
    lay->addWidget(new QLabel(QStringLiteral("Teilleistung"), layMain));
    grdTeilleistung = new QTableWidget(0, 1, layMain);
    grdTeilleistung->setObjectName(QStringLiteral("grdTeilleistung"));
    grdTeilleistung->setHorizontalHeaderLabels({QStringLiteral("Teilleistung")});
    grdTeilleistung->horizontalHeader()->setStretchLastSection(true);
    grdTeilleistung->verticalHeader()->hide();
    grdTeilleistung->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTeilleistung->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a click toggles one row and leaves the others alone, so several kinds can be
    // marked without a modifier key.
    grdTeilleistung->setSelectionMode(QAbstractItemView::MultiSelection);
    // The table has one switch for both line directions, so either of the two settings turns the
    // whole grid on.
    if (TessilSettings)
        grdTeilleistung->setShowGrid(TessilSettings->FPrivateSettings.ColLines ||
                                     TessilSettings->FPrivateSettings.RowLines);
    lay->addWidget(grdTeilleistung, 1);
    auto *knoepfe = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("Alle auswählen"), layMain);
    btnKeine = new QPushButton(QStringLiteral("Auswahl aufheben"), layMain);
    knoepfe->addWidget(btnAlle);
    knoepfe->addWidget(btnKeine);
    knoepfe->addStretch();
    lay->addLayout(knoepfe);
    connect(btnAlle, &QPushButton::clicked, grdTeilleistung, &QTableWidget::selectAll);
    connect(btnKeine, &QPushButton::clicked, grdTeilleistung, &QTableWidget::clearSelection);
    // `activated` is emitted for the user's choice, not for changes made by code, so filling the
    // subject box in FormShow does not start the course-kind query.
    connect(cbxFach, &QComboBox::activated, this, [this] { FachGewaehlt(); });
}

void TFrm_TeilleistungsartenIndiv::FormShow()
{
    faecherFuellen(cbxFach, m_k);
    // Emptying the grid first lets FormShow run again without doubling the rows.
    grdTeilleistung->setRowCount(0);
    db::ResultSet rs;
    if (m_k.con &&
        m_k.con->select(
            QStringLiteral("select TL.ID, TL.Bezeichnung from K_Einzelleistungen TL order by TL.Sortierung"),
            rs))
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const int zeile = grdTeilleistung->rowCount();
            grdTeilleistung->insertRow(zeile);
            auto *item = new QTableWidgetItem(r.at(1).toString());
            // The kind's ID travels with its item; GewaehlteArten reads it back from the same
            // role.
            item->setData(Qt::UserRole, r.at(0));
            grdTeilleistung->setItem(zeile, 0, item);
        }
}

void TFrm_TeilleistungsartenIndiv::FachGewaehlt()
{
    // Cleared before the checks, so a blank subject, an empty selection or a failed query leaves
    // no course kinds of the previous subject behind.
    cbxKursart->clear();
    const qint64 fach = cbxFach->currentData().toLongLong();
    // the course kinds of the selection as it is now: marks may have changed since the dialog opened
    const QList<qint64> schueler = m_k.aktuelleAuswahl ? m_k.aktuelleAuswahl() : m_k.schueler;
    if (!m_k.con || fach <= 0 || schueler.isEmpty())
        return;
    // Lists a course kind if at least one student of the selection has a row with it for this
    // subject in the current section. Rows with WechselNr other than 0 and projected rows
    // (Hochrechnung set and not 0) do not count. The student IDs are put into the text, while
    // section and subject are bound in the order of their question marks.
    db::ResultSet rs;
    if (!m_k.con->select(
            QStringLiteral("select Kursart, InternBez from EigeneSchule_Kursart where exists (select "
                           "A.ID from SchuelerLernabschnittsdaten A,SchuelerLeistungsdaten L where "
                           "A.Schuljahresabschnitts_ID=? and (A.Hochrechnung=0 or A.Hochrechnung is "
                           "null) and A.WechselNr=0 and A.Schueler_ID in (%1) and L.Abschnitt_ID=A.ID "
                           "and L.Fach_ID=? and L.Kursart=EigeneSchule_Kursart.Kursart) order by "
                           "InternBez")
                .arg(IdListe(schueler)),
            rs, {m_k.rahmen.aktAbschnittID, fach}))
        return;
    // The internal name is only for display and falls back to the code when empty; the stored data
    // is the code itself, which btnOKClick passes on.
    for (const QVariantList &r : std::as_const(rs.rows))
        cbxKursart->addItem(r.at(1).toString().isEmpty() ? r.at(0).toString() : r.at(1).toString(), r.at(0));
    // Adding the first item to an empty box makes it current, so the choice is taken back here.
    // Otherwise the run would use a course kind nobody picked.
    cbxKursart->setCurrentIndex(-1);
}

bool TFrm_TeilleistungsartenIndiv::eventFilter(QObject *watched, QEvent *event)
{
    // Delete empties the course kind: rows without one
    if (watched == cbxKursart && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        cbxKursart->setCurrentIndex(-1);
        // Reports the key press as handled, so the box itself does not see it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QList<qint64> TFrm_TeilleistungsartenIndiv::GewaehlteArten() const
{
    QList<qint64> arten;
    // Walking the rows from top to bottom gives the grid order whatever order the rows were marked
    // in.
    for (int i = 0; i < grdTeilleistung->rowCount(); ++i)
        if (grdTeilleistung->item(i, 0) && grdTeilleistung->item(i, 0)->isSelected())
            arten << grdTeilleistung->item(i, 0)->data(Qt::UserRole).toLongLong();
    return arten;
}

void TFrm_TeilleistungsartenIndiv::btnOKClick()
{
    const QList<qint64> arten = GewaehlteArten();
    if (arten.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte mindestens eine Teilleistung markieren."), ui::mtInformation,
                          ui::mbOK);
        return;
    }
    const qint64 fach = cbxFach->currentData().toLongLong();
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie ein Fach aus."), ui::mtInformation, ui::mbOK);
        return;
    }
    // No chosen course kind becomes an empty text, which stands for rows without one.
    const QString kursart =
        cbxKursart->currentIndex() >= 0 ? cbxKursart->currentData().toString() : QString();
    // The callback holds `fach`, `kursart` and `arten` by reference, so it must be done before
    // this method returns.
    m_k.laufen(
        m_k.rahmen.aktAbschnittID,
        [&](TGruppenAufruf &a) { return TeilleistungsartenZuweisen(a, fach, kursart, arten); }, windowTitle(),
        false);
}

// ---------------------------------------------------------------- course-kind assignment

TFrm_GruppenZuweisung::TFrm_GruppenZuweisung(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_GruppenZuweisung"));
    setWindowTitle(QStringLiteral("Gruppenweise Zuweisung durchführen"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbxFach = new QComboBox(this);
    cbxFach->setObjectName(QStringLiteral("cbxFach"));
    cbxKursart = new QComboBox(this);
    cbxKursart->setObjectName(QStringLiteral("cbxKursart"));
    // Pairs of shown text and key: choosing "Fachbezogener Förderunterricht", for example, hands
    // "FFU" to the operation.
    const QList<QPair<QString, QString>> arten{
        {QStringLiteral("G-Kurs"), QStringLiteral("G")},
        {QStringLiteral("E-Kurs"), QStringLiteral("E")},
        {QStringLiteral("Fachbezogener Förderunterricht"), QStringLiteral("FFU")},
        {QStringLiteral("Fachunabhängiger Förderunterricht"), QStringLiteral("FUF")}};
    for (const auto &[text, schluessel] : arten)
        cbxKursart->addItem(text, schluessel);
    // Undoes the preselection of the first item, so "G" is not assigned unless it was really
    // chosen.
    cbxKursart->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Fach"), cbxFach);
    form->addRow(QStringLiteral("Kursart"), cbxKursart);
    lay->addLayout(form);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnZuweisen = new QPushButton(QStringLiteral("Jetzt zuweisen"), this);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    knoepfe->addWidget(btnZuweisen);
    knoepfe->addWidget(btnSchliessen);
    lay->addLayout(knoepfe);
    connect(btnZuweisen, &QPushButton::clicked, this, &TFrm_GruppenZuweisung::btnZuweisenClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The bar has to exist before it is put into the context, which hands it to the runs started
    // by btnZuweisenClick.
    m_k.progress = ProgressBar;
    resize(440, sizeHint().height());
    // Comes last because it fills cbxFach, which must have been created by then.
    FormShow();
}

void TFrm_GruppenZuweisung::FormShow()
{
    faecherFuellen(cbxFach, m_k);
}

void TFrm_GruppenZuweisung::btnZuweisenClick()
{
    const qint64 fach = cbxFach->currentData().toLongLong();
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Kein Fach ausgewählt"), ui::mtError, ui::mbOK);
        return;
    }
    // Without a choice an invalid QVariant goes to KursartZuweisen, not an empty text as in the
    // other dialog.
    const QVariant kursart = cbxKursart->currentIndex() >= 0 ? cbxKursart->currentData() : QVariant();
    m_k.laufen(
        m_k.rahmen.aktAbschnittID, [&](TGruppenAufruf &a) { return KursartZuweisen(a, fach, kursart); },
        windowTitle(), false);
    // The dialog stays open after a run, so the bar is set back for the next one.
    ProgressBar->setValue(0);
}

namespace {

std::unique_ptr<QWidget> teilleistungsartenErzeugen(TGruppenAktion &engine)
{
    return std::make_unique<TFrm_TeilleistungsartenIndiv>(TGruppenKontext::AusEngine(engine));
}

void teilleistungsartenStarten(QWidget &dialog, TGruppenAktion &engine)
{
    // A widget of another class is left alone.
    if (auto *d = qobject_cast<TFrm_TeilleistungsartenIndiv *>(&dialog)) {
        // The context was taken when the dialog was created; selection and section may have
        // changed since, so it is replaced before the run reads it.
        d->Kontext() = TGruppenKontext::AusEngine(engine);
        d->btnOKClick();
    }
}

std::unique_ptr<QWidget> zuweisungErzeugen(TGruppenAktion &engine)
{
    return std::make_unique<TFrm_GruppenZuweisung>(TGruppenKontext::AusEngine(engine));
}

} // namespace

TESSIL_GRUPPEN_DIALOG(gaTeilleistungsArtenIndivZuw, TFrm_TeilleistungsartenIndiv, teilleistungsartenErzeugen,
                      teilleistungsartenStarten);
// No start function is registered here, because btnZuweisen starts the runs inside the dialog.
TESSIL_GRUPPEN_DIALOG(gaZuweisung, TFrm_GruppenZuweisung, zuweisungErzeugen, nullptr);

} // namespace groups
