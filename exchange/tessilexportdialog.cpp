/*
 * Builds the export form in its constructor, fills it in FormShow and turns the state of its
 * controls into the settings of one TTessilExport when the start button is pressed. The data-kind
 * boxes stand in Datenboxen together with the kinds they represent, and that list drives the
 * lookup in Box, the clearing in AlleAus and the choice of kinds in ExportStarten. The callbacks
 * of FUmgebung are tested before they are called, so an unset one counts as 0, an empty text or a
 * refused right. FormShow has to run before the form is used, because the term combos, the student
 * grid and the rights-dependent boxes get their state there.
 */
#include "exchange/tessilexportdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "exchange/dialogrueckmeldung.h"
#include "core/db/transactionhandler.h"
#include "core/util/registry.h"
#include "ui/folderdialogs.h"
#include "ui/msgdialog.h"
#include "ui/pfadzeile.h"

using namespace ui;

namespace {

// Numbers handed to FUmgebung.darf: the first decides whether ExportStarten goes ahead, the second
// whether the two learning-platform kinds can be ticked and written.
constexpr int kRechtExport = 42;
constexpr int kRechtZugangsdaten = 12;

} // namespace

// The connection is kept as a plain pointer and also given to the exporter, so it has to stay
// valid for as long as the form can export. The widgets are created once here; captions,
// visibility and contents that depend on the school are left to FormShow.
TFrm_TessilExport::TFrm_TessilExport(db::Connection *connection, TExportDialogUmgebung umgebung,
                                     QWidget *parent)
    : QWidget(parent), FCon(connection), FUmgebung(std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrm_TessilExport"));
    setWindowTitle(QStringLiteral("Datenexport"));
    FExport = std::make_unique<TTessilExport>(connection);

    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    // Both pointers are still null at this point and have to be set by the helper, since the
    // connect calls and the setText at the end of the constructor use them.
    haupt->addLayout(ui::PfadZeile(QStringLiteral("Ausgabeverzeichnis:"), edOutputDir, QStringLiteral("edOutputDir"),
                                   btnOutputDir));
    chbxDelExisting = new QCheckBox(QStringLiteral("Vorhandene Export-Dateien vorher löschen"));
    chbxDelExisting->setChecked(true);
    chbxUTF8 = new QCheckBox(QStringLiteral("UTF8-kodierte Datei erzeugen"));
    haupt->addWidget(chbxDelExisting);
    haupt->addWidget(chbxUTF8);

    auto *mitte = new QHBoxLayout;
    auto *grpSchueler = new QGroupBox(QStringLiteral("Zu exportierende Schüler"));
    auto *ls = new QVBoxLayout(grpSchueler);
    grdSchueler = new QTableWidget(0, 2);
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    grdSchueler->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Klasse")});
    grdSchueler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSchueler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSchueler->verticalHeader()->hide();
    ls->addWidget(grdSchueler);
    mitte->addWidget(grpSchueler, 2);

    auto *grpDaten = new QGroupBox(QStringLiteral("Zu exportierende Daten"));
    auto *gd = new QVBoxLayout(grpDaten);
    auto *spalten = new QHBoxLayout;
    auto *links = new QVBoxLayout;
    FRechts = new QGridLayout;
    // A new data-kind box has to be made through this helper: it enters the box and its kinds in
    // Datenboxen, which ExportStarten reads. A box merely placed in the layout would be visible
    // but export nothing.
    auto box = [this](const char *caption, QList<TImportExportDatenart> arten) {
        auto *b = new QCheckBox(QString::fromUtf8(caption));
        b->setChecked(true);
        Datenboxen.append({b, arten});
        return b;
    };
    // The elements of a braced list are evaluated from left to right, so Datenboxen receives the
    // boxes in the order written here. The last box stands for two kinds: ticking it exports the
    // groups together with their persons.
    for (auto *b :
         {box("Schule: Besondere Merkmale", {ieSchuleMerkmale}), box("Unterrichtsfächer", {ieFaecher}),
          box("Jahrgänge", {ieJahrgaenge}), box("Lehrkräfte", {ieLehrer}),
          box("Lehrkräfte: Daten zu Lernplattformen", {ieLehrerLernplattformen}), box("Klassen", {ieKlassen}),
          box("Kurse", {ieKurse}), box("Zusätzliche Lehrkräfte zu Kursen", {ieKursLehrer}),
          box("Betriebe", {ieBetriebe}),
          box("Personengruppen", {iePersonengruppen, iePersonengruppenPersonen})})
        links->addWidget(b);
    links->addStretch();
    const QList<QPair<const char *, TImportExportDatenart>> rechts = {
        {"Schüler: Basisdaten", ieSchuelerBasisdaten},
        {"Schüler: Zusatzdaten", ieSchuelerZusatzdaten},
        {"Schüler: Erzieher", ieSchuelerErzieher},
        {"Schüler: Telefon-Nummern", ieSchuelerTelefone},
        {"Schüler: Betriebe", ieSchuelerBetriebe},
        {"Schüler: Vermerke", ieSchuelerVermerke},
        {"Schüler: Daten zu Lernplattformen", ieSchuelerLernplattformen},
        {"Schüler: DSGVO-Einwilligungen", ieSchuelerDSGVOEinwilligung},
        {"Schüler: Grundschuldaten", ieSchuelerGSDaten},
        {"Schüler: Bisherige Schulen", ieSchuelerBisherigeSchulen},
        {"Schüler: Besondere Merkmale", ieSchuelerMerkmale},
        {"Schüler: Lernabschnittsdaten", ieSchuelerLernabschnittsdaten},
        {"Schüler: Fehlzeiten", ieSchuelerFehlzeiten},
        {"Schüler: Zeugnisbemerkungen", ieSchuelerZeugnisBem},
        {"Schüler: Arbeits- und Sozialverhalten", ieSchuelerASV},
        {"Schüler: Lernentwicklung, Leistungsstand", ieSchuelerLELS},
        {"Schüler: Außerunterrichtliches Engagement", ieSchuelerAUE},
        {"Schüler: Sprachenfolgen", ieSchuelerSprachenfolgen},
        {"Schüler: Leistungsdaten", ieSchuelerLeistungsdaten},
        {"Schüler: Fachbezogene Bemerkungen", ieSchuelerFachBem},
        {"Schüler: Teilleistungen", ieSchuelerTeilleistungen},
        {"Schüler: Abiturdaten", ieSchuelerAbitur}};
    // The position in the list becomes the grid row. The rows of two kinds are remembered because
    // FormShow may exchange their boxes; with the list as it stands, ieSchuelerGSDaten gets row 8
    // and ieSchuelerAbitur row 21.
    for (int i = 0; i < rechts.size(); ++i) {
        if (rechts.at(i).second == ieSchuelerGSDaten)
            FGsZeile = i;
        if (rechts.at(i).second == ieSchuelerAbitur)
            FAbiZeile = i;
        FRechts->addWidget(box(rechts.at(i).first, {rechts.at(i).second}), i, 0);
    }
    // The row after the last box takes the spare height, so the boxes stay together at the top as
    // they do in the left column.
    FRechts->setRowStretch(rechts.size(), 1);
    spalten->addLayout(links);
    spalten->addLayout(FRechts);
    gd->addLayout(spalten);
    btnAlleAus = new QPushButton(QStringLiteral("Alle aus"));
    gd->addWidget(btnAlleAus, 0, Qt::AlignLeft);
    mitte->addWidget(grpDaten, 3);
    haupt->addLayout(mitte, 1);

    auto *grpOpt = new QGroupBox(QStringLiteral("Export-Optionen"));
    auto *go = new QVBoxLayout(grpOpt);
    auto *radio = new QHBoxLayout;
    auto *rgrp = new QGroupBox(QStringLiteral("Exportart für Schüler-Stammdaten"));
    rgrp->setObjectName(QStringLiteral("rgrpExpOptions"));
    auto *rl = new QVBoxLayout(rgrp);
    rbNormal = new QRadioButton(QStringLiteral("\"Normaler\" Export"));
    rbSchulwechsel = new QRadioButton(QStringLiteral("\"Schulwechsel-Export\""));
    // Radio buttons under the same parent exclude each other, which is why both go into rgrp and
    // ExportStarten needs to look at rbSchulwechsel alone.
    rbNormal->setChecked(true);
    rl->addWidget(rbNormal);
    rl->addWidget(rbSchulwechsel);
    radio->addWidget(rgrp, 1);
    btnInfo = new QToolButton;
    btnInfo->setText(QStringLiteral("i"));
    radio->addWidget(btnInfo, 0, Qt::AlignTop);
    go->addLayout(radio);
    chbxNurSichtbar = new QCheckBox(QStringLiteral("Nur \"sichtbare\" Einträge exportieren"));
    chbxAktAbschnitt = new QCheckBox(QStringLiteral("Nur aktuellen Abschnitt exportieren"));
    chbxKlasseHinzu =
        new QCheckBox(QStringLiteral("Klasse als zusätzliches Identifikationsmerkmal hinzufügen"));
    go->addWidget(chbxNurSichtbar);
    go->addWidget(chbxAktAbschnitt);
    go->addWidget(chbxKlasseHinzu);
    auto *jahre = new QHBoxLayout;
    jahre->addWidget(new QLabel(QStringLiteral("Schuljahr von...bis")));
    edJahrVon = new QComboBox;
    edJahrBis = new QComboBox;
    jahre->addWidget(edJahrVon);
    jahre->addWidget(edJahrBis);
    jahre->addStretch();
    go->addLayout(jahre);
    btnStart = new QPushButton(QStringLiteral("Export starten"));
    go->addWidget(btnStart, 0, Qt::AlignLeft);
    haupt->addWidget(grpOpt);
    lblTabelle = new QLabel;
    lblTabelle->setObjectName(QStringLiteral("lblTabelle"));
    haupt->addWidget(lblTabelle);

    connect(btnOutputDir, &QToolButton::clicked, this, [this] { OrdnerWaehlen(); });
    connect(btnAlleAus, &QPushButton::clicked, this, [this] { AlleAus(); });
    connect(btnInfo, &QToolButton::clicked, this, [this] { InfoZeigen(); });
    // The clicked signal comes from user actions and not from setChecked, so code that changes
    // this box has to call ChbxClick itself to bring the two term combos in line.
    connect(chbxAktAbschnitt, &QCheckBox::clicked, this, [this] { ChbxClick(); });
    connect(chbxNurSichtbar, &QCheckBox::clicked, this, [this] { ChbxClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { ExportStarten(); });

    // Starts with the folder that the last successful export stored under the same registry value.
    edOutputDir->setText(
        util::RegReadString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("TessilImportVerz")));
}

TFrm_TessilExport::~TFrm_TessilExport() = default;

// Returns the first box whose kinds contain art, so iePersonengruppenPersonen leads to the box of
// the person groups. A kind without a box gives nullptr; FormShow uses the result unchecked and so
// relies on the constructor having made a box for the kinds it asks for.
QCheckBox *TFrm_TessilExport::Box(TImportExportDatenart art) const
{
    for (const auto &b : Datenboxen)
        if (b.second.contains(art))
            return b.first;
    return nullptr;
}

// Reads the row from the current layout and therefore follows the exchange made in FormShow. A box
// of the left column is not found in this grid and gives -1.
int TFrm_TessilExport::RechteZeile(TImportExportDatenart art) const
{
    const int i = FRechts->indexOf(Box(art));
    int zeile = -1, spalte = 0, rs = 0, cs = 0;
    if (i >= 0)
        FRechts->getItemPosition(i, &zeile, &spalte, &rs, &cs);
    return zeile;
}

// Can be called again to refresh the form: combos and grid are emptied before they are filled.
// Apart from the two learning-platform boxes, the data-kind boxes keep the ticks they have.
void TFrm_TessilExport::FormShow()
{
    edJahrVon->clear();
    edJahrBis->clear();
    if (FUmgebung.abschnitte)
        for (const auto &a : FUmgebung.abschnitte()) {
            edJahrVon->addItem(a.second, a.first);
            edJahrBis->addItem(a.second, a.first);
        }
    const int akt = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
    // When the current term is not in the list, findData gives -1 and the combo is left without a
    // selection.
    edJahrVon->setCurrentIndex(edJahrVon->findData(akt));
    edJahrBis->setCurrentIndex(edJahrBis->findData(akt));

    const bool sii = FUmgebung.hatSII && FUmgebung.hatSII();
    const bool si = FUmgebung.hatSI && FUmgebung.hatSI();
    QCheckBox *abi = Box(ieSchuelerAbitur), *gs = Box(ieSchuelerGSDaten);
    abi->setVisible(sii);
    gs->setVisible(si);
    // Both boxes leave the grid before they are placed again, so neither row is still taken when
    // the other box moves in.
    FRechts->removeWidget(gs);
    FRechts->removeWidget(abi);
    // With si set and sii not, the visible box takes the last row (21) and the hidden one row 8.
    // In the other cases both go back to their own rows, and since the remembered rows do not
    // change, repeated calls end in the same layout.
    if (si && !sii) {
        FRechts->addWidget(gs, FAbiZeile, 0);
        FRechts->addWidget(abi, FGsZeile, 0);
    } else {
        FRechts->addWidget(gs, FGsZeile, 0);
        FRechts->addWidget(abi, FAbiZeile, 0);
    }
    chbxUTF8->setChecked(FExport->UTF8);
    const QString sf = FUmgebung.schulform ? FUmgebung.schulform() : QString();
    const bool bk = sf == QLatin1String("BK") || sf == QLatin1String("SB");
    Box(ieBetriebe)->setText(bk ? QStringLiteral("Betriebe") : QStringLiteral("Weitere Adressen/Betriebe"));
    Box(ieSchuelerBetriebe)
        ->setText(bk ? QStringLiteral("Schüler: Betriebe")
                     : QStringLiteral("Schüler: Weitere Adressen/Betriebe"));
    // Initial passwords: only for a user who may see them, and never ticked beforehand.
    const bool zugang = FUmgebung.darf && FUmgebung.darf(kRechtZugangsdaten);
    for (TImportExportDatenart a : {ieLehrerLernplattformen, ieSchuelerLernplattformen}) {
        Box(a)->setChecked(false);
        Box(a)->setEnabled(zugang);
    }
    grdSchueler->setRowCount(0);
    if (FUmgebung.schuelerZeilen) {
        const auto zeilen = FUmgebung.schuelerZeilen();
        grdSchueler->setRowCount(int(zeilen.size()));
        for (int i = 0; i < zeilen.size(); ++i) {
            grdSchueler->setItem(i, 0, new QTableWidgetItem(zeilen.at(i).first));
            grdSchueler->setItem(i, 1, new QTableWidgetItem(zeilen.at(i).second));
        }
    }
    // Must come after the combos are refilled: if the box for the current term is still ticked
    // from before, the combos have to show that term and be locked again.
    ChbxClick();
}

// While the current term alone is wanted, both combos show it and are locked. Unticking the box
// unlocks them but leaves the current term selected; an earlier range does not come back.
void TFrm_TessilExport::ChbxClick()
{
    if (chbxAktAbschnitt->isChecked()) {
        const int akt = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
        edJahrVon->setCurrentIndex(edJahrVon->findData(akt));
        edJahrBis->setCurrentIndex(edJahrBis->findData(akt));
    }
    edJahrVon->setEnabled(!chbxAktAbschnitt->isChecked());
    edJahrBis->setEnabled(!chbxAktAbschnitt->isChecked());
}

// Goes through the list and not the visible layout, so boxes that are hidden or disabled at the
// moment are cleared too.
void TFrm_TessilExport::AlleAus()
{
    for (const auto &b : Datenboxen)
        b.first->setChecked(false);
}

void TFrm_TessilExport::InfoZeigen()
{
    MessageDlg(
        QStringLiteral("\"Normaler\" Export\n\rHierbei werden die aktuellen Einträge der zuletzt besuchte "
                       "Schule/Einrichtung unverändert übernommen\n\r\n\r\"Schulwechsel\"-Export\n\rHierbei "
                       "wird in der Exportdatei die aktuelle Schule als zuletzt besuchte Schule/Einrichtung "
                       "eingetragen\n\r"),
        mtInformation, mbOK);
}

void TFrm_TessilExport::OrdnerWaehlen()
{
    QString ordner = edOutputDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edOutputDir->setText(ordner);
}

// Folder and right are checked before anything is touched, so a refused start deletes no file and
// changes no row. After that come deletion, settings, the run itself and the messages, in that
// order.
bool TFrm_TessilExport::ExportStarten()
{
    QString ordner = edOutputDir->text();
    // Trailing separators are cut so that the folder is stored and passed on in one form:
    // "/tmp/export//" becomes "/tmp/export". A single "/" stays, because the loop stops at one
    // character.
    while (ordner.size() > 1 && (ordner.endsWith(u'/') || ordner.endsWith(u'\\')))
        ordner.chop(1);
    if (ordner.isEmpty() || !QDir(ordner).exists()) {
        MessageDlg(QStringLiteral("Falsches Ausgabeverzeichnis"), mtError, mbOK);
        return false;
    }
    // Checked again where the export runs: without a signed-in user with the right nothing is written.
    if (!FUmgebung.darf || !FUmgebung.darf(kRechtExport)) {
        MessageDlg(QStringLiteral("Sie haben nicht das Recht, Daten zu exportieren."), mtError, mbOK);
        return false;
    }
    // Becomes true once at least one file was really removed, and lets the closing message mention
    // the deletion. The |= below does not short-circuit, so remove still runs for the remaining
    // files after the first success.
    bool geloescht = false;
    if (chbxDelExisting->isChecked()) {
        // Only files of the exchange set; other programs' ".dat" files stay.
        QDir d(ordner);
        for (const QString &n : d.entryList({QStringLiteral("*.dat")}, QDir::Files))
            if (IstAustauschDateiname(n))
                geloescht |= d.remove(n);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stays disabled until the last message box is closed. Message boxes run their own event loop,
    // during which a second click could otherwise start another export.
    btnStart->setEnabled(false);

    TTessilExport &e = *FExport;
    // Lives on the stack of this call, which is why the exporter's pointer to it is set back to
    // null after the run.
    TDialogRueckmeldung rueck;
    rueck.progress = FUmgebung.progress;
    rueck.label = lblTabelle;
    e.Rueckmeldung = &rueck;
    // The exporter object is reused from run to run; without this reset, kinds ticked last time
    // would be exported again.
    e.Datenarten = TImportExportDatenarten();
    e.UTF8 = chbxUTF8->isChecked();
    e.Schulnr = FUmgebung.schulnr ? FUmgebung.schulnr() : 0;
    // The current term is asked for afresh and not read from the combos, so a term changed since
    // the last FormShow is respected.
    if (chbxAktAbschnitt->isChecked()) {
        const int akt = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
        e.AbschnittIDvon = e.AbschnittIDbis = akt;
    } else {
        e.AbschnittIDvon = edJahrVon->currentData().toInt();
        e.AbschnittIDbis = edJahrBis->currentData().toInt();
    }
    e.NurSichtbar = chbxNurSichtbar->isChecked();
    e.Exportart = rbSchulwechsel->isChecked() ? eaSchulwechsel : eaNormal;
    e.SchuelerAbfrage = FUmgebung.schuelerAbfrage ? FUmgebung.schuelerAbfrage() : TSQLMitWerten{};
    e.SQLAbfrage = FUmgebung.schuelerAbfrageEinfach ? FUmgebung.schuelerAbfrageEinfach() : e.SchuelerAbfrage;
    e.AbfrageTabellen = QStringLiteral("Schueler");
    e.Schulform = FUmgebung.schulform ? FUmgebung.schulform() : QString();
    e.KlasseZunamenHinzu = chbxKlasseHinzu->isChecked();

    // "-" in the reform-pedagogy flag means none; the import reads NULL and "-" alike.
    const QString refPaed =
        QStringLiteral("update SchuelerLernabschnittsdaten set RefPaed=null where RefPaed=?");
    // When the shared handler works on this same connection the statement goes through it;
    // otherwise it runs directly on the form's own connection.
    if (TransactionHandler && TransactionHandler->Connection() == FCon)
        TransactionHandler->DoExecute(refPaed, QVariantList{QStringLiteral("-")});
    else if (FCon)
        FCon->execute(refPaed, {QStringLiteral("-")});

    const bool zugang = FUmgebung.darf && FUmgebung.darf(kRechtZugangsdaten);
    // The ticks alone do not decide. A ticked Abitur box that FormShow has hidden adds nothing,
    // and isVisibleTo judges the box relative to the form, so this also holds while the form
    // itself is not shown. The learning-platform kinds need the right at this moment, whatever
    // state the box was left in.
    for (const auto &b : Datenboxen) {
        if (!b.first->isChecked())
            continue;
        for (TImportExportDatenart a : b.second) {
            if (a == ieSchuelerAbitur && !b.first->isVisibleTo(this))
                continue;
            if ((a == ieLehrerLernplattformen || a == ieSchuelerLernplattformen) && !zugang)
                continue;
            e.Datenarten.insert(a);
        }
    }
    const bool ok = e.DatenExportieren(ordner);
    // Stored after success alone, so a folder in which the export failed is not offered next time.
    if (ok)
        util::RegWriteString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("TessilImportVerz"),
                             ordner);

    e.Rueckmeldung = nullptr;
    if (FUmgebung.progress)
        FUmgebung.progress->setValue(0);
    lblTabelle->clear();
    // Restored before the message boxes below, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    // A file that could not be saved is an error, named before the closing notice.
    for (const auto &d : e.NichtGespeichert())
        MessageDlg(d.second, mtError, mbOK);
    if (!ok) {
        MessageDlg(QStringLiteral("Der Export wurde abgebrochen: %1").arg(e.Fehler()), mtError, mbOK);
    } else {
        QString text = QStringLiteral("Fertig");
        if (geloescht)
            text += QStringLiteral("\n\nVorher gelöscht wurden nur Dateien des Austauschformats.");
        // Asks the kinds that were handed to the exporter, not the boxes, so the notice about
        // initial passwords does not appear when the missing right kept those kinds out.
        if (e.Datenarten.contains(ieLehrerLernplattformen) ||
            e.Datenarten.contains(ieSchuelerLernplattformen))
            text += QStringLiteral("\n\nDer Ordner enthält Initialkennwörter von Lernplattformen.");
        if (!e.Meldungen().isEmpty())
            text += QStringLiteral("\n\n") + e.Meldungen().join(QLatin1Char('\n'));
        MessageDlg(text, mtInformation, mbOK);
    }
    btnStart->setEnabled(true);
    return ok;
}
