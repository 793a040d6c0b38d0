/*
 * Builds the export window and drives a run from it. FormShow loads the data kinds that the user's
 * rights allow and the student list; choosing a kind reloads the field list and shows or hides the
 * report tab. Einstellungen and EinstellungenSetzen translate between the controls and one
 * settings structure, which templates and the run share. btnStArtClick checks that structure, sets
 * up a TTextExportLauf, runs it and may go on to the mail merge. Lists, rights and queries come
 * through callbacks in FUmgebung, which may be unset and are tested before each call.
 */
#include "exchange/textexport/textexportdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "exchange/textexport/feldwerte.h"
#include "exchange/textexport/feldzuordnung.h"
#include "exchange/textexport/serienbriefstart.h"
#include "exchange/textexport/textexportlauf.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "exchange/textexport/zeugnistab.h"
#include "masterdata/mailuebergabe.h"
#include "ui/duallist.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace textexport_dialog {

constexpr int kRechtSchueler = 42;
constexpr int kRechtLehrer = 43;
constexpr int kRechtZeugnis = 21;
// Second value of an entry in ledDatenart, beside the DatenartKrz in Qt::UserRole: the table name,
// by which btnStArtClick tells a teacher export from the others.
constexpr int kTabelleRolle = Qt::UserRole + 1;

// These kinds need only the student right. A kind that is neither listed here nor "Lehrer" needs
// both rights in DatenartErlaubt, so a new student kind left out here would vanish for users who
// hold the student right alone.
bool istSchuelerArt(const QString &krz)
{
    static const QStringList arten{QStringLiteral("Schueler"), QStringLiteral("Tel"),
                                   QStringLiteral("AllgAdr"), QStringLiteral("ErzAdr")};
    return arten.contains(krz, Qt::CaseInsensitive);
}

// Adds one labelled input line to the options grid. A maxLen of 0 keeps Qt's default limit.
QLineEdit *zeileMitText(QGridLayout *g, int row, const QString &label, const QString &text, int maxLen,
                        QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    if (maxLen > 0)
        e->setMaxLength(maxLen);
    // Short output values; the width goes to the field lists beside the options.
    e->setMaximumWidth(90);
    g->addWidget(new QLabel(label, parent), row, 0);
    g->addWidget(e, row, 1);
    return e;
}

} // namespace textexport_dialog

// Creates and connects the controls but loads neither kinds nor students; FormShow does that. The
// callbacks for the sections and the school form are already called here, so they must work before
// the window is shown.
TFrm_TextExpOrt::TFrm_TextExpOrt(db::Connection *connection, TTextExportUmgebung umgebung, QWidget *parent)
    : QWidget(parent), FCon(connection), FUmgebung(std::move(umgebung))
{
    using namespace textexport_dialog;
    setWindowTitle(QStringLiteral("Datenexport"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    auto *oben = new QHBoxLayout;
    auto *grpArt = new QGroupBox(QStringLiteral("Datenart"), layMain);
    auto *artL = new QHBoxLayout(grpArt);
    ledDatenart = new QComboBox(grpArt);
    ledDatenart->setObjectName(QStringLiteral("ledDatenart"));
    artL->addWidget(ledDatenart);
    oben->addWidget(grpArt, 1);
    btnSaveTemplate = new QPushButton(QStringLiteral("Als Vorlage speichern"), layMain);
    btnLoadTemplate = new QPushButton(QStringLiteral("Vorlage laden"), layMain);
    oben->addWidget(btnSaveTemplate);
    oben->addWidget(btnLoadTemplate);
    haupt->addLayout(oben);

    auto *mitte = new QHBoxLayout;
    pcSeiten = new QTabWidget(layMain);
    auto *seite = new QWidget(pcSeiten);
    auto *seiteL = new QHBoxLayout(seite);
    dlExpOrt = new TDualList(seite);
    dlExpOrt->setObjectName(QStringLiteral("dlExpOrt"));
    dlExpOrt->setLinksSortiert(true);
    seiteL->addWidget(dlExpOrt, 1);
    auto *schieben = new QVBoxLayout;
    SpeedButton1 = new QToolButton(seite);
    SpeedButton1->setArrowType(Qt::UpArrow);
    SpeedButton1->setToolTip(QStringLiteral("In Auswahl nach oben schieben"));
    SpeedButton2 = new QToolButton(seite);
    SpeedButton2->setArrowType(Qt::DownArrow);
    SpeedButton2->setToolTip(QStringLiteral("In Auswahl nach unten schieben"));
    schieben->addStretch();
    schieben->addWidget(SpeedButton1);
    schieben->addWidget(SpeedButton2);
    schieben->addStretch();
    seiteL->addLayout(schieben);
    pcSeiten->addTab(seite, QStringLiteral("Individualdaten"));

    TZeugnisTab::Umgebung zu;
    // The student ids and the settings are handed over as callbacks, so the tab gets the state at
    // the time it asks. The sections and the school form are read just once, here.
    zu.schuelerIds = [this] { return FSchuelerIDs(); };
    zu.einstellungen = [this] { return allgemeineEinstellungen(); };
    if (FUmgebung.abschnitte)
        zu.abschnitte = FUmgebung.abschnitte();
    zu.aktAbschnitt = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
    // Looks up the name of the current section; without a match the name keeps its initial value.
    for (const auto &a : std::as_const(zu.abschnitte))
        if (a.first == zu.aktAbschnitt)
            zu.aktAbschnittBez = a.second;
    zu.schulform = FUmgebung.schulform ? FUmgebung.schulform() : QString();
    tsZeugnis = new TZeugnisTab(FCon, zu, pcSeiten);
    pcSeiten->addTab(tsZeugnis, QStringLiteral("Zeugnisdaten"));
    // The report tab is addressed by its position 1 here and in the methods below. A tab inserted
    // before it would make them show, hide and test the wrong page.
    pcSeiten->setTabVisible(1, false);
    pcSeiten->setCurrentIndex(0);
    mitte->addWidget(pcSeiten, 1);
    // The options with the students below them beside the tabs: three columns side by side were
    // wider than the pane beside the backstage menu.
    auto *rechts = new QVBoxLayout;
    mitte->addLayout(rechts);

    auto *optionen = new QGroupBox(QStringLiteral("Optionen"), layMain);
    auto *og = new QGridLayout(optionen);
    // Separator and text delimiter accept one character, matching the left(1) in
    // allgemeineEinstellungen. The output words are not limited here; TExportWertOptionen cuts
    // them to their width.
    edSeparator = zeileMitText(og, 0, QStringLiteral("Feld-Trennzeichen"), QStringLiteral(";"), 1, optionen);
    edTextQuota =
        zeileMitText(og, 1, QStringLiteral("Begrenzer f. Textfelder"), QStringLiteral("\""), 1, optionen);
    edTrue = zeileMitText(og, 2, QStringLiteral("Ausgabewert für logisches \"Ja\""), QStringLiteral("Ja"), 0,
                          optionen);
    edFalse = zeileMitText(og, 3, QStringLiteral("Ausgabewert für logisches \"Nein\""),
                           QStringLiteral("Nein"), 0, optionen);
    edWeibl =
        zeileMitText(og, 4, QStringLiteral("Ausgabewert für \"weiblich\""), QStringLiteral("w"), 0, optionen);
    edMaennl =
        zeileMitText(og, 5, QStringLiteral("Ausgabewert für \"männlich\""), QStringLiteral("m"), 0, optionen);
    edDivers =
        zeileMitText(og, 6, QStringLiteral("Ausgabewert für \"divers\""), QStringLiteral("d"), 0, optionen);
    edOA = zeileMitText(og, 7, QStringLiteral("Ausgabewert für \"ohne Angabe\""), QStringLiteral("o"), 0,
                        optionen);
    rgRPDateFormat = new QGroupBox(QStringLiteral("Datumsformat"), optionen);
    auto *dl = new QVBoxLayout(rgRPDateFormat);
    rgDatumsformat = new QButtonGroup(this);
    // The position in this array becomes the button id and is stored as datumsFormat, so
    // "TTMMJJJJ" is 1. Reordering the entries would change the meaning of settings already saved.
    const char *const formate[] = {"TT.MM.JJJJ", "TTMMJJJJ", "JJJJMMTT", "JJJJ-MM-TT"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(formate[i]), rgRPDateFormat);
        rgDatumsformat->addButton(rb, i);
        dl->addWidget(rb);
    }
    rgDatumsformat->button(0)->setChecked(true);
    og->addWidget(rgRPDateFormat, 8, 0, 1, 2);
    chbxDateInQuota = new QCheckBox(QStringLiteral("Datum mit Textbegrenzern ausgeben"), optionen);
    chbxFieldDescr = new QCheckBox(QStringLiteral("Kopfzeile ausgeben"), optionen);
    chbxFieldDescr->setChecked(true);
    og->addWidget(chbxDateInQuota, 9, 0, 1, 2);
    og->addWidget(chbxFieldDescr, 10, 0, 1, 2);
    og->setRowStretch(11, 1);
    rechts->addWidget(optionen);

    grbxAuswahl = new QGroupBox(QStringLiteral("Zu exportierende Schüler"), layMain);
    auto *al = new QVBoxLayout(grbxAuswahl);
    grdSchueler = new QTableWidget(0, 2, grbxAuswahl);
    grdSchueler->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Klasse")});
    grdSchueler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSchueler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSchueler->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grdSchueler->setWordWrap(false);
    grdSchueler->verticalHeader()->hide();
    // Under the options it would otherwise show two names at most.
    grdSchueler->setMinimumHeight(150);
    al->addWidget(grdSchueler);
    rechts->addWidget(grbxAuswahl, 1);
    haupt->addLayout(mitte, 1);

    auto *grpDatei = new QGroupBox(QStringLiteral("Ausgabedatei"), layMain);
    auto *dg = new QGridLayout(grpDatei);
    edExpOrtFile = new QLineEdit(grpDatei);
    btnExpOrtFile = new QToolButton(grpDatei);
    btnExpOrtFile->setText(QStringLiteral("..."));
    dg->addWidget(edExpOrtFile, 0, 0);
    dg->addWidget(btnExpOrtFile, 0, 1);
    chbxUnicode = new QCheckBox(QStringLiteral("Datei im Unicode-Format erzeugen"), grpDatei);
    chbxUnicode->setChecked(true);
    dg->addWidget(chbxUnicode, 1, 0, 1, 2);
    chbxStArtWord = new QCheckBox(QStringLiteral("Nach dem Export Word-Seriendruck starten"), grpDatei);
    // Stays disabled until edExpOrtFileAfterDialog sees an output file with the ending txt.
    chbxStArtWord->setEnabled(false);
    dg->addWidget(chbxStArtWord, 2, 0, 1, 2);
    auto *grpFz = new QGroupBox(QStringLiteral("Feldzuordnungsdatei"), layMain);
    auto *fl = new QHBoxLayout(grpFz);
    edFeldZuordnungsdatei = new QLineEdit(grpFz);
    btnFeldZuordnungsdatei = new QToolButton(grpFz);
    btnFeldZuordnungsdatei->setText(QStringLiteral("..."));
    btnFZ = new QToolButton(grpFz);
    btnFZ->setText(QStringLiteral("?"));
    fl->addWidget(edFeldZuordnungsdatei, 1);
    fl->addWidget(btnFeldZuordnungsdatei);
    fl->addWidget(btnFZ);
    auto *unten = new QHBoxLayout;
    unten->addWidget(grpDatei, 2);
    unten->addWidget(grpFz, 1);
    haupt->addLayout(unten);

    auto *start = new QHBoxLayout;
    ProgressBar = new QProgressBar(layMain);
    ProgressBar->setValue(0);
    btnStArt = new QPushButton(QStringLiteral("Export starten"), layMain);
    start->addWidget(ProgressBar, 1);
    start->addWidget(btnStArt);
    haupt->addLayout(start);

    // activated comes only from a choice by the user, not from setCurrentIndex. Code that selects
    // a kind itself, as FormShow and EinstellungenSetzen do, must therefore call
    // ledDatenartCloseUp as well.
    connect(ledDatenart, &QComboBox::activated, this, [this] { ledDatenartCloseUp(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { VerschiebenInAuswahl(-1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { VerschiebenInAuswahl(1); });
    connect(btnExpOrtFile, &QToolButton::clicked, this, [this] { btnExpOrtFileClick(); });
    // A typed file name gets the same treatment as one chosen in the dialog once the field is left
    // or Enter is pressed.
    connect(edExpOrtFile, &QLineEdit::editingFinished, this, [this] { edExpOrtFileAfterDialog(); });
    connect(btnFeldZuordnungsdatei, &QToolButton::clicked, this, [this] { btnFeldZuordnungClick(); });
    connect(btnFZ, &QToolButton::clicked, this, [this] { btnFZClick(); });
    connect(btnSaveTemplate, &QPushButton::clicked, this, [this] { btnSaveTemplateClick(); });
    connect(btnLoadTemplate, &QPushButton::clicked, this, [this] { btnLoadTemplateClick(); });
    connect(btnStArt, &QPushButton::clicked, this, [this] { btnStArtClick(); });
}

TFrm_TextExpOrt::~TFrm_TextExpOrt() = default;

// Without a rights callback nothing is allowed. Teacher data needs the teacher right, the student
// kinds need the student right, and any other kind, an empty one included, needs both.
bool TFrm_TextExpOrt::DatenartErlaubt(const QString &krz) const
{
    using namespace textexport_dialog;
    const auto darf = [this](int r) { return FUmgebung.darf && FUmgebung.darf(r); };
    if (krz.compare(QLatin1String("Lehrer"), Qt::CaseInsensitive) == 0)
        return darf(kRechtLehrer);
    if (istSchuelerArt(krz))
        return darf(kRechtSchueler);
    return darf(kRechtSchueler) && darf(kRechtLehrer);
}

// Goes by the displayed name, not the DatenartKrz, so the entry must read exactly "Schüler" for
// the tab to appear.
bool TFrm_TextExpOrt::zeugnisTabErlaubt() const
{
    return ledDatenart->currentText() == u"Schüler" && FUmgebung.darf &&
           FUmgebung.darf(textexport_dialog::kRechtZeugnis);
}

// Empty when no entry is selected, because currentData() is then invalid.
QString TFrm_TextExpOrt::DatenartKrz() const
{
    return ledDatenart->currentData().toString();
}

// Kinds the user may not export are left out entirely. The box is cleared first, so a missing or
// inactive catalogue leaves it empty.
void TFrm_TextExpOrt::datenartenAnzeigen()
{
    ledDatenart->clear();
    // A catalogue module from the environment takes precedence over the global one. FormShow,
    // FelderListeFuellen and btnStArtClick choose the same way, so that kinds, field list and run
    // draw on the same tables.
    rest::TDM_REST *dm = FUmgebung.kataloge ? FUmgebung.kataloge : rest::DM_REST;
    if (!dm || !dm->mtblDatenart->isActive())
        return;
    db::MemTable &t = *dm->mtblDatenart;
    // The walk moves the record of a shared table, which is put back at the end.
    const db::Bookmark pos = t.bookmark();
    for (bool ok = t.first(); ok; ok = t.next()) {
        const QString krz = t.fieldByName(QStringLiteral("DatenartKrz"))->asString();
        if (!DatenartErlaubt(krz))
            continue;
        ledDatenart->addItem(t.fieldByName(QStringLiteral("Datenart"))->asString(), krz);
        ledDatenart->setItemData(ledDatenart->count() - 1,
                                 t.fieldByName(QStringLiteral("Tabellenname"))->asString(),
                                 textexport_dialog::kTabelleRolle);
    }
    if (t.bookmarkValid(pos))
        t.gotoBookmark(pos);
}

// Brings the window to its starting state each time it opens. The output options and file names
// are not touched and keep what was entered last.
void TFrm_TextExpOrt::FormShow()
{
    rest::TDM_REST *dm = FUmgebung.kataloge ? FUmgebung.kataloge : rest::DM_REST;
    dlExpOrt->setLinksSortiert(true);
    // Has to come before datenartenAnzeigen, which fills the box from the tables of this module.
    if (dm && FUmgebung.listenHolen)
        FUmgebung.listenHolen(*dm);
    datenartenAnzeigen();
    m_schuelerIds.clear();
    // Drops the cached ids, so that the next request queries the students again.
    m_idsGebaut = false;
    if (grdSchueler && FUmgebung.schuelerZeilen) {
        const QList<QPair<QString, QString>> zeilen = FUmgebung.schuelerZeilen();
        grdSchueler->setRowCount(int(zeilen.size()));
        for (int i = 0; i < zeilen.size(); ++i) {
            grdSchueler->setItem(i, 0, new QTableWidgetItem(zeilen.at(i).first));
            grdSchueler->setItem(i, 1, new QTableWidgetItem(zeilen.at(i).second));
        }
    }
    // "Schüler" is preferred if the rights let it into the box. Otherwise a single entry is taken,
    // as for a user who sees only teacher data; with several entries and no "Schüler" nothing is
    // selected and the field lists stay empty.
    const int schueler = ledDatenart->findText(QStringLiteral("Schüler"));
    if (schueler >= 0)
        ledDatenart->setCurrentIndex(schueler);
    else if (ledDatenart->count() == 1)
        ledDatenart->setCurrentIndex(0);
    else
        ledDatenart->setCurrentIndex(-1);
    if (ledDatenart->currentIndex() >= 0)
        ledDatenartCloseUp();
    else
        dlExpOrt->Leeren();
}

// Empties only the field lists and the kinds; FormShow fills them again.
void TFrm_TextExpOrt::FormClose()
{
    dlExpOrt->Leeren();
    ledDatenart->clear();
}

// Empties both sides of the list before loading, so fields chosen for the previous kind do not
// carry over.
void TFrm_TextExpOrt::FelderListeFuellen()
{
    dlExpOrt->Leeren();
    rest::TDM_REST *dm = FUmgebung.kataloge ? FUmgebung.kataloge : rest::DM_REST;
    const QString krz = DatenartKrz();
    // The check for an empty key matters: AusTabelle takes an empty key as "every row" and would
    // offer the fields of all kinds together.
    if (!dm || krz.isEmpty())
        return;
    QStringList namen;
    for (const TTextExportFeld &f : TTextExportFeld::AusTabelle(*dm->mtblTextExport, krz))
        namen << f.AnzeigeText;
    dlExpOrt->setVerfuegbar(namen);
}

// Brings the rest of the window into line with the selected kind: the field list, the student
// list, which is hidden for teachers, and the report tab.
void TFrm_TextExpOrt::ledDatenartCloseUp()
{
    FelderListeFuellen();
    grbxAuswahl->setVisible(ledDatenart->currentText() != u"Lehrer");
    const bool zeugnis = zeugnisTabErlaubt();
    pcSeiten->setTabVisible(1, zeugnis);
    if (!zeugnis) {
        // A hidden tab must not stay switched on or in front, so its mode is turned off and the
        // first page selected.
        tsZeugnis->Ausschalten();
        pcSeiten->setCurrentIndex(0);
    }
}

void TFrm_TextExpOrt::VerschiebenInAuswahl(int schritt)
{
    dlExpOrt->VerschiebenInAuswahl(schritt);
}

// If zentral() answers true and a private folder is known, the field is set to "TessilExport.txt"
// in that folder before the dialog opens.
void TFrm_TextExpOrt::edExpOrtFileBeforeDialog()
{
    if (FUmgebung.zentral && FUmgebung.zentral() && FUmgebung.privatOrdner)
        edExpOrtFile->setText(QDir(FUmgebung.privatOrdner()).filePath(QStringLiteral("TessilExport.txt")));
}

// Completes the file name and adjusts the options that depend on its ending. It runs after typing,
// after the file dialog and after settings are applied. An empty name changes nothing.
void TFrm_TextExpOrt::edExpOrtFileAfterDialog(bool excelFilter)
{
    QString datei = edExpOrtFile->text().trimmed();
    if (datei.isEmpty())
        return;
    // Only the part after the last dot counts: "liste" becomes "liste.txt", while "liste.2"
    // already has an ending and keeps its name.
    if (QFileInfo(datei).suffix().isEmpty()) {
        datei += excelFilter ? QStringLiteral(".xlsx") : QStringLiteral(".txt");
        edExpOrtFile->setText(datei);
    }
    const QString endung = QFileInfo(datei).suffix();
    const bool xls = endung.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    // For xls the Unicode box is cleared and locked. Another ending unlocks it but does not tick
    // it again.
    chbxUnicode->setEnabled(!xls);
    if (xls)
        chbxUnicode->setChecked(false);
    const bool txt = endung.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    // The mail merge is offered for txt files only. Changing "a.txt" to "a.xlsx" also removes the
    // tick, so a disabled box cannot leave the option on.
    chbxStArtWord->setEnabled(txt);
    if (!txt)
        chbxStArtWord->setChecked(false);
}

void TFrm_TextExpOrt::btnExpOrtFileClick()
{
    edExpOrtFileBeforeDialog();
    QString start = edExpOrtFile->text();
    if (start.isEmpty() && FUmgebung.zentral && FUmgebung.zentral() && FUmgebung.privatOrdner)
        start = FUmgebung.privatOrdner();
    const QString datei = ui::askSaveFileName(
        this, QStringLiteral("ExpOrt-Datei wählen"), start,
        QStringLiteral("Text-Dateien (*.txt);;Excel-Dateien (*.xlsx);;Alle Dateien (*)"), QString());
    if (datei.isEmpty())
        return;
    edExpOrtFile->setText(datei);
    // setText does not emit editingFinished, so the ending has to be handled here explicitly.
    edExpOrtFileAfterDialog();
}

void TFrm_TextExpOrt::btnFeldZuordnungClick()
{
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("ExpOrt-Datei wählen"), edFeldZuordnungsdatei->text(),
                            QStringLiteral("Konfigurations-Dateien (*.ini);;Alle Dateien (*)"));
    // An empty answer keeps the mapping file entered before.
    if (!datei.isEmpty())
        edFeldZuordnungsdatei->setText(datei);
}

void TFrm_TextExpOrt::btnFZClick()
{
    TFrm_MessageList liste(this);
    liste.setWindowTitle(QStringLiteral("Info zu Feldzuordnungsdatei"));
    // One list entry per line; split keeps empty parts, so the blank lines of the help text
    // survive.
    liste.setLines(FeldzuordnungHilfeText().split(QLatin1Char('\n')));
    ui::execModal(&liste);
}

// Returns the student ids as a comma list such as "12,15,31", in the order of the query. It is
// built on first use and kept until FormShow, so repeated requests from the report tab run no new
// query.
QString TFrm_TextExpOrt::FSchuelerIDs() const
{
    if (!m_idsGebaut && FUmgebung.schuelerAbfrage && FCon) {
        // The returned handle keeps the student list quiet for as long as it exists. It must stay
        // a named variable, because a temporary would be released before the query runs.
        std::shared_ptr<void> ruhig =
            FUmgebung.schuelerRuhigstellen ? FUmgebung.schuelerRuhigstellen() : nullptr;
        const TSQLMitWerten a = FUmgebung.schuelerAbfrage();
        db::ResultSet rs;
        QStringList ids;
        if (!a.sql.isEmpty() && FCon->select(a.sql, rs, a.werte)) {
            const int id = rs.indexOf(QStringLiteral("ID"));
            for (const QVariantList &r : rs.rows)
                ids << QString::number(r.value(id).toLongLong());
        }
        m_schuelerIds = ids.join(QLatin1Char(','));
        m_idsGebaut = true;
    }
    return m_schuelerIds;
}

// Adds the report part to the general settings. The report tab is given allgemeineEinstellungen
// instead, so a request made by the tab does not lead back into the tab. With the tab hidden,
// report mode is set to off.
TTextExportEinstellungen TFrm_TextExpOrt::Einstellungen() const
{
    TTextExportEinstellungen e = allgemeineEinstellungen();
    if (pcSeiten->isTabVisible(1))
        e.zeugnis = tsZeugnis->Einstellungen();
    else
        e.zeugnis.aktiv = false;
    return e;
}

TTextExportEinstellungen TFrm_TextExpOrt::allgemeineEinstellungen() const
{
    TTextExportEinstellungen e;
    e.datenartKrz = DatenartKrz();
    e.trennzeichen = edSeparator->text().left(1);
    e.textBegrenzer = edTextQuota->text().left(1);
    e.logischJa = edTrue->text();
    e.logischNein = edFalse->text();
    e.weiblich = edWeibl->text();
    e.maennlich = edMaennl->text();
    e.divers = edDivers->text();
    e.ohneAngabe = edOA->text();
    // checkedId() is -1 when no button is checked; that becomes format 0.
    e.datumsFormat = qMax(0, rgDatumsformat->checkedId());
    e.datumsBegrenzer = chbxDateInQuota->isChecked();
    e.feldnamenZeile1 = chbxFieldDescr->isChecked();
    e.ausgabedatei = edExpOrtFile->text().trimmed();
    e.unicode = chbxUnicode->isChecked();
    e.feldzuordnungsdatei = edFeldZuordnungsdatei->text().trimmed();
    e.wordSeriendruck = chbxStArtWord->isChecked();
    e.exportFelder = dlExpOrt->Auswahl();
    return e;
}

// Transfers settings into the controls, and the order matters. The kind comes first, because
// ledDatenartCloseUp empties and reloads the field list and decides whether the report tab is
// visible. Selecting fields and applying the report settings build on that.
void TFrm_TextExpOrt::EinstellungenSetzen(const TTextExportEinstellungen &e)
{
    // MatchFixedString compares without regard to case. An unknown or forbidden kind is not in the
    // box, and the present selection then stays.
    const int art = ledDatenart->findData(e.datenartKrz, Qt::UserRole, Qt::MatchFixedString);
    if (art >= 0) {
        ledDatenart->setCurrentIndex(art);
        ledDatenartCloseUp();
    }
    edSeparator->setText(e.trennzeichen);
    edTextQuota->setText(e.textBegrenzer);
    edTrue->setText(e.logischJa);
    edFalse->setText(e.logischNein);
    edWeibl->setText(e.weiblich);
    edMaennl->setText(e.maennlich);
    edDivers->setText(e.divers);
    edOA->setText(e.ohneAngabe);
    // A number outside 0 to 3, such as 7, falls back to the first format.
    if (QAbstractButton *b =
            rgDatumsformat->button(e.datumsFormat >= 0 && e.datumsFormat < 4 ? e.datumsFormat : 0))
        b->setChecked(true);
    chbxDateInQuota->setChecked(e.datumsBegrenzer);
    chbxFieldDescr->setChecked(e.feldnamenZeile1);
    edExpOrtFile->setText(e.ausgabedatei);
    chbxUnicode->setChecked(e.unicode);
    edFeldZuordnungsdatei->setText(e.feldzuordnungsdatei);
    // Needs the file name and the Unicode value set above, since an xls name clears the Unicode
    // box again. The line after it needs the enabled state this call leaves behind: a stored
    // mail-merge option is taken over only for a txt file.
    edExpOrtFileAfterDialog();
    chbxStArtWord->setChecked(e.wordSeriendruck && chbxStArtWord->isEnabled());
    for (const QString &f : e.exportFelder)
        if (!f.isEmpty())
            dlExpOrt->Waehlen(f);
    // Active report settings are passed on only to a visible tab. If the tab is hidden, they are
    // ignored.
    if (e.zeugnis.aktiv && pcSeiten->isTabVisible(1))
        tsZeugnis->EinstellungenSetzen(e.zeugnis);
    else if (!e.zeugnis.aktiv)
        tsZeugnis->Ausschalten();
}

void TFrm_TextExpOrt::btnSaveTemplateClick()
{
    if (FCon)
        textexport::VorlageSpeichernDialog(*FCon, Einstellungen(), this);
}

void TFrm_TextExpOrt::btnLoadTemplateClick()
{
    if (!FCon)
        return;
    // the template carries only part of the settings: the others keep what the dialog shows
    TTextExportEinstellungen e = Einstellungen();
    if (textexport::VorlageLadenDialog(*FCon, FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0, e, this))
        EinstellungenSetzen(e);
}

// Checks the settings, prepares the run, executes it and reports the outcome. The result is true
// when the export itself succeeded; the mail merge that may follow does not change it. Settings
// are read once at the start, so the run and the merge use the same values.
bool TFrm_TextExpOrt::btnStArtClick()
{
    // The progress callback processes events during the run, so this method could be entered again
    // before it has finished.
    if (m_laeuft)
        return false;
    m_fehler.clear();
    const TTextExportEinstellungen e = Einstellungen();
    if (e.exportFelder.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine Export-Felder definiert"), ui::mtError, ui::mbOK);
        return false;
    }
    if (e.ausgabedatei.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine Ausgabedatei definiert"), ui::mtError, ui::mbOK);
        return false;
    }
    // The right is asked for again with the kind actually being exported, not taken for granted
    // from the filling of the box.
    if (!DatenartErlaubt(e.datenartKrz)) {
        ui::MessageDialog(QStringLiteral("Sie haben keine Berechtigung, die Datenart \"%1\" zu exportieren.")
                              .arg(ledDatenart->currentText()),
                          ui::mtError, ui::mbOK);
        return false;
    }
    rest::TDM_REST *dm = FUmgebung.kataloge ? FUmgebung.kataloge : rest::DM_REST;
    TTextExportLauf lauf(FCon);
    lauf.Einstellungen = e;
    lauf.Datenart = ledDatenart->currentText();
    lauf.Tabellenname = ledDatenart->currentData(textexport_dialog::kTabelleRolle).toString();
    lauf.Kataloge = dm;
    if (dm)
        lauf.Felder = TTextExportFeld::AusTabelle(*dm->mtblTextExport, e.datenartKrz);
    // The table name, not the kind, decides the source: k_lehrer takes the teacher list,
    // everything else the student query.
    const bool lehrer = lauf.Tabellenname.compare(QLatin1String("k_lehrer"), Qt::CaseInsensitive) == 0;
    if (lehrer)
        lauf.Lehrer = FUmgebung.lehrer ? FUmgebung.lehrer() : nullptr;
    else if (FUmgebung.schuelerAbfrage)
        lauf.SchuelerAbfrage = FUmgebung.schuelerAbfrage();
    // Report mode needs a student export, a visible tab and the mode switched on. The columns are
    // set up before the run; if that fails, the method ends before the run is marked as started
    // and the button disabled.
    if (!lehrer && pcSeiten->isTabVisible(1) && tsZeugnis->ZeugnisModusAktiv()) {
        if (!tsZeugnis->ZeugnisSpaltenEinstellen())
            return false;
        // The export object belongs to the tab and is only borrowed; the tab outlives the local
        // run.
        lauf.Zeugnis = &tsZeugnis->Export();
        lauf.ZeugnisVorbereitet = true;
        lauf.ZeugnisModus = true;
    }
    lauf.Fortschritt = [this](int position, int maximum) {
        // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. A call with
        // (0, 0) resets the range to 1, while (5, 0) keeps the earlier maximum and only moves the
        // bar.
        if (maximum > 0 || position == 0)
            ProgressBar->setMaximum(qMax(maximum, 1));
        ProgressBar->setValue(position);
        // Lets the window repaint during the run but holds back clicks and keys until it is over.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    m_laeuft = true;
    btnStArt->setEnabled(false);
    bool ok = false;
    {
        // The student list must not load details while the run reads it.
        std::shared_ptr<void> ruhig =
            !lehrer && FUmgebung.schuelerRuhigstellen ? FUmgebung.schuelerRuhigstellen() : nullptr;
        // The handle is released at the end of this block, so the student list works again before
        // the message boxes open.
        ok = lauf.ExportAusfuehren();
    }
    btnStArt->setEnabled(true);
    m_laeuft = false;
    ProgressBar->setValue(0);
    m_fehler = lauf.Fehler();
    ui::MessageDialog(lauf.Meldung(), ok ? ui::mtInformation : ui::mtError, ui::mbOK);
    // Independent of ok: a successful export can still carry errors for single fields, which are
    // listed after the summary.
    if (!m_fehler.isEmpty())
        util::ShowMessageList(m_fehler, QStringLiteral("Export-Fehler"));
    if (!ok || !e.wordSeriendruck)
        return ok;
    const QString vorlage =
        SerienbriefVorlageWaehlen(this, FUmgebung.gruppenOrdner ? FUmgebung.gruppenOrdner() : QString());
    // Cancelling the template choice leaves the finished export a success.
    if (vorlage.isEmpty())
        return ok;
    // A callback from the environment replaces the built-in start and gets only the two file
    // names. The built-in one also needs the separator and delimiter the file was written with, in
    // order to read its columns.
    if (FUmgebung.serienbrief)
        FUmgebung.serienbrief(e.ausgabedatei, vorlage);
    else
        WordSerienbriefStarten(e.ausgabedatei, vorlage, e.trennzeichen, e.textBegrenzer);
    return ok;
}
