/*
 * Lets the user give a group of students their lessons in a grid of students against subjects.
 * KlassenUnterrichtEingeben first runs a small options dialog, which settles whether a template or
 * all subjects are used, and then the table dialog. There the chosen subject is the active column:
 * selecting it prefills the settings, and clicks on its cells or its header write those settings
 * into m_daten, which holds the working state. The grid is only a picture of m_daten and is
 * redrawn after changes. Speichern, run from its button or on closing, has m_daten store the
 * result.
 */
#include "groups/grids/frmklassenunterricht.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSharedPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariantMap>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

// ---------------------------------------------------------------- options

TFrM_OptionenKlassenUnterrichtEingeben::TFrM_OptionenKlassenUnterrichtEingeben(db::Connection *con,
                                                                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrM_OptionenKlassenUnterrichtEingeben"));
    setWindowTitle(QStringLiteral("Optionen für Unterrichtsfächer"));
    auto *lay = new QVBoxLayout(this);
    rbtnStdTafel = new QRadioButton(QStringLiteral("Stundentafel verwenden"), this);
    rbtnStdTafel->setChecked(true);
    lucbxStdTafel = new QComboBox(this);
    lucbxStdTafel->setMinimumWidth(400);
    rbtnAlleFaecher = new QRadioButton(QStringLiteral("Alle Fächer verwenden"), this);
    chbxIgnKurse = new QCheckBox(QStringLiteral("Vorhandenen Kursunterricht ignorieren"), this);
    lay->addWidget(rbtnStdTafel);
    lay->addWidget(lucbxStdTafel);
    lay->addWidget(rbtnAlleFaecher);
    lay->addWidget(chbxIgnKurse);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(Button2);
    lay->addLayout(knoepfe);
    // QComboBox selects the first item added to an empty box, so this empty entry is current at
    // the start. The dialog therefore opens with the template option checked but no template
    // chosen.
    lucbxStdTafel->addItem(QString(), QVariant());
    int faecher = 0;
    if (con) {
        db::ResultSet rs;
        if (con->select(QStringLiteral(
                            "select ID, Bezeichnung from Stundentafel where Sichtbar=? order by Sortierung, "
                            "Bezeichnung"),
                        rs, {QStringLiteral("+")}))
            for (const QVariantList &r : std::as_const(rs.rows))
                lucbxStdTafel->addItem(r.at(1).toString(), r.at(0));
        faecher = con->scalar(QStringLiteral("select count(*) from EigeneSchule_Faecher where Sichtbar=?"),
                              {QStringLiteral("+")})
                      .toInt();
    }
    // The count of visible subjects limits this choice: 99 leave it open, 100 close it. Without a
    // connection the count stays 0 and the option remains enabled.
    rbtnAlleFaecher->setEnabled(faecher < 100);
    connect(rbtnStdTafel, &QRadioButton::toggled, this, &TFrM_OptionenKlassenUnterrichtEingeben::pruefen);
    connect(rbtnAlleFaecher, &QRadioButton::toggled, this, &TFrM_OptionenKlassenUnterrichtEingeben::pruefen);
    connect(lucbxStdTafel, &QComboBox::currentIndexChanged, this,
            &TFrM_OptionenKlassenUnterrichtEingeben::pruefen);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // None of the signals connected above has fired yet, so the state of OK is worked out once by
    // hand. Without this call the button would start enabled although no template is chosen.
    pruefen();
}

void TFrM_OptionenKlassenUnterrichtEingeben::pruefen()
{
    // Both valid answers must pass, 0 for all subjects as well as a positive template key. A test
    // for greater than 0 would lock out the all-subjects choice.
    btnOK->setEnabled(STDTafel_ID() >= 0);
}

int TFrM_OptionenKlassenUnterrichtEingeben::STDTafel_ID() const
{
    if (rbtnAlleFaecher->isChecked())
        return 0;
    // 0 already means all subjects, so a key that is not positive, such as that of the empty
    // entry, is turned into -1. Key 7 gives 7, the empty entry gives -1 and keeps OK disabled.
    const int id = listen::SchluesselInt(lucbxStdTafel);
    return id > 0 ? id : -1;
}

bool TFrM_OptionenKlassenUnterrichtEingeben::KurseIgnorieren() const
{
    return chbxIgnKurse->isChecked();
}

// ---------------------------------------------------------------- table

TFrm_KlassenUnterrichtEingeben::TFrm_KlassenUnterrichtEingeben(TGruppenKontext kontext, int stundentafelId,
                                                               bool kurseIgnorieren, QWidget *parent)
    : QDialog(parent), m_daten(std::move(kontext))
{
    // Both options have to be in m_daten before AnzeigeAktualisieren runs at the end of this
    // constructor, because that call does the first load. FachGewaehlt reads Stundentafel_ID again
    // later to decide whether to prefill the settings.
    m_daten.Stundentafel_ID = stundentafelId;
    m_daten.KurseIgnorieren = kurseIgnorieren;
    setObjectName(QStringLiteral("TFrm_KlassenUnterrichtEingeben"));
    setWindowTitle(QStringLiteral("Fächer tabellarisch zuweisen"));
    resize(1100, 700);
    // The parameter kontext has been moved into m_daten and must not be read any more; from here
    // on the context is taken from there.
    const TGruppenKontext &k = m_daten.Kontext();
    auto *lay = new QVBoxLayout(this);
    auto *einst = new QGroupBox(QStringLiteral("Einstellungen"), this);
    auto *el = new QHBoxLayout(einst);
    auto *links = new QFormLayout;
    lucbxFach = new QComboBox(einst);
    lucbxLehrer = new QComboBox(einst);
    lucbxKursart = new QComboBox(einst);
    edWStd = new QSpinBox(einst);
    edWStd->setRange(0, 99); // whole hours only: nothing else can reach the statement
    for (QComboBox *b : {lucbxFach, lucbxLehrer, lucbxKursart})
        b->setMinimumWidth(160);
    links->addRow(QStringLiteral("Fach"), lucbxFach);
    links->addRow(QStringLiteral("Lehrkraft"), lucbxLehrer);
    links->addRow(QStringLiteral("Kursart"), lucbxKursart);
    links->addRow(QStringLiteral("Wochen-Zeiteinh."), edWStd);
    el->addLayout(links);
    auto *rechts = new QFormLayout;
    cbxEpochenU = new QComboBox(einst);
    cbxEpochenU->addItems({QStringLiteral("Nein"), QStringLiteral("Ja")});
    lblEpochenU = new QLabel(QStringLiteral("Epochen-Unterr."), einst);
    rechts->addRow(lblEpochenU, cbxEpochenU);
    auto *kursZeile = new QHBoxLayout;
    lucbxKurs = new QComboBox(einst);
    lucbxKurs->setMinimumWidth(250);
    btnKursNeu = new QPushButton(QStringLiteral("+"), einst);
    btnKursNeu->setMaximumWidth(28);
    kursZeile->addWidget(lucbxKurs);
    kursZeile->addSpacing(5);
    kursZeile->addWidget(btnKursNeu);
    lblKurs = new QLabel(k.rahmen.sf == sfG ? QStringLiteral("Lerngruppe") : QStringLiteral("Kurs"), einst);
    rechts->addRow(lblKurs, kursZeile);
    cbxModus = new QComboBox(einst);
    cbxModus->addItems({QStringLiteral("Zuweisen"), QStringLiteral("Löschen")});
    rechts->addRow(QStringLiteral("Bearbeitungsmodus"), cbxModus);
    el->addLayout(rechts);
    el->addStretch();
    lay->addWidget(einst);
    grdKU = new QTableWidget(this);
    grdKU->setObjectName(QStringLiteral("grdKU"));
    grdKU->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdKU->verticalHeader()->hide();
    lay->addWidget(grdKU, 1);
    auto *speicher = new QGroupBox(QStringLiteral("Speicheroptionen"), this);
    auto *sl = new QHBoxLayout(speicher);
    sl->addStretch();
    btnOK = new QPushButton(QStringLiteral("In Leistungsdaten übernehmen"), speicher);
    btnCancel = new QPushButton(QStringLiteral("Schließen"), speicher);
    sl->addWidget(btnOK);
    sl->addWidget(btnCancel);
    lay->addWidget(speicher);

    // Block teaching only where a year has two grade levels, in its first section(s).
    const TSchulRahmen &r = k.rahmen;
    // With two grade levels in a year, section 1 qualifies whatever the number of sections, and
    // section 2 only where there are four. So section 2 of 4 shows the box, while section 2 of 2
    // hides it.
    const bool epochen =
        r.anzJgsJahr == 2 && (r.aktAbschnitt == 1 || (r.anzahlAbschnitte == 4 && r.aktAbschnitt <= 2));
    lblEpochenU->setVisible(epochen);
    cbxEpochenU->setVisible(epochen);
    // "+" only once the new-course dialog has registered.
    btnKursNeu->setVisible(GruppenHooks().dialogRegistriert &&
                           GruppenHooks().dialogRegistriert(QStringLiteral("TFrm_NeuerKurs")));
    connect(btnKursNeu, &QPushButton::clicked, this, &TFrm_KlassenUnterrichtEingeben::KursNeu);

    if (k.con) {
        listen::Lehrer(lucbxLehrer, *k.con, true);
        lucbxKursart->addItem(QString(), QVariant());
        db::ResultSet rs;
        // Several rows may share one KursartAllg, and findData keeps only the first in sort order.
        // Its InternBez becomes the label, or Kursart if that is empty. Rows without KursartAllg
        // are left out, since this value is the key by which FachGewaehlt and KursGewaehlt select
        // and which Einstellung returns.
        if (k.con->select(
                QStringLiteral("select InternBez, KursartAllg, Kursart from EigeneSchule_Kursart order by "
                               "Sortierung, Kursart"),
                rs))
            for (const QVariantList &row : std::as_const(rs.rows))
                if (!row.at(1).toString().isEmpty() && lucbxKursart->findData(row.at(1)) < 0)
                    lucbxKursart->addItem(row.at(0).toString().isEmpty() ? row.at(2).toString()
                                                                         : row.at(0).toString(),
                                          row.at(1));
    }
    connect(lucbxFach, &QComboBox::currentIndexChanged, this, &TFrm_KlassenUnterrichtEingeben::FachGewaehlt);
    connect(lucbxKurs, &QComboBox::currentIndexChanged, this, &TFrm_KlassenUnterrichtEingeben::KursGewaehlt);
    connect(grdKU, &QTableWidget::cellClicked, this, &TFrm_KlassenUnterrichtEingeben::ZelleKlick);
    connect(grdKU->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrm_KlassenUnterrichtEingeben::TitelKlick);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_KlassenUnterrichtEingeben::Speichern);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    gitter::Gitterlinien(this);
    AnzeigeAktualisieren();
}

void TFrm_KlassenUnterrichtEingeben::AnzeigeAktualisieren()
{
    // The data comes first, because the subject list and the row and column counts below are all
    // taken from the result of this call.
    m_daten.AnzeigeAktualisieren();
    const QList<TKUFach> &faecher = m_daten.Faecher();
    // Clearing and refilling changes the current index, which would run FachGewaehlt while the
    // grid still has its old size. With the signals blocked the list simply ends on its empty
    // entry, so no subject column is active after a rebuild.
    lucbxFach->blockSignals(true);
    lucbxFach->clear();
    lucbxFach->addItem(QString(), QVariant());
    for (const TKUFach &f : faecher)
        lucbxFach->addItem(f.FachKrz, f.Fach_ID);
    lucbxFach->blockSignals(false);
    // The size must be set before titelSetzen, because QTableWidget ignores labels for columns
    // that do not exist. Two columns for name and class precede the subjects, so 12 subjects give
    // 14 columns.
    grdKU->setColumnCount(2 + int(faecher.size()));
    grdKU->setRowCount(int(m_daten.Zeilen().size()));
    grdKU->setColumnWidth(0, 150);
    grdKU->setColumnWidth(1, 50);
    for (int c = 0; c < faecher.size(); ++c)
        grdKU->setColumnWidth(2 + c, 100);
    titelSetzen();
    for (int z = 0; z < m_daten.Zeilen().size(); ++z)
        zeileAnzeigen(z);
}

void TFrm_KlassenUnterrichtEingeben::titelSetzen()
{
    QStringList titel{QStringLiteral("Name"), QStringLiteral("Klasse")};
    for (const TKUFach &f : m_daten.Faecher())
        titel << f.FachKrz;
    // This call creates the header items. It has to come before the loop, since
    // horizontalHeaderItem returns null for a column whose header was never set.
    grdKU->setHorizontalHeaderLabels(titel);
    const int akt = AktFach();
    for (int c = 0; c < m_daten.Faecher().size(); ++c) {
        QTableWidgetItem *h = grdKU->horizontalHeaderItem(2 + c);
        QFont f = h->font();
        f.setBold(m_daten.Faecher().at(c).Fach_ID == akt);
        h->setFont(f);
    }
}

// Redraws one row from m_daten. The table takes ownership of each new item and deletes the one it
// replaces, so this can be called as often as needed. The active column is marked here too, which
// is why a change of subject has to redraw all rows.
void TFrm_KlassenUnterrichtEingeben::zeileAnzeigen(int zeile)
{
    const TKUZeile &z = m_daten.Zeilen().at(zeile);
    grdKU->setItem(zeile, 0, new QTableWidgetItem(z.SchuelerName));
    grdKU->setItem(zeile, 1, new QTableWidgetItem(z.Klasse));
    const int akt = AktFach();
    for (int c = 0; c < m_daten.Faecher().size(); ++c) {
        const int fach = m_daten.Faecher().at(c).Fach_ID;
        // If the student has no entry for the subject, value() yields a default cell and adds
        // nothing to zellen.
        auto *item = new QTableWidgetItem(z.zellen.value(fach).anzeige);
        item->setTextAlignment(Qt::AlignCenter);
        if (fach == akt)
            item->setBackground(QColor(Qt::yellow));
        grdKU->setItem(zeile, 2 + c, item);
    }
}

int TFrm_KlassenUnterrichtEingeben::AktFach() const
{
    return listen::SchluesselInt(lucbxFach);
}

void TFrm_KlassenUnterrichtEingeben::FachGewaehlt()
{
    const int fach = AktFach();
    // Defaults are taken over only when a template is in use; with all subjects (Stundentafel_ID
    // 0) the user's settings stay. An empty course type or 0 hours leaves the box as it is,
    // whereas the block teaching choice is set either way.
    for (const TKUFach &f : m_daten.Faecher())
        if (f.Fach_ID == fach && m_daten.Stundentafel_ID > 0) {
            if (!f.KursartAllg.isEmpty())
                listen::Waehle(lucbxKursart, f.KursartAllg);
            if (f.WochenStd > 0)
                edWStd->setValue(f.WochenStd);
            cbxEpochenU->setCurrentIndex(f.Epochen == QLatin1String("+") ? 1 : 0);
        }
    // Courses of the subject in the term.
    lucbxKurs->blockSignals(true);
    // The signals are blocked so that the refill does not start KursGewaehlt for entries that
    // merely pass through. Afterwards the empty entry is current, so a course of the previous
    // subject is never carried over to the new one.
    lucbxKurs->clear();
    lucbxKurs->addItem(QString(), QVariant());
    const TGruppenKontext &k = m_daten.Kontext();
    if (k.con && fach > 0) {
        db::ResultSet rs;
        if (k.con->select(
                QStringLiteral("select ID, KurzBez from Kurse where Schuljahresabschnitts_ID=? and Fach_ID=? "
                               "order by KurzBez"),
                rs, {k.rahmen.aktAbschnittID, fach}))
            for (const QVariantList &r : std::as_const(rs.rows))
                lucbxKurs->addItem(r.at(1).toString(), r.at(0));
    }
    lucbxKurs->blockSignals(false);
    // The bold title and the yellow background depend on AktFach, so both the column left and the
    // column entered must be redrawn.
    titelSetzen();
    for (int z = 0; z < m_daten.Zeilen().size(); ++z)
        zeileAnzeigen(z);
}

void TFrm_KlassenUnterrichtEingeben::KursNeu()
{
    const int fach = AktFach();
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie erst ein Fach aus"), ui::mtError, ui::mbOK);
        return;
    }
    const TGruppenKontext &k = m_daten.Kontext();
    if (!k.con || !GruppenHooks().dialogAufrufen)
        return;
    const QVariant lehrer = lucbxLehrer->currentData();
    // The dialog hands the new course's key back through the shared map.
    auto ergebnis = QSharedPointer<QVariantMap>::create();
    // The map stores a copy of the shared pointer, not of the QVariantMap behind it. Caller and
    // dialog therefore work on one and the same map, and it lives until both have let go of it.
    const QVariantMap args{
        {QStringLiteral("Schuljahresabschnitts_ID"), k.rahmen.aktAbschnittID},
        {QStringLiteral("Jahrgang_IDs"), k.eigenschaften.Jahrgang_IDs.join(QLatin1Char(','))},
        {QStringLiteral("Fach_ID"), fach},
        {QStringLiteral("Lehrer"), lehrer.isValid() ? lehrer.toString() : QString()},
        {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
    if (!GruppenHooks().dialogAufrufen(QStringLiteral("TFrm_NeuerKurs"), args))
        return;
    const QVariant neu = ergebnis->value(QStringLiteral("Kurs_ID"));
    // The course list must be reloaded first, since the new course is not in it yet and could not
    // be selected.
    FachGewaehlt();
    listen::Waehle(lucbxKurs, neu);
    // Called directly so that the values of the new course are taken over even if the selection
    // above did not change the current index.
    KursGewaehlt();
}

// Copies teacher, weekly hours and course type of the chosen course into the settings, so that the
// next click writes values that match it. A null teacher, 0 hours or an empty type does not
// overwrite what the user has set, and the empty course entry changes nothing.
void TFrm_KlassenUnterrichtEingeben::KursGewaehlt()
{
    const TGruppenKontext &k = m_daten.Kontext();
    const int kurs = listen::SchluesselInt(lucbxKurs);
    if (!k.con || kurs <= 0)
        return;
    db::ResultSet rs;
    if (!k.con->select(QStringLiteral("select Lehrer_ID, WochenStd, KursartAllg from Kurse where ID=?"), rs,
                       {kurs}) ||
        rs.rows.isEmpty())
        return;
    const QVariantList &r = rs.rows.first();
    if (!r.at(0).isNull())
        listen::Waehle(lucbxLehrer, r.at(0));
    if (r.at(1).toInt() > 0)
        edWStd->setValue(r.at(1).toInt());
    if (!r.at(2).toString().isEmpty())
        listen::Waehle(lucbxKursart, r.at(2));
}

TKUEinstellung TFrm_KlassenUnterrichtEingeben::Einstellung() const
{
    TKUEinstellung e;
    e.Kursart = listen::SchluesselText(lucbxKursart);
    e.Kurs_ID = listen::SchluesselInt(lucbxKurs);
    e.Lehrer_ID = listen::SchluesselInt(lucbxLehrer);
    e.WStd = edWStd->value();
    // isHidden reports only whether the box itself was hidden, not whether the dialog is on
    // screen. The test thus holds before the window is shown as well, and a hidden box counts as
    // no block teaching.
    e.Epochen = !cbxEpochenU->isHidden() && cbxEpochenU->currentIndex() == 1;
    e.Loeschen = cbxModus->currentIndex() == 1;
    return e;
}

void TFrm_KlassenUnterrichtEingeben::ZelleKlick(int zeile, int spalte)
{
    // The first two grid columns are name and class, so grid column 5 is subject 3. A click on
    // either of them gives a negative index and is dropped.
    const int c = spalte - 2;
    if (c < 0 || c >= m_daten.Faecher().size() || m_daten.Faecher().at(c).Fach_ID != AktFach())
        return; // only the current subject's column
    if (m_daten.ZelleSetzen(zeile, AktFach(), Einstellung()))
        zeileAnzeigen(zeile);
}

void TFrm_KlassenUnterrichtEingeben::TitelKlick(int spalte)
{
    const int c = spalte - 2;
    if (c < 0 || c >= m_daten.Faecher().size() || m_daten.Faecher().at(c).Fach_ID != AktFach())
        return;
    const QString krz = m_daten.Faecher().at(c).FachKrz;
    // One snapshot of the settings decides both the wording of the question and what SpalteSetzen
    // does, so the user confirms exactly what is then carried out.
    const TKUEinstellung e = Einstellung();
    const QString frage =
        e.Loeschen
            ? QStringLiteral("Fach \"%1\" bei allen Schülern löschen?").arg(krz)
            : QStringLiteral("Ausgewählte Einstellungen für das Fach \"%1\" bei allen Schülern eintragen?")
                  .arg(krz);
    if (ui::MessageDialog(frage, ui::mtConfirmation, ui::mbYesNo) == ui::mrNo)
        return;
    m_daten.SpalteSetzen(AktFach(), e);
    for (int z = 0; z < m_daten.Zeilen().size(); ++z)
        zeileAnzeigen(z);
}

// Has m_daten store the changes and reports the outcome; on failure the text it puts into fehler
// is shown and the dialog stays open for another try.
bool TFrm_KlassenUnterrichtEingeben::Speichern()
{
    QString fehler;
    if (!m_daten.Speichern(fehler)) {
        ui::MessageDialog(QStringLiteral("Die Änderungen wurden nicht gespeichert.\n") + fehler, ui::mtError,
                          ui::mbOK);
        return false;
    }
    ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    return true;
}

void TFrm_KlassenUnterrichtEingeben::done(int r)
{
    // The question appears only if something was modified. OK, Schließen and Escape differ here:
    // only the last two come through done, as the save button leaves the dialog open.
    if (m_daten.Modified() && ui::MessageDialog(QStringLiteral("Sollen die Änderungen gespeichert werden?"),
                                                ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        Speichern();
    QDialog::done(r); // closing is never refused
}

bool KlassenUnterrichtEingeben(TGruppenAktion &engine)
{
    // The engine's list is filled before the context is taken from it, so this order must be kept.
    engine.ListeFuellen();
    TGruppenKontext k = TGruppenKontext::AusEngine(engine);
    TFrM_OptionenKlassenUnterrichtEingeben optionen(k.con, QApplication::activeWindow());
    // The key is tested again after acceptance, so that -1 cannot reach the table dialog as a
    // template key.
    if (ui::execModal(&optionen) != QDialog::Accepted || optionen.STDTafel_ID() < 0)
        return false;
    TFrm_KlassenUnterrichtEingeben dlg(std::move(k), optionen.STDTafel_ID(), optionen.KurseIgnorieren(),
                                       QApplication::activeWindow());
    // The size set in the constructor is only what the window returns to when it is no longer
    // maximised.
    dlg.setWindowState(Qt::WindowMaximized);
    ui::execModal(&dlg);
    return true;
}

} // namespace groups
