/*
 * Lists the timetable templates that fit a selection as a tree and turns the chosen one into a
 * list of subject entries plus two flags. FormShow fills the top level, and a template's subjects
 * are read from the database when it becomes current or is expanded. OK gathers the entries into
 * the dialog's public fields and closes it. The functions at the end build the dialog for two
 * kinds of group action; once it has a result they copy it into the engine, obtain a term and
 * start the operation for that kind. The fields are therefore meaningful only after OK has run.
 */
#include "groups/grids/frmstundentafelwaehlen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/faecherpflege.h"
#include "students/abschnittwaehlendialog.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {
// Template rows hold their ID under the first role, subject rows their finished DatenListe entry
// under the second. Both sit in column 0, which stays readable even when the filter hides that
// column.
constexpr int kTafelRolle = Qt::UserRole + 1;
constexpr int kFachRolle = Qt::UserRole + 2;
} // namespace

// The filter is worked out once here and reused for each read, so a changed selection needs a new
// dialog. The connection is only borrowed and may be null, in which case the tree stays empty.
TFrm_StundentafelWaehlen::TFrm_StundentafelWaehlen(db::Connection *con, TSchulForm sf,
                                                   const QStringList &fachklassen_IDs,
                                                   const QStringList &gliederungen,
                                                   const QStringList &jahrgang_IDs,
                                                   const QString &auswahlTitel, QWidget *parent)
    : QDialog(parent), m_con(con),
      m_filter(StundentafelFilter(sf, fachklassen_IDs, gliederungen, jahrgang_IDs)), m_titel(auswahlTitel)
{
    setObjectName(QStringLiteral("TFrm_StundentafelWaehlen"));
    setWindowTitle(QStringLiteral("Stundentafel zuweisen"));
    resize(720, 560);
    auto *lay = new QVBoxLayout(this);
    gbTafeln = new QGroupBox(QStringLiteral("verfügbare Stundentafeln"), this);
    auto *gl = new QVBoxLayout(gbTafeln);
    grdST = new QTreeWidget(gbTafeln);
    grdST->setObjectName(QStringLiteral("grdST"));
    grdST->setColumnCount(4);
    grdST->setHeaderLabels({m_filter.gliederungTitel, QStringLiteral("Fachklasse"), QStringLiteral("Jahrg."),
                            QStringLiteral("Bezeichnung")});
    grdST->setColumnWidth(0, 110);
    grdST->setColumnWidth(2, 60);
    grdST->setColumnWidth(3, 290);
    grdST->setColumnHidden(0, !m_filter.gliederungZeigen);
    grdST->setColumnHidden(1, !m_filter.fachklasseZeigen);
    // Without grade levels the column only carries the subjects' hours.
    if (!m_filter.jahrgangZeigen)
        grdST->headerItem()->setText(2, QStringLiteral("WZE"));
    gl->addWidget(grdST);
    gl->addWidget(new QLabel(QStringLiteral("WZE = WochenZeitEinheiten"), gbTafeln));
    lay->addWidget(gbTafeln, 1);
    chbxStdTafelAktualisieren =
        new QCheckBox(QStringLiteral("vorhandene Einträge beim Schüler aktualisieren"), this);
    chbxStdTafelAktualisieren->setChecked(true);
    chbxFaecherLoeschen = new QCheckBox(QStringLiteral("Ausgewählte Fächer beim Schüler löschen"), this);
    lay->addWidget(chbxStdTafelAktualisieren);
    lay->addWidget(chbxFaecherLoeschen);
    // Updating and deleting exclude each other, but both may be off. Unticking the other box fires
    // its handler with false, which does nothing, so the two handlers cannot chase each other.
    connect(chbxStdTafelAktualisieren, &QCheckBox::toggled, this, [this](bool an) {
        if (an)
            chbxFaecherLoeschen->setChecked(false);
    });
    connect(chbxFaecherLoeschen, &QCheckBox::toggled, this, [this](bool an) {
        if (an)
            chbxStdTafelAktualisieren->setChecked(false);
    });
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnStdTafelOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnStdTafelAbOrt = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnStdTafelOK);
    knoepfe->addWidget(btnStdTafelAbOrt);
    lay->addLayout(knoepfe);
    connect(btnStdTafelOK, &QPushButton::clicked, this, &TFrm_StundentafelWaehlen::btnStdTafelOKClick);
    connect(btnStdTafelAbOrt, &QPushButton::clicked, this, [this] { done(ui::mrAbort); });
    connect(grdST, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { faecherLesen(item); });
    // Selecting a template reads its subjects only while it has none, which keeps ticks already
    // changed. Expanding, by contrast, reads them anew with every subject ticked.
    connect(grdST, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && !item->parent() && item->childCount() == 0)
            faecherLesen(item);
    });
}

void TFrm_StundentafelWaehlen::setNurAuswahl(bool nurAuswahl)
{
    chbxStdTafelAktualisieren->setVisible(!nurAuswahl);
    chbxFaecherLoeschen->setVisible(!nurAuswahl);
}

void TFrm_StundentafelWaehlen::FormShow()
{
    tafelnLesen(true);
    // The question makes sense only if a condition narrowed the list; with an empty condition a
    // second read would bring the same nothing.
    if (grdST->topLevelItemCount() == 0 && !m_filter.bedingung.isEmpty() &&
        ui::MessageDialog(QStringLiteral("Nichts gefunden\nAlle Stundentafeln zeigen?"), ui::mtConfirmation,
                          ui::mbYesNo) == ui::mrYes)
        tafelnLesen(false);
}

void TFrm_StundentafelWaehlen::tafelnLesen(bool mitBedingung)
{
    grdST->clear();
    if (!m_con)
        return;
    // The caller's title describes the narrowed list, so it gives way to the general one as soon
    // as all templates are shown.
    gbTafeln->setTitle(mitBedingung && m_filter.auswahlTitel && !m_titel.isEmpty()
                           ? m_titel
                           : QStringLiteral("verfügbare Stundentafeln"));
    for (const TStdTafel &t : StundentafelnLesen(*m_con, m_filter, mitBedingung)) {
        auto *item = new QTreeWidgetItem(
            grdST, {t.SGL, t.Fachklasse, m_filter.jahrgangZeigen ? t.ASDJahrgang : QString(), t.Bezeichnung});
        item->setData(0, kTafelRolle, t.ID);
        // The subjects are not read yet, so without a forced indicator the row would look like a
        // leaf and could not be opened with the mouse.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // Making the first template current triggers the read of its subjects through
    // currentItemChanged.
    if (grdST->topLevelItemCount() > 0)
        grdST->setCurrentItem(grdST->topLevelItem(0));
}

// Replaces all subject rows of one template with fresh ones from the database. Subject rows, a
// null item and a missing connection are ignored.
void TFrm_StundentafelWaehlen::faecherLesen(QTreeWidgetItem *tafel)
{
    if (!tafel || tafel->parent() || !m_con)
        return;
    // The expanded state is noted before the rows are exchanged and put back at the end, because
    // the OK button decides by it whether the ticks count.
    const bool offen = tafel->isExpanded();
    qDeleteAll(tafel->takeChildren());
    for (const TStdTafelFach &f : StundentafelFaecher(*m_con, tafel->data(0, kTafelRolle).toInt())) {
        // The subject goes into the always visible columns: hours and name with its tick.
        auto *item = new QTreeWidgetItem(tafel);
        item->setText(2, QString::number(f.WochenStd));
        item->setText(3, f.KursartAllg.isEmpty()
                             ? f.FachKrz
                             : f.FachKrz + QStringLiteral("  (") + f.KursartAllg + QStringLiteral(")"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(3, Qt::Checked);
        item->setData(0, kFachRolle, DatenListeEintrag(f));
    }
    tafel->setExpanded(offen);
}

void TFrm_StundentafelWaehlen::btnStdTafelOKClick()
{
    // Answering no leaves the dialog open with its previous results untouched.
    if (chbxFaecherLoeschen->isChecked() && !chbxFaecherLoeschen->isHidden() &&
        ui::MessageDialog(QStringLiteral("Wollen Sie wirklich die ausgewählten Fächer löschen?"),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // A hidden box counts as off: the update box starts ticked, so without this test a dialog
    // without options would still ask for overwriting. isHidden reports only an explicit hide, so
    // it also works before the dialog itself is shown.
    UeberSchreiben = chbxStdTafelAktualisieren->isChecked() && !chbxStdTafelAktualisieren->isHidden();
    Loeschen = chbxFaecherLoeschen->isChecked() && !chbxFaecherLoeschen->isHidden();
    DatenListe.clear();
    QTreeWidgetItem *tafel = grdST->currentItem();
    // A current subject row stands for its template, so the choice is always one whole template.
    if (tafel && tafel->parent())
        tafel = tafel->parent();
    if (tafel) {
        if (tafel->childCount() == 0)
            faecherLesen(tafel);
        const bool offen = tafel->isExpanded();
        for (int i = 0; i < tafel->childCount(); ++i) {
            QTreeWidgetItem *f = tafel->child(i);
            // Ticks count only while they can be seen. With 12 subjects and 2 unticked, an open
            // template yields 10 entries, a collapsed one all 12.
            if (!offen || f->checkState(3) == Qt::Checked)
                DatenListe << f->data(0, kFachRolle).toString();
        }
    }
    // Without a single entry the dialog ends as cancelled, even though OK was clicked.
    done(DatenListe.isEmpty() ? ui::mrCancel : ui::mrOk);
}

namespace {

std::unique_ptr<TFrm_StundentafelWaehlen> stdTafelDialog(TGruppenAktion &engine, bool nurAuswahl)
{
    auto dlg = std::make_unique<TFrm_StundentafelWaehlen>(engine.Verbindung(), engine.Rahmen().sf,
                                                          engine.Fachklassen_IDs(), engine.Gliederungen(),
                                                          engine.Jahrgang_IDs(), engine.AuswahlTitel);
    dlg->setNurAuswahl(nurAuswahl);
    // The templates are read before the dialog is handed back, so the question about showing all
    // of them can come up before the window does.
    dlg->FormShow();
    return dlg;
}

std::unique_ptr<QWidget> stdTafelErzeugen(TGruppenAktion &engine)
{
    // Comparing with a template needs no options.
    return stdTafelDialog(engine, true);
}

std::unique_ptr<QWidget> stdTafelZuweisenErzeugen(TGruppenAktion &engine)
{
    // At vocational schools the title names the one class and branch of the selection; elsewhere
    // the caller's title (the card's grade level) stays.
    const TSchulForm sf = engine.Rahmen().sf;
    if (sf == sfBK || sf == sfSB) {
        // the title names the one vocational class by its description, not by its ID
        QStringList fachklassen = engine.Fachklassen_IDs();
        // With none or several classes, or a blank description, the list goes on unchanged, IDs
        // included.
        if (fachklassen.size() == 1 && engine.Verbindung()) {
            const QVariant bez = engine.Verbindung()->scalar(
                QStringLiteral("select Bezeichnung from EigeneSchule_Fachklassen where ID=?"),
                {fachklassen.first().toLongLong()});
            if (!bez.toString().trimmed().isEmpty())
                fachklassen = QStringList{bez.toString().trimmed()};
        }
        // This must happen before the dialog is built, since its constructor copies the title.
        engine.AuswahlTitel = StundentafelnAuswahlTitel(true, fachklassen, engine.Gliederungen());
    }
    return stdTafelDialog(engine, false);
}

// The chosen subjects go to the engine; then the term, then the kind's operation.
void stdTafelAnwenden(QWidget &dialog, TGruppenAktion &engine, TGruppenAktionsArt art)
{
    auto *d = qobject_cast<TFrm_StundentafelWaehlen *>(&dialog);
    if (!d || d->DatenListe.isEmpty())
        return;
    // The choice is stored in the engine before the term is known and stays there if no term is
    // picked.
    engine.DatenListe = d->DatenListe;
    engine.UeberSchreiben = d->UeberSchreiben;
    engine.Loeschen = d->Loeschen;
    int sja = 0;
    // A callback set on the engine replaces the term dialog. Either way 0 means no term was
    // chosen, and the operation does not start.
    if (engine.abschnittWaehlen) {
        sja = engine.abschnittWaehlen();
    } else {
        TFrm_AbschnittWaehlen wahl(QApplication::activeWindow());
        if (ui::execModal(&wahl) == QDialog::Accepted)
            sja = wahl.SJA_ID();
    }
    if (sja <= 0)
        return;
    engine.Schuljahresabschnitts_ID = sja;
    engine.OperationAusfuehren(art,
                               {{QStringLiteral("DatenListe"), d->DatenListe},
                                {QStringLiteral("UeberSchreiben"), d->UeberSchreiben},
                                {QStringLiteral("Loeschen"), d->Loeschen}},
                               sja);
}

void stdTafelPruefen(QWidget &dialog, TGruppenAktion &engine)
{
    stdTafelAnwenden(dialog, engine, TGruppenAktionsArt::gaStdTafelPruefen);
}

void stdTafelnZuweisen(QWidget &dialog, TGruppenAktion &engine)
{
    stdTafelAnwenden(dialog, engine, TGruppenAktionsArt::gaStundentafelnZuweisen);
}

} // namespace

// Both kinds share the dialog class and the apply step; they differ in whether the options are
// shown, in the title preparation and in the action passed on.
TESSIL_GRUPPEN_DIALOG(gaStdTafelPruefen, TFrm_StundentafelWaehlen, stdTafelErzeugen, stdTafelPruefen);
TESSIL_GRUPPEN_DIALOG(gaStundentafelnZuweisen, TFrm_StundentafelWaehlen, stdTafelZuweisenErzeugen,
                      stdTafelnZuweisen);

} // namespace groups
