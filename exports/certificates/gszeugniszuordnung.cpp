/*
 * Lets the user edit certificate assignments in a grid over an in-memory table and the certificate
 * texts in input fields, and in mode 'D' starts the production of the ticked rows. Modus and the
 * callbacks have to be set before FormShow, which loads the ini store into table and fields and
 * uses Modus to decide which rows appear. OK runs through btnOKClick, which checks the right and,
 * in mode 'D', produces the documents before accepting. Accepting and cancelling both end in done,
 * whose FormClose writes fields and rows back to the ini store only after an accept.
 */
#include "exports/certificates/gszeugniszuordnung.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "exports/certificates/gszeugnisproduktion.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

namespace gszeugniszuordnung_detail {

// Right numbers passed to Darf: the first is asked for in mode 'D', the second in any other mode.
constexpr int kRechtErzeugen = 31;
constexpr int kRechtZuordnen = 33;

// Reads from the table's current row, so the caller positions the table first. The name has to be
// one of the fields added in the constructor, because the result is dereferenced directly.
QString feld(const db::MemTable *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asString();
}

QString GSZeugnisPfad(const QString &gespeichert)
{
    return TGSZeugnisProduktion::LokalerPfad(gespeichert);
}

} // namespace gszeugniszuordnung_detail

using namespace gszeugniszuordnung_detail;

// Connection and ini store are kept as references and must outlive the dialog. FormCreate comes
// last because it writes into the folder field built here.
TFrm_ZeugnisZuordnung::TFrm_ZeugnisZuordnung(db::Connection &con, util::IniFile &memini, QWidget *parent)
    : QDialog(parent), FCon(con), FIni(memini)
{
    setObjectName(QStringLiteral("Frm_ZeugnisZuordnung"));
    setWindowTitle(QStringLiteral("Zeugniszuordnung"));
    resize(900, 620);

    // ZeileAnhaengen passes its values by position, so the order of these fields and the order
    // there must change together.
    mdZ = new db::MemTable(this);
    mdZ->addField(QStringLiteral("Auswahl"), db::FieldType::String, 1)
        ->setDisplayLabel(QStringLiteral("Erzeugen"));
    mdZ->addField(QStringLiteral("Klasse"), db::FieldType::String, 15);
    mdZ->addField(QStringLiteral("Jahrgang"), db::FieldType::String, 2);
    mdZ->addField(QStringLiteral("ZeugnisDatei"), db::FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Zeugnisvorlage"));
    mdZ->addField(QStringLiteral("ZeugnisName"), db::FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Beschreibung"));
    mdZ->addField(QStringLiteral("Halbjahr"), db::FieldType::SmallInt);
    mdZ->createDataset();
    // Posting a row first fills in a missing description and afterwards sorts the table again.
    mdZ->beforePost = [this](db::Dataset &) { mdZBeforePost(); };
    mdZ->afterPost = [this](db::Dataset &) { mdZAfteRPost(); };

    auto *haupt = new QVBoxLayout(this);
    grdZ = new DataGrid(this);
    grdZ->setObjectName(QStringLiteral("grdZ"));
    grdZ->setDataset(mdZ);
    // The table stores the number and the grid shows the text; 0 makes a row valid in both
    // half-years.
    grdZ->setValueList(QStringLiteral("Halbjahr"), {{QStringLiteral("0"), QStringLiteral("beide")},
                                                    {QStringLiteral("1"), QStringLiteral("1. Halbj.")},
                                                    {QStringLiteral("2"), QStringLiteral("2. Halbj.")}});
    haupt->addWidget(grdZ, 1);

    auto *navi = new QHBoxLayout;
    auto *btnNeu = new QPushButton(QStringLiteral("Neue Zuordnung"), this);
    auto *btnLoeschen = new QPushButton(QStringLiteral("Zuordnung löschen"), this);
    btnVorlage = new QPushButton(QStringLiteral("Zeugnisvorlage wählen ..."), this);
    navi->addWidget(btnNeu);
    navi->addWidget(btnLoeschen);
    navi->addWidget(btnVorlage);
    navi->addStretch();
    haupt->addLayout(navi);
    // Class and grade level stay empty in a new row, which the value lists set in FormShow display
    // as all classes and all grade levels.
    connect(btnNeu, &QPushButton::clicked, this, [this] {
        mdZ->append();
        mdZ->fieldByName(QStringLiteral("Halbjahr"))->setValue(0);
        mdZ->fieldByName(QStringLiteral("Auswahl"))->setValue(QStringLiteral("-"));
    });
    connect(btnLoeschen, &QPushButton::clicked, this, [this] {
        if (!mdZ->isEmpty())
            mdZ->remove();
    });
    connect(btnVorlage, &QPushButton::clicked, this, [this] { grdZColumns3EditButtonClick(); });

    auto *gruppe = new QGroupBox(QStringLiteral("Einstellungen"), this);
    auto *form = new QFormLayout(gruppe);
    edSchulleiter = new QLineEdit(gruppe);
    edWiederBeginn = new QLineEdit(gruppe);
    memElternsprechTag = new QPlainTextEdit(gruppe);
    memElternsprechTag->setMaximumHeight(60);
    // The position in this list is the stored FormatKL, so new entries belong at the end, and the
    // upper limit 2 in FormShow has to grow with them.
    cbFormatKL = new QComboBox(gruppe);
    cbFormatKL->addItems({QStringLiteral("Vorname Nachname"), QStringLiteral("Nachname, Vorname"),
                          QStringLiteral("nur Nachname")});
    chkJahrgang = new QCheckBox(QStringLiteral("Jahrgang in Versetzungsvermerk übernehmen"), gruppe);
    edVerzeichnis = new QLineEdit(gruppe);
    auto *btnVerzeichnis = new QPushButton(QStringLiteral("..."), gruppe);
    auto *verz = new QHBoxLayout;
    verz->addWidget(edVerzeichnis, 1);
    verz->addWidget(btnVerzeichnis);
    connect(btnVerzeichnis, &QPushButton::clicked, this, [this] {
        const QString d =
            ui::askExistingDirectory(this, QStringLiteral("Ausgabeverzeichnis"), edVerzeichnis->text());
        if (!d.isEmpty())
            edVerzeichnis->setText(d);
    });
    // Stored by position as well: 0 is xlsx, 1 is xls and 2 is text, with the same limit in
    // FormShow.
    cbFormat = new QComboBox(gruppe);
    cbFormat->addItems(
        {QStringLiteral("Excel (xlsx)"), QStringLiteral("Excel (xls)"), QStringLiteral("Text")});
    form->addRow(QStringLiteral("Text Unterschrift \"Schulleiter/-in\""), edSchulleiter);
    form->addRow(QStringLiteral("Text für \"Wiederbeginn des Unterrichts\""), edWiederBeginn);
    form->addRow(QStringLiteral("Text für Elternsprechtag"), memElternsprechTag);
    form->addRow(QStringLiteral("Ausgabeformat für Klassenlehrer/-in"), cbFormatKL);
    form->addRow(QString(), chkJahrgang);
    form->addRow(QStringLiteral("Ausgabeverzeichnis"), verz);
    form->addRow(QStringLiteral("Format Steuerdatei"), cbFormat);
    haupt->addWidget(gruppe);

    lblWarten = new QLabel(this);
    lblWarten->hide();
    pbFortschritt = new QProgressBar(this);
    pbFortschritt->hide();
    haupt->addWidget(lblWarten);
    haupt->addWidget(pbFortschritt);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    auto *btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    haupt->addLayout(knoepfe);
    // OK is not tied to accept directly, because btnOKClick may refuse and leave the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TFrm_ZeugnisZuordnung::~TFrm_ZeugnisZuordnung() = default;

// Creates the default output folder on disk and proposes it. This happens even when FormShow later
// replaces it with a stored folder.
void TFrm_ZeugnisZuordnung::FormCreate()
{
    const QString ordner = QDir(util::GetGroupDir()).filePath(QStringLiteral("GS-Zeugnisse/Ausgabe"));
    QDir().mkpath(ordner);
    edVerzeichnis->setText(ordner);
}

// Fills the dialog in dependent steps: the value lists and the current section come from the
// database, then settings and rows from the ini store. The section must be known before the rows
// are split.
void TFrm_ZeugnisZuordnung::FormShow()
{
    db::ResultSet rs;
    DataGrid::ValueList klassen{{QString(), QStringLiteral("Alle Klassen")}};
    if (FCon.select(QStringLiteral("select Klasse from Versetzung order by Klasse"), rs))
        for (const QVariantList &r : rs.rows)
            klassen.append({r.value(0).toString(), r.value(0).toString()});
    grdZ->setValueList(QStringLiteral("Klasse"), klassen);
    DataGrid::ValueList jahrgaenge{{QString(), QStringLiteral("Alle Jahrgänge")}};
    // Several rows may share one ASDJahrgang; only the first in sort order is kept. With 01/E1
    // followed by 01/E2 the list gets a single entry 01, shown as E1.
    if (FCon.select(QStringLiteral("select ASDJahrgang, InternKrz from EigeneSchule_Jahrgaenge "
                                   "where ASDJahrgang is not null order by Sortierung, InternKrz"),
                    rs))
        for (const QVariantList &r : rs.rows)
            if (std::none_of(jahrgaenge.cbegin(), jahrgaenge.cend(),
                             [&](const auto &p) { return p.first == r.value(0).toString(); }))
                jahrgaenge.append({r.value(0).toString(), r.value(1).toString()});
    grdZ->setValueList(QStringLiteral("Jahrgang"), jahrgaenge);
    // If the query fails or finds no row, the section keeps its previous value, initially 0. With
    // 0, mode 'D' shows only the rows valid in both half-years.
    if (FCon.select(QStringLiteral("select SchuljahrAbschnitt from EigeneSchule"), rs) && !rs.rows.isEmpty())
        FAktAbschnitt = rs.rows.first().value(0).toInt();

    const int auswahlSpalte = mdZ->fieldIndex(QStringLiteral("Auswahl"));
    if (Modus == 'D') {
        setWindowTitle(QStringLiteral("Klassen auswählen"));
        btnOK->setText(QStringLiteral("Erzeugen"));
        grdZ->setCheckBoxColumn(QStringLiteral("Auswahl"));
        grdZ->setColumnHidden(auswahlSpalte, false);
    } else {
        grdZ->setColumnHidden(auswahlSpalte, true);
    }

    const TGSZeugnisEinstellungen e = gszeugnis::EinstellungenLesen(FIni);
    edSchulleiter->setText(e.Schulleiter);
    edWiederBeginn->setText(e.WiederBeginn);
    // The store keeps CRLF line ends while the editor works with LF; EinstellungenAusFeldern
    // converts back.
    memElternsprechTag->setPlainText(
        QString(e.ElternsprechTag).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // A stored number outside the list is pulled to the nearest entry, so 7 selects index 2 and -1
    // selects index 0.
    cbFormatKL->setCurrentIndex(qBound(0, e.FormatKL, 2));
    chkJahrgang->setChecked(e.JahrgangInVersetzungstext);
    // Without a stored folder the group folder's output folder stays.
    if (!e.Verzeichnis.isEmpty())
        edVerzeichnis->setText(GSZeugnisPfad(e.Verzeichnis));
    cbFormat->setCurrentIndex(qBound(0, e.Format, 2));

    // Both containers are emptied together, so calling FormShow again neither doubles rows in the
    // grid nor saves the held-back ones twice.
    mdZ->emptyTable();
    FAndereHalbjahre.clear();
    for (const TGSZeugnisZuordnung &z : gszeugnis::ZuordnungenLesen(FIni)) {
        // In section 1, rows with half-year 0 or 1 are shown and those with 2 are held back.
        // FormClose adds them again; without that, an OK in mode 'D' would drop them from the
        // store.
        if (Modus == 'D' && z.Halbjahr != 0 && z.Halbjahr != FAktAbschnitt)
            FAndereHalbjahre << z;
        else
            ZeileAnhaengen(z);
    }
    // Sorting keeps the current row current, so the jump to the first row has to follow it.
    sortieren();
    mdZ->first();
    const std::pair<const char *, int> breiten[] = {{"Auswahl", 70},      {"Klasse", 100},
                                                    {"Jahrgang", 110},    {"ZeugnisDatei", 330},
                                                    {"ZeugnisName", 180}, {"Halbjahr", 80}};
    for (const auto &[name, breite] : breiten)
        grdZ->setColumnWidth(mdZ->fieldIndex(QLatin1String(name)), breite);
    if (Modus == 'D')
        btnOK->setEnabled(!mdZ->isEmpty());
}

// The tick is not part of an assignment and is never stored, so loaded rows start unticked unless
// the caller asks otherwise.
void TFrm_ZeugnisZuordnung::ZeileAnhaengen(const TGSZeugnisZuordnung &z, bool ausgewaehlt)
{
    mdZ->appendRow({ausgewaehlt ? QStringLiteral("+") : QStringLiteral("-"), z.Klasse, z.Jahrgang,
                    z.ZeugnisDatei, z.ZeugnisName, z.Halbjahr});
}

// Collects the rows by moving the table's own cursor, although the method is const; position and
// display are restored at the end.
QList<TGSZeugnisZuordnung> TFrm_ZeugnisZuordnung::Zeilen(bool nurAusgewaehlte) const
{
    QList<TGSZeugnisZuordnung> zeilen;
    // A row still being edited is settled before the bookmark is taken, because posting sorts the
    // table again.
    mdZ->checkBrowseMode();
    const db::Bookmark b = mdZ->bookmark();
    mdZ->disableControls();
    mdZ->first();
    // The step to the next row sits in the loop header, so the continue for an unticked row still
    // advances.
    for (; !mdZ->isEmpty() && !mdZ->eof(); mdZ->next()) {
        if (nurAusgewaehlte && feld(mdZ, "Auswahl") != QLatin1String("+"))
            continue;
        TGSZeugnisZuordnung z;
        z.Klasse = feld(mdZ, "Klasse");
        z.Jahrgang = feld(mdZ, "Jahrgang");
        z.ZeugnisDatei = feld(mdZ, "ZeugnisDatei");
        z.ZeugnisName = feld(mdZ, "ZeugnisName");
        z.Halbjahr = mdZ->fieldByName(QStringLiteral("Halbjahr"))->value().toInt();
        zeilen << z;
    }
    // The old row is restored while the controls are still disabled, so the grid does not show the
    // walk through the table.
    mdZ->gotoBookmark(b);
    mdZ->enableControls();
    return zeilen;
}

void TFrm_ZeugnisZuordnung::sortieren()
{
    // The row just posted stays the current one.
    const db::Bookmark b = mdZ->bookmark();
    mdZ->setSortOrder(QStringLiteral("Klasse"));
    // Without a current row, or when its bookmark can no longer be found, the first row becomes
    // current.
    if (!b || !mdZ->gotoBookmark(b))
        mdZ->first();
}

// Sets the template of the current row, or of a new row when the table is empty. Cancelling the
// file dialog changes nothing.
void TFrm_ZeugnisZuordnung::grdZColumns3EditButtonClick()
{
    const QString start = GSZeugnisPfad(mdZ->isEmpty() ? QString() : feld(mdZ, "ZeugnisDatei"));
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("Zeugnisvorlage"), start,
                            QStringLiteral("Alle Zeugnis-Vorlagen (*.doc *.docx *.rtm);;Word-Dateien (*.doc "
                                           "*.docx);;Report-Dateien (*.rtm)"));
    if (datei.isEmpty())
        return;
    // The row must be in an insert or edit state before its field is set. It is not posted here,
    // so the description is derived later, in mdZBeforePost.
    if (mdZ->isEmpty())
        mdZ->append();
    else
        mdZ->edit();
    // Stored the way the Windows clients keep paths.
    mdZ->fieldByName(QStringLiteral("ZeugnisDatei"))->setValue(QString(datei).replace(u'/', u'\\'));
}

void TFrm_ZeugnisZuordnung::mdZBeforePost()
{
    // Only an empty description is filled, so a path ending in \Klasse1.docx gives Klasse1.docx,
    // while an existing text stays even if another template is chosen. The path is converted first
    // because QFileInfo splits at backslashes only on Windows.
    db::Field *name = mdZ->fieldByName(QStringLiteral("ZeugnisName"));
    if (name->asString().isEmpty())
        name->setValue(QFileInfo(GSZeugnisPfad(feld(mdZ, "ZeugnisDatei"))).fileName());
}

// Sorts after each post, since the class may have changed, and enables production once there is a
// row.
void TFrm_ZeugnisZuordnung::mdZAfteRPost()
{
    sortieren();
    if (Modus == 'D')
        btnOK->setEnabled(!mdZ->isEmpty());
}

// Counterpart of the loading in FormShow, used both for the production and for saving, so both
// work with what the fields show at that moment.
TGSZeugnisEinstellungen TFrm_ZeugnisZuordnung::EinstellungenAusFeldern() const
{
    TGSZeugnisEinstellungen e;
    e.Schulleiter = edSchulleiter->text();
    e.WiederBeginn = edWiederBeginn->text();
    e.ElternsprechTag = memElternsprechTag->toPlainText().replace(u'\n', QLatin1String("\r\n"));
    e.FormatKL = cbFormatKL->currentIndex();
    e.JahrgangInVersetzungstext = chkJahrgang->isChecked();
    e.Verzeichnis = edVerzeichnis->text();
    e.Format = cbFormat->currentIndex();
    return e;
}

void TFrm_ZeugnisZuordnung::btnOKClick()
{
    const int recht = Modus == 'D' ? kRechtErzeugen : kRechtZuordnen;
    // An unset Darf counts as no permission.
    if (!Darf || !Darf(recht)) {
        util::MessageDialog(QStringLiteral("Sie haben keine Berechtigung für diese Funktion."), util::mtError,
                            util::mbOK);
        return;
    }
    // Outside mode 'D' nothing is produced; accepting alone leads to saving through done.
    if (Modus != 'D') {
        accept();
        return;
    }
    mdZ->checkBrowseMode();
    const QString ordner = edVerzeichnis->text();
    // The folder must already exist; a missing one is not created here and the dialog stays open
    // for correction.
    if (ordner.isEmpty() || !QFileInfo(GSZeugnisPfad(ordner)).isDir()) {
        util::MessageDialog(QStringLiteral("FehlEndes oder falsches Ausgabeverzeichnis"), util::mtError,
                            util::mbOK);
        return;
    }
    TGSZeugnisProduktion p(FCon);
    p.SchulNr = SchulNr;
    p.SchuleLesen();
    p.VersVermerke = VersVermerke;
    // The production takes the texts straight from the fields, because they reach the ini store
    // only in FormClose, after the documents are written.
    p.Einstellungen = EinstellungenAusFeldern();
    const QList<TGSZeugnisZuordnung> auswahl = Zeilen(true);
    // Cancelling this warning returns to the open dialog with nothing produced or saved.
    if (p.AusgabeVorhanden(auswahl) &&
        util::MessageDialog(
            QStringLiteral("Im Verzeichnis \"%1\" existieren schon Zeugnisdateien. Diese werden "
                           "überSchrieben!")
                .arg(ordner),
            util::mtWarning, util::mbOKCancel) != util::mrOk)
        return;

    lblWarten->setText(QStringLiteral("Bitte wArten, die Zeugnisse werden erzeugt"));
    lblWarten->show();
    // Rows with .rtm templates are left out because Erzeugen skips them: three rows, one of them
    // .rtm, give a range of 0 to 2. The minimum of 1 matters because Qt shows a range of 0 to 0 as
    // a busy indicator.
    pbFortschritt->setRange(
        0, std::max<int>(1, int(std::count_if(auswahl.cbegin(), auswahl.cend(), [](const auto &z) {
                             return !z.ZeugnisDatei.endsWith(QLatin1String(".rtm"), Qt::CaseInsensitive);
                         }))));
    pbFortschritt->setValue(0);
    pbFortschritt->show();
    btnOK->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Events are processed so that the bar repaints during the run, but without user input, so no
    // click can close the dialog or change rows meanwhile.
    p.Erzeugen(auswahl, [this](int n) {
        pbFortschritt->setValue(n);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    lblWarten->hide();
    pbFortschritt->hide();
    mdZ->first();
    // Kept in a member so that the caller can still read it after the dialog has closed.
    FProtokoll = p.ProtokollMitAusgaben();
    if (!FProtokoll.isEmpty()) {
        TFrm_MessageList liste(this);
        liste.setWindowTitle(QStringLiteral("ErsTellungsprotokoll für GrundschulZeugnisse"));
        liste.setLines(FProtokoll);
        ui::execModal(&liste);
    }
    // The dialog also closes, and saves, when the protocol reports failed rows.
    accept();
}

// Both accept and reject pass through here. Saving comes first, so the store is up to date before
// exec returns to the caller.
void TFrm_ZeugnisZuordnung::done(int r)
{
    FormClose(r == QDialog::Accepted);
    QDialog::done(r);
}

void TFrm_ZeugnisZuordnung::FormClose(bool ok)
{
    if (!ok)
        return;
    gszeugnis::EinstellungenSchreiben(FIni, EinstellungenAusFeldern());
    // All rows of the grid are saved, ticked or not, followed by the held-back ones.
    QList<TGSZeugnisZuordnung> zeilen = Zeilen();
    zeilen << FAndereHalbjahre;
    gszeugnis::ZuordnungenSchreiben(FIni, zeilen);
    // The ini store is already written at this point, so a failure only brings the message and the
    // dialog still closes. An unset Speichern is passed over silently.
    if (Speichern && !Speichern())
        util::MessageDialog(
            QStringLiteral("Die Einstellungen der Grundschulzeugnisse konnten nicht auf dem Server "
                           "gespeichert werden."),
            util::mtError, util::mbOK);
}
