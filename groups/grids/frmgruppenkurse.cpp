/*
 * Assigns one course to the ticked students of the selection. The window holds the widgets, while
 * m_daten keeps the course, its individual kind and the student rows, and does the loading and
 * saving. Choosing a term fills the course list, choosing a course goes through KursGewaehlt into
 * m_daten, and btnGetItClick loads the students into the grid. Ticks live in the grid until
 * auswahlUebernehmen copies them into the rows, so it has to run before a button changes or saves
 * the rows; anzeigen then redraws the grid from them.
 */
#include "groups/grids/frmgruppenkurse.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "groups/grids/auswahllisten.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/msgdialog.h"

namespace groups {

TFrm_GruppenKurse::TFrm_GruppenKurse(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_daten(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_GruppenKurse"));
    setWindowTitle(QStringLiteral("Gruppenweise Kurse zuweisen"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);
    auto *kopf = new QLabel(QStringLiteral("Einzelnen Kurs zuweisen"), layMain);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    haupt->addWidget(kopf);
    auto *oben = new QHBoxLayout;
    oben->addWidget(new QLabel(QStringLiteral("Schuljahr"), layMain));
    ledSchuljahr = new QComboBox(layMain);
    oben->addWidget(ledSchuljahr);
    btnGetIt = new QPushButton(QStringLiteral("Schülerdaten holen"), layMain);
    oben->addWidget(btnGetIt);
    oben->addStretch();
    haupt->addLayout(oben);

    gbKurs = new QGroupBox(QStringLiteral("Kurs auswählen"), layMain);
    auto *kf = new QFormLayout(gbKurs);
    lcbKurs = new QComboBox(gbKurs);
    lcbKurs->setMinimumWidth(450);
    // The filter sees a press before the combo box does, so eventFilter can refill the entries
    // before the popup opens.
    lcbKurs->installEventFilter(this);
    edFach = new QLineEdit(gbKurs);
    edKursart = new QLineEdit(gbKurs);
    edLehrer = new QLineEdit(gbKurs);
    edWstd = new QLineEdit(gbKurs);
    for (QLineEdit *e : {edFach, edKursart, edLehrer, edWstd})
        e->setReadOnly(true);
    ledKursartInd = new QComboBox(gbKurs);
    kf->addRow(QStringLiteral("Kurs"), lcbKurs);
    kf->addRow(QStringLiteral("Fach"), edFach);
    kf->addRow(QStringLiteral("allgemeine Kursart"), edKursart);
    kf->addRow(QStringLiteral("Lehrkraft"), edLehrer);
    kf->addRow(QStringLiteral("Wochen-Std."), edWstd);
    kf->addRow(QStringLiteral("individuelle Kursart"), ledKursartInd);
    chbxFach =
        new QCheckBox(QStringLiteral("Nur Schüler zeigen, die ausgewähltes Fach gewählt haben"), gbKurs);
    chbxKurs = new QCheckBox(QStringLiteral("Anzeige nur, wenn noch kein Kurs zugewiesen wurde"), gbKurs);
    kf->addRow(chbxFach);
    kf->addRow(chbxKurs);
    haupt->addWidget(gbKurs);

    gbSchueler = new QGroupBox(QStringLiteral("Schüler"), layMain);
    auto *sl = new QVBoxLayout(gbSchueler);
    grdKurse = new QTableWidget(0, 4, gbSchueler);
    grdKurse->setObjectName(QStringLiteral("grdKurse"));
    grdKurse->setHorizontalHeaderLabels({QStringLiteral("Jahrgang"), QStringLiteral("Klasse"),
                                         QStringLiteral("Name"), QStringLiteral("akt. Kurs\naktiviert")});
    grdKurse->verticalHeader()->hide();
    grdKurse->setColumnWidth(2, 220);
    sl->addWidget(grdKurse);
    auto *knoepfe = new QHBoxLayout;
    btnZuweisen = new QPushButton(QStringLiteral("Bei allen Schülern aktivieren"), gbSchueler);
    btnZuweisungAufheben = new QPushButton(QStringLiteral("Bei allen Schülern deaktivieren"), gbSchueler);
    btnKomplement = new QPushButton(QStringLiteral("Komplement zu aktivierten Schülern bilden"), gbSchueler);
    knoepfe->addWidget(btnZuweisen);
    knoepfe->addWidget(btnZuweisungAufheben);
    knoepfe->addWidget(btnKomplement);
    sl->addLayout(knoepfe);
    btnOK = new QPushButton(QStringLiteral("In Leistungsdaten übernehmen"), gbSchueler);
    sl->addWidget(btnOK);
    haupt->addWidget(gbSchueler, 1);
    gbSchueler->hide();
    gbKurs->hide();

    TGruppenKontext &k = m_daten.Kontext();
    if (k.con) {
        listen::Abschnitte(ledSchuljahr, *k.con, k.rahmen.aktAbschnittID);
        listen::Kursarten(ledKursartInd, *k.con, true);
    }
    connect(btnGetIt, &QPushButton::clicked, this, &TFrm_GruppenKurse::btnGetItClick);
    // Connected after the term list is filled, so that filling does not trigger it; the call at
    // the end of the constructor fills the course list the first time. The students are hidden
    // because they were loaded for the previous term.
    connect(ledSchuljahr, &QComboBox::currentIndexChanged, this, [this] {
        gbSchueler->hide();
        KurslisteFuellen();
    });
    connect(lcbKurs, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fuellen)
            KursGewaehlt();
    });
    connect(ledKursartInd, &QComboBox::currentIndexChanged, this,
            [this] { m_daten.KursartInd = listen::SchluesselText(ledKursartInd); });
    // The two boxes keep one rule: chbxKurs ticked means chbxFach ticked. The handlers hang on
    // clicked, which setChecked does not emit, so changing the other box does not start a second
    // load.
    connect(chbxFach, &QCheckBox::clicked, this, [this](bool an) {
        if (!an)
            chbxKurs->setChecked(false);
        if (m_daten.Kurs().ID > 0)
            btnGetItClick();
    });
    connect(chbxKurs, &QCheckBox::clicked, this, [this](bool an) {
        if (an)
            chbxFach->setChecked(true);
        if (m_daten.Kurs().ID > 0)
            btnGetItClick();
    });
    connect(btnZuweisen, &QPushButton::clicked, this, [this] {
        auswahlUebernehmen();
        m_daten.AlleAktivieren(true);
        anzeigen();
    });
    connect(btnZuweisungAufheben, &QPushButton::clicked, this, [this] {
        auswahlUebernehmen();
        m_daten.AlleAktivieren(false);
        anzeigen();
    });
    connect(btnKomplement, &QPushButton::clicked, this, [this] {
        // The complement needs the current ticks in the rows first; without this step, ticks made
        // by hand since the last transfer would be lost.
        auswahlUebernehmen();
        m_daten.Komplement();
        anzeigen();
    });
    connect(btnOK, &QPushButton::clicked, this, &TFrm_GruppenKurse::btnOKClick);
    gitter::Gitterlinien(this);
    KurslisteFuellen();
}

// Ctrl is tested before Shift, so both together give 1; a press without either goes back to 0. The
// list is refilled when the mode differs from the last one. The event is passed on in either case,
// so the combo box still reacts to it.
bool TFrm_GruppenKurse::eventFilter(QObject *o, QEvent *e)
{
    if (o == lcbKurs && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)) {
        const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
        const int modus = m.testFlag(Qt::ControlModifier) ? 1 : m.testFlag(Qt::ShiftModifier) ? 2 : 0;
        if (modus != FKurseJGUebergreifend) {
            FKurseJGUebergreifend = modus;
            KurslisteFuellen();
        }
    }
    return QDialog::eventFilter(o, e);
}

// m_fuellen keeps the index changes of clear, addItem and the reselection from reaching
// KursGewaehlt, which would rewrite the fields and might reload the students. The key of the
// chosen course is read before clear drops it, and is chosen again if the new list still has it.
void TFrm_GruppenKurse::KurslisteFuellen()
{
    m_fuellen = true;
    const int alt = listen::SchluesselInt(lcbKurs);
    lcbKurs->clear();
    lcbKurs->addItem(QString(), QVariant());
    for (const TEinzelkurs &k :
         m_daten.Kursliste(listen::SchluesselInt(ledSchuljahr), TKursListenModus(FKurseJGUebergreifend)))
        lcbKurs->addItem(
            QStringLiteral("%1  (%2, %3, %4)").arg(k.KurzBez, k.FachKrz, k.KursartAllg, k.LehrerKrz), k.ID);
    if (alt > 0)
        listen::Waehle(lcbKurs, alt);
    m_fuellen = false;
}

void TFrm_GruppenKurse::KursGewaehlt()
{
    const int id = listen::SchluesselInt(lcbKurs);
    if (!m_daten.KursWaehlen(id)) {
        edFach->clear();
        edKursart->clear();
        edLehrer->clear();
        edWstd->clear();
        return;
    }
    const TEinzelkurs &k = m_daten.Kurs();
    edFach->setText(k.FachKrz);
    edKursart->setText(k.KursartAllg);
    edLehrer->setText(k.LehrerKrz);
    edWstd->setText(k.WochenStd.isNull() ? QString() : k.WochenStd.toString());
    // Changing ledKursartInd fires the handler that writes its key into KursartInd. If the kind is
    // not in the list, going to index 0 would replace it with the key of the first entry, so the
    // value is saved here and put back afterwards.
    const QString ind = m_daten.KursartInd;
    if (!listen::Waehle(ledKursartInd, ind))
        ledKursartInd->setCurrentIndex(0);
    m_daten.KursartInd = ind;
    if (chbxFach->isChecked())
        btnGetItClick();
}

void TFrm_GruppenKurse::btnGetItClick()
{
    // The subject filter needs a course to take the subject from; with none chosen the tick on
    // chbxFach has no effect.
    m_daten.SchuelerHolen(listen::SchluesselInt(ledSchuljahr), chbxFach->isChecked() && m_daten.Kurs().ID > 0,
                          chbxKurs->isChecked());
    anzeigen();
    gbSchueler->show();
    gbKurs->show();
}

void TFrm_GruppenKurse::anzeigen()
{
    const QList<TEinzelkursZeile> &zeilen = m_daten.Zeilen();
    grdKurse->setRowCount(int(zeilen.size()));
    const QBrush knopf = palette().button();
    for (int i = 0; i < zeilen.size(); ++i) {
        const TEinzelkursZeile &z = zeilen.at(i);
        const QStringList texte{z.JGIntern, z.Klasse, z.Name};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texte.at(c));
            // The flags leave out editing and selecting, so the tick in the last column is what
            // the user can change.
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(knopf);
            grdKurse->setItem(i, c, item);
        }
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(z.aktiviert ? Qt::Checked : Qt::Unchecked);
        grdKurse->setItem(i, 3, check);
    }
}

// Grid row i stands for entry i of Zeilen, as anzeigen placed them, so the grid must not be sorted
// on its own. The bound on rowCount and the test for a missing item cover a grid with fewer rows
// or cells than the list.
void TFrm_GruppenKurse::auswahlUebernehmen()
{
    QList<TEinzelkursZeile> &zeilen = m_daten.Zeilen();
    for (int i = 0; i < zeilen.size() && i < grdKurse->rowCount(); ++i)
        if (QTableWidgetItem *c = grdKurse->item(i, 3))
            zeilen[i].aktiviert = c->checkState() == Qt::Checked;
}

void TFrm_GruppenKurse::btnOKClick()
{
    auswahlUebernehmen();
    // Without a chosen course there is nothing to store, and the method ends without a message.
    if (m_daten.Kurs().ID <= 0)
        return;
    if (ui::MessageDialog(QStringLiteral("Ausgewählten Kurs bei allen aktivierten Schülern speichern?"),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    m_daten.Kontext().laufen(
        listen::SchluesselInt(ledSchuljahr), [this](TGruppenAufruf &a) { return m_daten.Speichern(a); },
        windowTitle());
    // Saving can change which students pass the filters, so a filtered view is loaded again.
    if (chbxFach->isChecked())
        btnGetItClick();
}

// No start function is registered here; saving is started by btnOK inside the panel.
TESSIL_GRUPPEN_DIALOG(gaEinzelKursZuweisen, TFrm_GruppenKurse, KontextDialogErzeugen<TFrm_GruppenKurse>, {});

} // namespace groups
