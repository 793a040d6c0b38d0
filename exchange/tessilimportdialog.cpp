/*
 * Lets the user pick a folder, tick the import files found in it and set options, then runs the
 * import with those choices. A fixed table ties each display text to a file name and to a flag
 * that bars the entry from a school change; the list is built from that table, and the import kind
 * then decides which entries stay ticked and enabled. A run copies the widget values and the
 * answers of the environment's callbacks into a fresh importer, which gets the ticked entries by
 * their display text. Afterwards messages are shown, student and catalogue data are read again
 * through callbacks, and the folder is remembered unless the run was aborted. A separate function
 * at the end refreshes the shared catalogue objects.
 */
#include "exchange/tessilimportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/provider.h"
#include "core/school/jahrgang.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exchange/dialogrueckmeldung.h"
#include "exchange/tessilimport.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/katalogobjekthilfen.h"
#include "masterdata/kurs.h"
#include "masterdata/lehrer.h"
#include "masterdata/schulfach.h"
#include "masterdata/schulklasse.h"
#include "students/dm2.h"
#include "ui/folderdialogs.h"
#include "ui/msgdialog.h"
#include "ui/pfadzeile.h"

namespace tessilimportdialog_detail {

constexpr int kRechtImport = 41;

const QString kKeinImport =
    QStringLiteral("Zur Zeit ist kein Import möglich, da die Neuaufnahme von Schülern gesperrrt ist");

// Cuts trailing separators of both kinds: "/daten/import//" becomes "/daten/import". The length
// check keeps a lone "/" intact, which would otherwise end up as an empty path and be refused as a
// missing folder.
QString ordnerOhneTrenner(QString ordner)
{
    while (ordner.size() > 1 && (ordner.endsWith(u'/') || ordner.endsWith(u'\\')))
        ordner.chop(1);
    return ordner;
}

// An object's rows read again; a query nobody opened yet is read when it is first needed.
void neuLesen(TGrundObjekt *objekt)
{
    // The null checks let callers pass a catalogue object that does not exist, or one without a
    // query, without testing it first.
    if (objekt && objekt->Datenquelle() && objekt->Datenquelle()->isActive())
        objekt->RefreshDatenQuelle();
}

} // namespace tessilimportdialog_detail

using namespace tessilimportdialog_detail;

// Each row holds the display text, the file name and whether a school change leaves the entry out.
// The row order is the order in the list box and so also the order in which Importieren hands over
// the ticked entries. The importer receives the text and not the file name, so rewording a text
// here changes what the importer is given. The table is built on the first call and shared from
// then on.
const QList<TFrm_TessilImport::TEintrag> &TFrm_TessilImport::Eintraege()
{
    // The head-notes file is not offered: no kind reads it. Consents and person groups are, so
    // that a whole export can be read back; neither belongs to a school change.
    static const QList<TEintrag> eintraege = {
        {"Adressen", "Adressen.dat", false},
        {"Ansprechpartner", "Ansprechpartner.dat", false},
        {"Schule: Besondere Merkmale", "SchuleMerkmale.dat", false},
        {"Fächer", "Faecher.dat", true},
        {"Jahrgänge", "Jahrgaenge.dat", true},
        {"Lehrkräfte", "Lehrkraefte.dat", true},
        {"Lehrkräfte: Daten zu Lernplattformen", "LehrkraefteLernplattformen.dat", false},
        {"Klassen", "Klassen.dat", true},
        {"Kurse", "Kurse.dat", true},
        {"Jahrgänge zu Kursen", "KurseJahrgaenge.dat", false},
        {"Zusätzliche Lehrkräfte zu Kursen", "KurseLehrkraefte.dat", true},
        {"Schüler: Basisdaten", "SchuelerBasisdaten.dat", false},
        {"Schüler: Zusatzdaten", "SchuelerZusatzdaten.dat", false},
        {"Schüler: Lernabschnittsdaten", "SchuelerLernabschnittsdaten.dat", true},
        {"Schüler: Leistungsdaten", "SchuelerLeistungsdaten.dat", true},
        {"Schüler: Fachbezogene Bemerkungen", "SchuelerFachBemerkungen.dat", false},
        {"Schüler: Teilleistungen", "SchuelerTeilleistungen.dat", false},
        {"Schüler: Sprachenfolgen", "SchuelerSprachenfolgen.dat", true},
        {"Schüler: Erzieher", "SchuelerErzieher.dat", false},
        {"Schüler: Telefon-Nummern", "SchuelerTelefonnummern.dat", false},
        {"Schüler: Weitere Adressen", "SchuelerAdressen.dat", false},
        {"Schüler: Vermerke", "SchuelerVermerke.dat", false},
        {"Schüler: Besondere Merkmale", "SchuelerMerkmale.dat", false},
        {"Schüler: Fehlzeiten", "SchuelerFehlstunden.dat", false},
        {"Schüler: Bisherige Schulen", "SchuelerBisherigeSchulen.dat", false},
        {"Schüler: Zeugnisbemerkungen", "SchuelerZeugnisBemerkungen.dat", true},
        {"Schüler: Arbeits- und Sozialverhalten", "SchuelerASV.dat", true},
        {"Schüler: Lernentwickung, Leistungsstand", "SchuelerLELS.dat", true},
        {"Schüler: Außerunterrichtliches Engagement", "SchuelerAUE.dat", true},
        {"Schüler: Daten zu Lernplattformen", "SchuelerLernplattformen.dat", false},
        {"Schüler: Abiturdaten", "SchuelerAbitur.dat", true},
        {"Schüler: Grundschuldaten", "SchuelerGSDaten.dat", false},
        {"Schüler: DSGVO-Einwilligungen", "SchuelerDatenschutz.dat", true},
        {"Personengruppen", "Personengruppen.dat", true},
    };
    return eintraege;
}

TFrm_TessilImport::TFrm_TessilImport(db::Connection *connection, TImportDialogUmgebung umgebung,
                                     QWidget *parent)
    : QWidget(parent), FCon(connection), FUmgebung(std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrm_TessilImport"));
    setWindowTitle(QStringLiteral("Datenimport"));

    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    haupt->addLayout(ui::PfadZeile(QStringLiteral("Importverzeichnis:"), edInputDir, QStringLiteral("edInputDir"),
                                   btnInputDir, QStringLiteral("btnInputDir")));

    auto *mitte = new QHBoxLayout;
    auto *grpDaten = new QGroupBox(QStringLiteral("Zu importierende Daten"));
    auto *gd = new QVBoxLayout(grpDaten);
    chlbxFiles = new QListWidget;
    chlbxFiles->setObjectName(QStringLiteral("chlbxFiles"));
    gd->addWidget(chlbxFiles, 1);
    btnAlleAus = new QPushButton(QStringLiteral("Alle aus"));
    gd->addWidget(btnAlleAus, 0, Qt::AlignLeft);
    mitte->addWidget(grpDaten, 3);

    auto *rechts = new QVBoxLayout;
    grbxOptionen = new QGroupBox(QStringLiteral("Optionen für Adressen"));
    grbxOptionen->setObjectName(QStringLiteral("grbxOptionen"));
    auto *go = new QGridLayout(grbxOptionen);
    edTelNrStellen = new QSpinBox;
    edTelNrStellen->setObjectName(QStringLiteral("edTelNrStellen"));
    edTelNrStellen->setRange(5, 99);
    edTelNrStellen->setValue(10);
    edNameStellen = new QSpinBox;
    edNameStellen->setObjectName(QStringLiteral("edNameStellen"));
    edNameStellen->setRange(0, 99);
    edNameStellen->setValue(10);
    auto *lblTel = new QLabel(QStringLiteral("Anzahl relevanter Zeichen zum Prüfen der Telefonnr."));
    auto *lblName = new QLabel(QStringLiteral("Anzahl relevanter Zeichen zum Prüfen des Namens"));
    lblTel->setWordWrap(true);
    lblName->setWordWrap(true);
    go->addWidget(lblTel, 0, 0);
    go->addWidget(edTelNrStellen, 0, 1);
    go->addWidget(lblName, 1, 0);
    go->addWidget(edNameStellen, 1, 1);
    chbxBrancheIdent = new QCheckBox(QStringLiteral("Feld \"Branche\" zur Identifikation berücksichtigen"));
    chbxBrancheIdent->setObjectName(QStringLiteral("chbxBrancheIdent"));
    go->addWidget(chbxBrancheIdent, 2, 0, 1, 2);
    // Stays hidden until ListeAufbauen finds a file of further student addresses. The three values
    // are passed to the importer even while the group is hidden, so their defaults of 10, 10 and
    // unticked then apply.
    grbxOptionen->hide();
    rechts->addWidget(grbxOptionen);

    auto *grpArt = new QGroupBox(QStringLiteral("Importart"));
    auto *ga = new QHBoxLayout(grpArt);
    cbxImportOptions = new QComboBox;
    cbxImportOptions->setObjectName(QStringLiteral("cbxImportOptions"));
    // The position of these two entries carries meaning: ImportartGeaendert takes index 1 as the
    // school change, and Importieren takes index 0 as the normal import. Reordering them or
    // putting one in front needs both places changed.
    cbxImportOptions->addItems(
        {QStringLiteral("\"Normaler\" Import"), QStringLiteral("\"Schulwechsel-Import\"")});
    cbxImportOptions->setCurrentIndex(0);
    ga->addWidget(cbxImportOptions, 1);
    btnInfo = new QToolButton;
    btnInfo->setText(QStringLiteral("i"));
    ga->addWidget(btnInfo);
    rechts->addWidget(grpArt);

    chbxKeineNeuanlage =
        new QCheckBox(QStringLiteral("Keine Schüler neu anlegen (d.h. vorhandene Daten nur aktualisieren)"));
    chbxKeineNeuanlage->setObjectName(QStringLiteral("chbxKeineNeuanlage"));
    chbxKeineAenderung =
        new QCheckBox(QStringLiteral("Keine Änderungen bei vorhandenen Datensätzen durchführen"));
    chbxKeineAenderung->setObjectName(QStringLiteral("chbxKeineAenderung"));
    rechts->addWidget(chbxKeineNeuanlage);
    rechts->addWidget(chbxKeineAenderung);
    btnImport = new QPushButton(QStringLiteral("Importieren"));
    btnImport->setObjectName(QStringLiteral("btnImport"));
    rechts->addWidget(btnImport, 0, Qt::AlignLeft);
    rechts->addStretch();
    mitte->addLayout(rechts, 2);
    haupt->addLayout(mitte, 1);

    lblTabelle = new QLabel;
    lblTabelle->setObjectName(QStringLiteral("lblTabelle"));
    haupt->addWidget(lblTabelle);

    // Connected after all widgets exist and the combo box is filled, because filling it already
    // changes its current index and would otherwise call ImportartGeaendert during construction.
    connect(btnInputDir, &QToolButton::clicked, this, [this] { OrdnerWaehlen(); });
    connect(btnAlleAus, &QPushButton::clicked, this, [this] { AlleAus(); });
    connect(btnInfo, &QToolButton::clicked, this, [this] { InfoZeigen(); });
    connect(cbxImportOptions, &QComboBox::currentIndexChanged, this, [this] { ImportartGeaendert(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { Importieren(); });
}

TFrm_TessilImport::~TFrm_TessilImport() = default;

// Compares the whole display text, case included, and returns null if the folder did not offer
// that entry. The item belongs to the list box, so the pointer is valid only until ListeAufbauen
// clears the list.
QListWidgetItem *TFrm_TessilImport::Eintrag(const QString &text) const
{
    for (int i = 0; i < chlbxFiles->count(); ++i)
        if (chlbxFiles->item(i)->text() == text)
            return chlbxFiles->item(i);
    return nullptr;
}

QStringList TFrm_TessilImport::AngezeigteEintraege() const
{
    QStringList l;
    for (int i = 0; i < chlbxFiles->count(); ++i)
        l << chlbxFiles->item(i)->text();
    return l;
}

// The remembered folder is taken over only if it still exists, so a removed drive or deleted
// folder leaves the field as it was. The second check looks at the field itself and therefore also
// covers a folder that was already entered there.
void TFrm_TessilImport::FormShow()
{
    const QString gemerkt =
        util::RegReadString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("TessilImportVerz"));
    if (!gemerkt.isEmpty() && QFileInfo(gemerkt).isDir())
        edInputDir->setText(gemerkt);
    if (!edInputDir->text().isEmpty() && QFileInfo(edInputDir->text()).isDir())
        ListeAufbauen(edInputDir->text());
}

void TFrm_TessilImport::OrdnerWaehlen()
{
    // Serves as both the starting folder and the result of the folder dialog. After a cancel the
    // field keeps its text, but the list is still rebuilt from it, which picks up files added
    // meanwhile and resets the ticks.
    QString ordner = edInputDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Import-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edInputDir->setText(ordner);
    ListeAufbauen(edInputDir->text());
}

// Offers only those table entries whose file exists directly in the folder. Clearing the list
// deletes the old items, so ticks set by hand do not survive a rebuild.
void TFrm_TessilImport::ListeAufbauen(const QString &ordner)
{
    chlbxFiles->clear();
    const QDir d(ordner);
    for (const TEintrag &e : Eintraege()) {
        // The test for an empty folder is needed because QDir takes an empty path as the current
        // directory, and files lying there by chance would be offered.
        if (ordner.isEmpty() || !QFileInfo(d.filePath(QString::fromLatin1(e.datei))).isFile())
            continue;
        // Passing the list box as parent appends the item and hands over its ownership.
        auto *item = new QListWidgetItem(QString::fromUtf8(e.text), chlbxFiles);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
        // Keeps the table's flag on the item, so that ImportartGeaendert can decide without
        // looking the entry up again.
        item->setData(Qt::UserRole, e.ohneSchulwechsel);
        // Once shown, the address options stay for the life of the dialog.
        if (qstrcmp(e.datei, "SchuelerAdressen.dat") == 0)
            grbxOptionen->show();
    }
    // New items start out ticked and enabled; this call brings them in line with the import kind
    // already chosen, so a new folder cannot bring back entries that a school change excludes.
    ImportartGeaendert();
}

// The two directions are not symmetrical. A change to the school change unticks and locks only the
// flagged entries and leaves the others as the user set them; the way back enables and ticks the
// whole list. For example, "Adressen" unticked by hand stays off on changing to the school change,
// but is ticked again on returning to the normal import.
void TFrm_TessilImport::ImportartGeaendert()
{
    const bool schulwechsel = cbxImportOptions->currentIndex() == 1;
    for (int i = 0; i < chlbxFiles->count(); ++i) {
        QListWidgetItem *item = chlbxFiles->item(i);
        if (!schulwechsel) {
            item->setFlags(item->flags() | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else if (item->data(Qt::UserRole).toBool()) {
            // The tick has to go as well as the enabled flag, since Importieren looks only at the
            // check state and would import a greyed but ticked entry.
            item->setCheckState(Qt::Unchecked);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
        }
    }
}

// Changes only the ticks and not the flags, so entries that were selectable can be ticked again
// one by one.
void TFrm_TessilImport::AlleAus()
{
    for (int i = 0; i < chlbxFiles->count(); ++i)
        chlbxFiles->item(i)->setCheckState(Qt::Unchecked);
}

void TFrm_TessilImport::InfoZeigen()
{
    ui::MessageDialog(QStringLiteral("\"Normaler\" Import\n\r"
                                     "Es können alle Datenarten importiert werden. Fehlende Einträge in "
                                     "Katalogen werden automatisch erzeugt\n\r"
                                     "\n\r"
                                     "\"Schulwechsel\"-Export\n\r"
                                     "Es können nur Schüler-Stammdaten, Erzieher-Daten, Telefonnummern und "
                                     "Adressen importiert werden\n\r"),
                      ui::mtInformation, ui::mbOK);
}

// Returns true only if the import ran to its end without an abort. A failed check, an abort and a
// declined date warning all give false. The checks come first, so a refused run creates no
// importer and touches no data.
bool TFrm_TessilImport::Importieren()
{
    const QString ordner = ordnerOhneTrenner(edInputDir->text());
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir()) {
        ui::MessageDialog(QStringLiteral("Falsches Ausgabeverzeichnis"), ui::mtError, ui::mbOK);
        return false;
    }
    if (chlbxFiles->count() == 0) {
        ui::MessageDialog(QStringLiteral("Keine zu importierenden Daten ausgewählt"), ui::mtError, ui::mbOK);
        return false;
    }
    // Checked again where the import runs: the mode may have been entered before the lock.
    if (FUmgebung.keineNeueingabe && FUmgebung.keineNeueingabe()) {
        ui::MessageDialog(kKeinImport, ui::mtInformation, ui::mbOK);
        return false;
    }
    // A missing callback counts as a missing right, so the import is refused; for the lock on new
    // entries above it is the reverse, and a missing callback means no lock.
    if (!FUmgebung.darf || !FUmgebung.darf(kRechtImport)) {
        ui::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Daten zu importieren."), ui::mtError,
                          ui::mbOK);
        return false;
    }

    auto importer =
        std::make_unique<TTessilImport>(FCon, FUmgebung.dbFormat ? FUmgebung.dbFormat() : QString());
    TTessilImport &imp = *importer;
    for (int i = 0; i < chlbxFiles->count(); ++i)
        if (chlbxFiles->item(i)->checkState() == Qt::Checked)
            imp.DateiListe << chlbxFiles->item(i)->text();
    // The check boxes are worded as prohibitions while the importer's switches are permissions,
    // hence the negation. With SchuelerAendern off, the import of student notes, for one, accepts
    // its lines without writing a note.
    imp.SchuelerAnlegen = !chbxKeineNeuanlage->isChecked();
    imp.SchuelerAendern = !chbxKeineAenderung->isChecked();
    imp.NormalImport = cbxImportOptions->currentIndex() == 0;
    imp.AnzTelNr = edTelNrStellen->value();
    imp.AnzAdrName = edNameStellen->value();
    imp.BrancheIdent = chbxBrancheIdent->isChecked();
    imp.Schulnr = FUmgebung.schulnr ? FUmgebung.schulnr() : 0;
    imp.SJAbschnitt_ID = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
    imp.Schulform = FUmgebung.schulform ? FUmgebung.schulform() : QString();
    imp.TeamTeaching = FUmgebung.teamTeaching && FUmgebung.teamTeaching();
    // Comes after the settings above, so the environment sees them filled in and can still replace
    // them before the first file is touched.
    if (FUmgebung.importerEinrichten)
        FUmgebung.importerEinrichten(imp);

    bool einlesen = true;
    const QDateTime erstellt = imp.MinimumDateiDatum(ordner);
    // Compares calendar days, not times: files written at 23:59 yesterday bring up the question,
    // while files written this morning are imported without it.
    if (erstellt.date() < QDate::currentDate()) {
        const QString zeit =
            QLocale(QLocale::German).toString(erstellt, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        einlesen = ui::MessageDialog(QStringLiteral("Die zu importierenden Dateien wurden am %1 erstellt. "
                                                    "Änderungen an vorhandenen Daten, die seitdem erfolgt "
                                                    "sind, werden eventuell überschrieben!")
                                         .arg(zeit),
                                     ui::mtConfirmation, ui::mbOKCancel) == ui::mrOk;
    }

    // An error that ends the run: the lines before it stay, the user hears of it at the end.
    QString abbruch;
    if (einlesen) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Keeps a click during the run, while the window is being repainted, from starting a
        // second import inside the first.
        btnImport->setEnabled(false);
        // A whole school takes minutes: the kind at hand and its lines show, and the window
        // repaints between the lines.
        TDialogRueckmeldung rueck;
        rueck.progress = FUmgebung.progress;
        rueck.label = lblTabelle;
        rueck.balkenZeigen = true;
        imp.Rueckmeldung = &rueck;
        // Both kinds of error end up as text instead of leaving the method, so the cursor, the
        // button and the feedback pointer are restored after an abort just as after a normal end.
        try {
            imp.Importieren(ordner);
        } catch (const TImportAbbruch &e) {
            abbruch = e.Text;
        } catch (const std::exception &e) {
            abbruch = QString::fromLocal8Bit(e.what());
        }
        // The feedback object lives only in this block, whereas the importer is still queried
        // below; without the reset it would keep a pointer to a destroyed object.
        imp.Rueckmeldung = nullptr;
        rueck.Fortschritt(0, 0);
        lblTabelle->clear();
        btnImport->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // Only set here and not cleared for a run without courses, so once courses have come in, later
    // runs of the same dialog also ask for the course lookups to be refreshed. It is read even
    // after an abort, because lines imported before it stay.
    if (imp.KurseImportiert())
        FKurseImportiert = true;
    if (!imp.Meldungen().isEmpty())
        util::ShowMessageList(imp.Meldungen(), QStringLiteral("Import-Fehler"));
    if (imp.StammdatenGeaendert()) {
        if (FUmgebung.schuelerNeuLesen)
            FUmgebung.schuelerNeuLesen();
        ui::MessageDialog(QStringLiteral("Fertig...Sie sollten jetzt Tessil-Kelv beenden und neu starten"),
                          ui::mtInformation, ui::mbOK);
    }
    // Frees the importer before the remaining messages and callbacks. The reference imp is invalid
    // from here on, so anything still needed from it must be read above.
    importer.reset();
    if (!abbruch.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Der Import wurde abgebrochen: %1").arg(abbruch), ui::mtError,
                          ui::mbOK);
        return false;
    }
    // Reached after a completed run and also after a declined date warning, but not after an
    // abort. Stores the text of the field as entered, trailing separators included; FormShow reads
    // it back.
    util::RegWriteString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("TessilImportVerz"),
                         edInputDir->text());
    if (FUmgebung.katalogeNeuLesen)
        FUmgebung.katalogeNeuLesen(FKurseImportiert);
    return einlesen;
}

// Refreshes the catalogue objects whose queries are already open. The course object itself is
// refreshed in either case; the parameter decides only whether its forced re-read, its filter and
// the lookup lists built on it are dealt with too.
void ImportKatalogeNeuLesen(bool kurse)
{
    neuLesen(FachObjekt());
    neuLesen(JahrgangObj);
    neuLesen(LehrerObjekt());
    neuLesen(KlassenObjekt());
    neuLesen(KursObjekt());
    neuLesen(KonfessionObjekt());
    neuLesen(ErzieherartObjekt());
    // The data modules are global pointers that may be null, so each use is guarded separately.
    if (DM1 && DM1->qryAllgemeinAdresse)
        DM1->LookupListenAktualisieren(DM1->qryAllgemeinAdresse);
    if (!kurse)
        return;
    if (TKurs *k = KursObjekt()) {
        k->EinlesenNeuErzwingen();
        k->FilterAus();
        if (db::Query *lookup = k->LookupDatenquelle()) {
            // The lookup query is reopened before either data module updates its lists, because
            // both fill them from this one query and would otherwise show the courses from before
            // the import.
            QueryNeuOeffnen(lookup);
            if (DM1)
                DM1->LookupListenAktualisieren(lookup);
            if (DM2)
                DM2->LookupListenAktualisieren(lookup);
        }
    }
}
