/*
 * Shows and stores the program settings in a form of eight stacked pages beside a tree, hosted
 * either by the docked settings mode or by a modal dialog. Load copies the settings object into
 * the controls and Save copies them back, after checking the numbers and with the global values
 * left out for users without the right. Both hosts leave through FormCloseQuery, which saves. Some
 * handlers act at once instead: style and symbols, the e-mail method and the subject group
 * colours. The context passed in takes precedence over the program's global objects, which serve
 * as the fallback.
 */
#include "mainwindow/options/optionen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/fileutils.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schuelerliste.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/folderdialogs.h"
#include "ui/formhelpers.h"
#include "ui/gridfieldselector.h"
#include "ui/iconhandler.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace optionen {

namespace {

// Holds the registered account dialog. A function-local static is built on first use, so a
// registration made while other static objects are still being constructed finds it ready. It
// stays empty until EmailKontoDialogRegistrieren fills it.
TEmailKontoDialog &kontoDialog()
{
    static TEmailKontoDialog d;
    return d;
}

const char *const kSmtp = "Direkt über SMTP";
// Margin in pixels around the tree and the page area; LayoutAnpassen counts it three times when
// both stand side by side: left, between and right.
const int kRand = 4;
// Upper limit for the width of the page area, so that the fields do not stretch across a wide
// window.
const int kSeitenBreite = 760;

QCheckBox *box(QLayout *layout, const QString &text)
{
    auto *c = new QCheckBox(text);
    layout->addWidget(c);
    return c;
}

// Adds a labelled line edit. The label is handed out for rows that are hidden later: hiding the
// edit alone would leave its label standing.
QLineEdit *zeile(QFormLayout *form, const QString &text, QLabel **label = nullptr)
{
    auto *e = new QLineEdit;
    auto *l = new QLabel(text);
    form->addRow(l, e);
    if (label)
        *label = l;
    return e;
}

// The controls in inhalt were created without a parent; setLayout gives them to the group box, and
// adding the box to the page hands over ownership from there. A layout passed in must therefore
// not belong to a widget already.
QGroupBox *gruppe(QVBoxLayout *seite, const QString &titel, QLayout *inhalt)
{
    auto *g = new QGroupBox(titel);
    g->setLayout(inhalt);
    seite->addWidget(g);
    return g;
}

// The stored colours are the Windows form: red + 256 * green + 65536 * blue; a negative value
// names a system colour, the window text.
QColor farbeAus(qint64 wert, const QPalette &palette)
{
    if (wert < 0)
        return palette.color(QPalette::WindowText);
    // Red sits in the lowest byte: 33023 is 255 + 256 * 128, so it gives red 255, green 128, blue
    // 0. Reading it as the usual RRGGBB number would swap red and blue.
    return QColor(int(wert & 0xff), int((wert >> 8) & 0xff), int((wert >> 16) & 0xff));
}

// Closed once the handler that asked has returned: the window may free this form.
void schliessenSpaeter(QPointer<QWidget> fenster)
{
    // Checked twice: now, because invokeMethod needs an object, and again in the queued call,
    // because the window may have gone by then. A null window makes the whole call a no-op, which
    // StilGeaendert relies on.
    if (fenster)
        QMetaObject::invokeMethod(
            fenster.data(),
            [fenster] {
                if (fenster)
                    fenster->close();
            },
            Qt::QueuedConnection);
}

// The plug-in ini of the plug-in folder, its name found without regard to case; empty when none.
QString pluginIni(TTessilSettings &s)
{
    const QDir ordner(s.PluginDir());
    // On a file system that tells case apart several spellings can match; the first one in the
    // listing is taken.
    const QStringList treffer =
        ordner.entryList({QStringLiteral("TessilPlugins.ini")}, QDir::Files); // name filters ignore case
    return treffer.isEmpty() ? QString() : ordner.filePath(treffer.first());
}

// The form of the settings mode while it exists (one per main window).
QPointer<Tfrm_TessilOptionen> &gedocktesFormular()
{
    // The QPointer becomes null by itself when the form is destroyed, so nobody has to reset it,
    // and OptionenUebernehmen can tell from it whether a docked form exists.
    static QPointer<Tfrm_TessilOptionen> form;
    return form;
}

// Inverse of farbeAus: red 255, green 128, blue 0 becomes 255 + 32768 + 0 = 33023. The largest
// result is 16777215, so a chosen colour never turns negative and is never mistaken for a system
// colour.
qint32 farbeWert(const QColor &c)
{
    return qint32(c.red() + 256 * c.green() + 65536 * c.blue());
}

QString zahl(qint64 v)
{
    return QString::number(v);
}

// Folder fields: the stored form with backslashes, shown as stored.
QString ohneTrenner(QString s)
{
    // Several trailing separators go as well, "D:\Dok\\" becomes "D:\Dok". The last remaining
    // character is kept, so a lone "/" stays the root instead of turning into an empty entry.
    while (s.size() > 1 && (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'))))
        s.chop(1);
    return s;
}

// Counterpart of ohneTrenner, used for the backup folder. An empty text stays empty: with a
// backslash added, "no folder chosen" would become a path to the root.
QString mitTrenner(const QString &s)
{
    if (s.isEmpty() || s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')))
        return s;
    return s + QLatin1Char('\\');
}

} // namespace

// Replaces a dialog registered before. A form that is already open shows or hides its account
// button at the next sichtbarkeitenSetzen, not right away.
void EmailKontoDialogRegistrieren(TEmailKontoDialog dialog)
{
    kontoDialog() = std::move(dialog);
}

TEmailKontoDialog EmailKontoDialog()
{
    return kontoDialog();
}

bool EmailKontoDialogRegistriert()
{
    return bool(kontoDialog());
}

// Hands out a reference so that Load reads and Save assigns through the same function. Which
// variable it refers to depends on whether a current student exists at the time of the call, so
// use the result at once and do not keep it.
bool &SchuelerNamenPruefen()
{
    // the current student's own flag: that is what checks the name of a new student
    static bool ohneSchueler = false;
    return AktSchueler ? AktSchueler->PruefeName : ohneSchueler;
}

// Works like SchuelerNamenPruefen: a reference to the settings' field, or to a local stand-by
// while no settings exist. It looks at the global TessilSettings, not at the settings passed in
// the form's context.
QString &MindestnoteGeholteFaecher()
{
    // the settings' value when they exist; the dialogs of concluded subjects read it there
    static QString note;
    return TessilSettings ? TessilSettings->FMindestNoteAbgeschlFach : note;
}

// Builds the controls but loads no values into them; those arrive with FormShow, which a host has
// to call. The label heights are scaled last, since the labels must exist by then.
Tfrm_TessilOptionen::Tfrm_TessilOptionen(const TOptionenKontext &kontext, QWidget *parent)
    : QWidget(parent), m_k(kontext)
{
    setObjectName(QStringLiteral("frm_TessilOptionen"));
    setWindowTitle(QStringLiteral("Programm-Einstellungen"));
    aufbauen();
    ui::ScaleLabelHeights(this);
}

Tfrm_TessilOptionen::~Tfrm_TessilOptionen() = default;

// The context's object wins, then the global one. It is looked up on every call and may be null,
// hence the checks in the callers.
TTessilSettings *Tfrm_TessilOptionen::settings() const
{
    return m_k.Einstellungen ? m_k.Einstellungen : TessilSettings;
}

TMtnUser *Tfrm_TessilOptionen::user() const
{
    return m_k.Benutzer ? m_k.Benutzer : MtnUser;
}

// Without a context connection the data module's is used. Callers must expect null as well as a
// connection that is not open.
db::Connection *Tfrm_TessilOptionen::connection() const
{
    if (m_k.Verbindung)
        return m_k.Verbindung;
    return DM1 ? DM1->connection() : nullptr;
}

// The fallback looks the text catalogue up by name; the result may be null, and Load then shows
// empty texts while Save skips them.
TTextDateien *Tfrm_TessilOptionen::texte() const
{
    return m_k.Texte ? m_k.Texte : KatalogObjektAls<TTextDateien>(QStringLiteral("TextDateienObjekt"));
}

// The table of subject groups, shared with the rest of the program when it comes from DM_REST.
// Code that walks through it here therefore restores the position afterwards.
db::MemTable *Tfrm_TessilOptionen::fachgruppen() const
{
    if (m_k.Fachgruppen)
        return m_k.Fachgruppen;
    return rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
}

// Short code of the school form, on which the visibility of many fields and some branches of Save
// depend. Without context and settings it is empty.
QString Tfrm_TessilOptionen::schulform() const
{
    if (!m_k.Schulform.isEmpty())
        return m_k.Schulform;
    return settings() ? settings()->FSchulformKrz : QString();
}

// A callback in the context decides alone; the user object is then not asked, even when the
// callback says no.
bool Tfrm_TessilOptionen::istAdmin() const
{
    if (m_k.IstAdmin)
        return m_k.IstAdmin();
    const TMtnUser *u = user();
    return u && u->LoggedIn() && u->IsAdmin();
}

// Administrators hold every right, so neither the callback nor the user is asked for them.
// Otherwise the callback decides if set, and last the user, who must be logged in.
bool Tfrm_TessilOptionen::recht(int id) const
{
    if (istAdmin())
        return true;
    if (m_k.Darf)
        return m_k.Darf(id);
    const TMtnUser *u = user();
    return u && u->LoggedIn() && u->Darf(id);
}

// Gate for the global pages, used by SelectMode, sichtbarkeitenSetzen, Save and the e-mail
// handlers. For an administrator recht(62) is true too, because recht tests that first.
bool Tfrm_TessilOptionen::darfGlobal() const
{
    return GlobaleSeitenErlaubt(istAdmin(), recht(62));
}

// ------------------------------------------------------------------ building

void Tfrm_TessilOptionen::aufbauen()
{
    // sbMain has no layout of its own: the tree and the scroll area are placed by LayoutAnpassen,
    // which runs on each resize through the event filter. A layout added here would compete with
    // those positions.
    sbMain = new QWidget(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(0, 0, 0, 0);
    haupt->addWidget(sbMain);

    tvSeiten = new QTreeWidget(sbMain);
    tvSeiten->setObjectName(QStringLiteral("tvSeiten"));
    tvSeiten->setHeaderHidden(true);
    tvSeiten->setFixedWidth(220);
    // A null parent makes a top-level node of the tree.
    auto knoten = [this](QTreeWidgetItem *eltern, const QString &text) {
        auto *k = eltern ? new QTreeWidgetItem(eltern, {text}) : new QTreeWidgetItem(tvSeiten, {text});
        return k;
    };
    // One slot per page, indexed by TOptionenSeite. The page of texts gets no node, so its slot
    // stays null and lookups have to allow for that.
    m_knoten.resize(8);
    m_knoten[int(TOptionenSeite::Individuell)] =
        knoten(nullptr, QStringLiteral("Individuelle Einstellungen"));
    QTreeWidgetItem *global = knoten(nullptr, QStringLiteral("Globale Einstellungen"));
    m_knoten[int(TOptionenSeite::Allgemein)] = knoten(global, QStringLiteral("Allgemeines"));
    m_knoten[int(TOptionenSeite::FaecherNoten)] = knoten(global, QStringLiteral("Fächer, Noten"));
    m_knoten[int(TOptionenSeite::Dokumente)] = knoten(global, QStringLiteral("Dokumentenverwaltung"));
    m_knoten[int(TOptionenSeite::Email)] = knoten(global, QStringLiteral("E-Mail-Versand"));
    m_knoten[int(TOptionenSeite::Reports)] = knoten(global, QStringLiteral("Reporteinstellungen"));
    m_knoten[int(TOptionenSeite::Plugins)] = knoten(nullptr, QStringLiteral("Plugins"));
    // The group node has no page of its own; a click on it opens the general page. It is not in
    // m_knoten and gets its number here instead of in the loop.
    global->setData(0, Qt::UserRole, int(TOptionenSeite::Allgemein));
    for (int i = 0; i < m_knoten.size(); ++i)
        if (m_knoten[i])
            m_knoten[i]->setData(0, Qt::UserRole, i);
    tvSeiten->expandAll();
    connect(tvSeiten, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { baumKlick(item); });

    sbSeiten = new QScrollArea(sbMain);
    sbSeiten->setObjectName(QStringLiteral("sbSeiten"));
    sbSeiten->setFrameShape(QFrame::NoFrame);
    sbSeiten->setWidgetResizable(true);
    stSeiten = new QStackedWidget;
    sbSeiten->setWidget(stSeiten);
    // The order must match the values of TOptionenSeite, because seiteZeigen uses the enum value
    // as the stack index. A page inserted in the middle would shift the ones behind it.
    stSeiten->addWidget(seiteIndividuell());
    stSeiten->addWidget(seiteAllgemein());
    stSeiten->addWidget(seiteFaecher());
    stSeiten->addWidget(seiteDokumente());
    stSeiten->addWidget(seiteEmail());
    stSeiten->addWidget(seiteReports());
    stSeiten->addWidget(seiteTexte());
    stSeiten->addWidget(seitePlugins());
    for (int i = 0; i < stSeiten->count(); ++i)
        stSeiten->widget(i)->setContentsMargins(kRand, kRand, kRand, kRand);
    stSeiten->setCurrentIndex(0);
    // Installed after tree and pages exist: the filter calls LayoutAnpassen, which uses both.
    sbMain->installEventFilter(this);
    // Beside the backstage menu, which offers the same pages, the pages alone must fit.
    sbMain->setMinimumSize(seitenMindestbreite() + 2 * kRand, 400);
    // Runs last, since it touches controls on nearly every page and would meet null pointers if a
    // page were still to be built.
    sichtbarkeitenSetzen();
}

QWidget *Tfrm_TessilOptionen::seiteIndividuell()
{
    // Two tabs: the general one at index 0 and the quick report access at index 1.
    // sichtbarkeitenSetzen addresses the second by that index, so a new tab belongs behind them.
    pcIndividuell = new QTabWidget;
    auto *allg = new QWidget;
    auto *seite = new QVBoxLayout(allg);

    auto *indiv = new QVBoxLayout;
    chbxAutoIndividual = box(indiv, QStringLiteral("Bei Schülerwechsel immer Individualseite anzeigen"));
    chbxGridRowLines = box(indiv, QStringLiteral("In Tabellen horiz. Gitterlinien zeigen"));
    chbxGridColLines = box(indiv, QStringLiteral("In Tabellen vert. Gitterlinien zeigen"));
    chbxAutoEditDisabled = box(indiv, QStringLiteral("Autoedit-Funktion für Individualdaten deaktivieren"));
    chbxKurslehrer = box(indiv, QStringLiteral("Zusätzliche Kurslehrer in Leistungsdaten anzeigen"));
    chbxStatusWechsel =
        box(indiv, QStringLiteral("Status-Wechsel ohne vorherige Filterung auf Ziel-Status ermöglichen"));
    chbxCloseConfirm = box(indiv, QStringLiteral("Bei Programmende immer nachfragen"));
    chbxSchnellfilter = box(indiv, QStringLiteral("Schnellfilter aus Tessil2 verwenden"));
    chbxFoto = box(indiv, QStringLiteral("Schülerfoto zeigen"));
    gruppe(seite, QStringLiteral("Individuelle Einstellungen"), indiv);

    auto *oberflaeche = new QFormLayout;
    cbxStil = new QComboBox;
    cbxSymbole = new QComboBox;
    btnStatistikFarbe = new QPushButton;
    btnStatistikFarbe->setFixedWidth(120);
    oberflaeche->addRow(QStringLiteral("Stil"), cbxStil);
    oberflaeche->addRow(QStringLiteral("Symbole"), cbxSymbole);
    oberflaeche->addRow(QStringLiteral("Farbe für statistikrelevante Felder "), btnStatistikFarbe);
    gruppe(seite, QStringLiteral("Benutzeroberfläche"), oberflaeche);
    // currentIndexChanged also fires when the program fills the lists; stileFuellen sets
    // m_stilFuellen meanwhile, so that StilGeaendert does not take this for a choice of the user.
    connect(cbxStil, &QComboBox::currentIndexChanged, this, [this] { StilGeaendert(); });
    connect(cbxSymbole, &QComboBox::currentIndexChanged, this, [this] { StilGeaendert(); });
    connect(btnStatistikFarbe, &QPushButton::clicked, this, [this] {
        // A cancelled choice changes nothing. A new colour goes to m_statistikFarbe and the
        // button; the settings receive it in Save.
        const QVariant c = ui::askColor(this, farbeAus(m_statistikFarbe, palette()));
        if (c.isValid() && c.value<QColor>().isValid()) {
            m_statistikFarbe = farbeWert(c.value<QColor>());
            farbeAnzeigen();
        }
    });

    auto *andere = new QVBoxLayout;
    btnReset = new QPushButton(QStringLiteral("Individuelle Einstellungen (Report-Explorer, Tabellen-Layout) "
                                              "zurücksetzen"));
    btnEmailKonto = new QPushButton(QStringLiteral("E-Mail-Kontodaten bearbeiten"));
    andere->addWidget(btnReset);
    andere->addWidget(btnEmailKonto);
    gruppe(seite, QStringLiteral("Andere"), andere);
    connect(btnReset, &QPushButton::clicked, this, [this] { EinstellungenZuruecksetzen(); });
    connect(btnEmailKonto, &QPushButton::clicked, this, [this] { EmailKontoBearbeiten(); });

    auto *spalten = new QVBoxLayout;
    lstSpalten = new QListWidget;
    lstSpalten->setMinimumHeight(160);
    spalten->addWidget(lstSpalten);
    // The box is kept because it is hidden as a whole when column choice is not allowed or the
    // context has no field selector.
    gbSpalten = gruppe(seite, QStringLiteral("Sichtbare Spalten bei Schüleransicht-Tabelle"), spalten);
    seite->addStretch();
    pcIndividuell->addTab(allg, QStringLiteral("Allgemeines"));

    auto *qa = new QWidget;
    auto *grid = new QGridLayout(qa);
    grid->addWidget(new QLabel(QStringLiteral("Schaltertext")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Report-Vorlage")), 0, 2);
    // Ten slots, the number Load and Save count to as well. Grid row 0 holds the headings, so slot
    // i stands in row i + 1; the lambda copies i, as the loop variable is gone when the button is
    // clicked.
    for (int i = 0; i < 10; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1)), i + 1, 0);
        edtQACaption[i] = new QLineEdit;
        edtQAVorlage[i] = new QLineEdit;
        auto *wahl = new QPushButton(QStringLiteral("…"));
        wahl->setFixedWidth(28);
        grid->addWidget(edtQACaption[i], i + 1, 1);
        grid->addWidget(edtQAVorlage[i], i + 1, 2);
        grid->addWidget(wahl, i + 1, 3);
        connect(wahl, &QPushButton::clicked, this, [this, i] {
            QString start;
            // Starts in the same subfolder that FormShow creates when quick access is allowed;
            // without settings the start folder is empty.
            if (TTessilSettings *s = settings())
                start = s->StandardReportDir() + QStringLiteral("/Schnellzugriff");
            const QString datei = ui::askOpenFileName(this, QStringLiteral("Report-Vorlage"), start,
                                                      QStringLiteral("ReportVorlagen (*.rtm)"));
            if (!datei.isEmpty())
                edtQAVorlage[i]->setText(datei);
        });
    }
    // Row 11 is the first one below the ten slots and takes up the spare height, keeping the rows
    // together at the top.
    grid->setRowStretch(11, 1);
    pcIndividuell->addTab(qa, QStringLiteral("Report-Schnellzugriff"));
    pcIndividuell->setCurrentIndex(0);
    return pcIndividuell;
}

QWidget *Tfrm_TessilOptionen::seiteAllgemein()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    auto *allg = new QVBoxLayout;
    chbxDatumPruefen =
        box(allg, QStringLiteral("Automatische Plausibilitätsprüfung von Datumswerten bei Änderung "
                                 "von Schülerdaten"));
    chbxNamePruefen = box(allg, QStringLiteral("Bei Neueingabe prüfen, ob Schülername schon vorhanden"));
    chbxGeburtsort = box(allg, QStringLiteral("Bei Neueingaben Geburtsort aus Wohnort übernehmen"));
    chbxStaatAdjektiv = box(allg, QStringLiteral("Für Nationalitäten Adjektive verwenden"));
    chbxTelefon = box(allg, QStringLiteral("Telefonliste automatisch ergänzen"));
    chbxExterne = box(allg, QStringLiteral("Externe Schüler in Standardfilter wie Aktive behandeln"));
    chbxPrivateStatistik =
        box(allg, QStringLiteral("Statistik-Datenbank (StatistikDB.mdb) benutzerbezogen speichern"));
    chbxTeamTeaching = box(allg, QStringLiteral("\"Teamteaching\" ermöglichen"));
    chbxAbiGesperrt = box(allg, QStringLiteral("Gruppenprozesse für Abitur gesperrt"));
    chbxErzieher = box(allg, QStringLiteral("Bei Volljährigkeit das Feld \"Anschreiben\" bei "
                                            "Erziehungsberechtigten deaktivieren"));
    gruppe(seite, QStringLiteral("Allgemeines"), allg);

    auto *sonst = new QFormLayout;
    edtBeginnNummern = zeile(sonst, QStringLiteral("Beginn Nummernbereich für Ausweisnummern"));
    edtTelVorwahl = zeile(sonst, QStringLiteral("Vorwahl für Telefonanlage"));
    edtMaxPixel = zeile(sonst, QStringLiteral("Fotos skalieren auf (Pixel)"));
    auto *backup = new QHBoxLayout;
    edtBackup = new QLineEdit;
    auto *btnBackup = new QPushButton(QStringLiteral("…"));
    btnBackup->setFixedWidth(28);
    backup->addWidget(edtBackup);
    backup->addWidget(btnBackup);
    sonst->addRow(QStringLiteral("Sicherungsverzeichnis"), backup);
    connect(btnBackup, &QPushButton::clicked, this, [this] {
        // BrowseForFolder gets the present text and writes the choice into the same variable; the
        // field changes only when it returns true.
        QString ordner = edtBackup->text();
        if (ui::BrowseForFolder(QStringLiteral("Sicherungsverzeichnis auswählen"), QStringLiteral("Öffnen"),
                                ordner))
            edtBackup->setText(ordner);
    });
    gruppe(seite, QStringLiteral("Sonstiges"), sonst);

    auto *ansicht = new QVBoxLayout;
    chbxGewichtung = box(ansicht, QStringLiteral("Spalte \"Gewichtung\" bei Leistungsdaten anzeigen"));
    chbxFachMemo = box(ansicht, QStringLiteral("Fachbezogenes Bemerkungsfeld zeigen"));
    chbxFehlzeiten = box(ansicht, QStringLiteral("Karteireiter \"Fehlzeiten\" zeigen"));
    chbxFoerder = box(ansicht, QStringLiteral("Karteireiter \"Fördermaßnahmen\" zeigen"));
    chbxWeitereAdressen = box(ansicht, QStringLiteral("Karteireiter \"Weitere Adressen/Betriebe\" zeigen"));
    chbxGridLayout =
        box(ansicht, QStringLiteral("Individuelle Gestaltung der Schüler-Übersichtstabelle ermöglichen"));
    chbxSchuljahrWarnen =
        box(ansicht, QStringLiteral("Warnung \"Schuljahr korrekt?\" anzeigen (falls angebracht)"));
    chbxKAoA = box(ansicht, QStringLiteral("Karteireiter \"KAoA\" zeigen"));
    chbxQuartal = box(ansicht, QStringLiteral("Quartalsnoten zeigen"));
    chbxVermerke = box(ansicht, QStringLiteral("Karteireiter \"Vermerke\" zeigen"));
    gruppe(seite, QStringLiteral("Ansicht"), ansicht);

    auto *wv = new QFormLayout;
    chbxWVStart = new QCheckBox(QStringLiteral("Wiedervorlage bei Programmstart prüfen"));
    wv->addRow(chbxWVStart);
    edtWVErledigt = zeile(wv, QStringLiteral("Verfallszeit (in Tagen) für erledigte Einträge"));
    edtWVUeberfaellig = zeile(wv, QStringLiteral("Verfallszeit (in Tagen) für überfällige Einträge"));
    gruppe(seite, QStringLiteral("Wiedervorlage"), wv);

    auto *kw = new QFormLayout;
    edtKennwortLaenge = zeile(kw, QStringLiteral("Minimale Länge (Zeichen)"));
    cbxKomplexitaet = new QComboBox;
    // The list starts at 1 but its index at 0, so Load subtracts one and Save adds one: complexity
    // 3 is index 2.
    cbxKomplexitaet->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    cbxKomplexitaet->setToolTip(QStringLiteral("z.B. Groß-/Kleinbuchstaben, Zahlen, Sonderzeichen"));
    kw->addRow(QStringLiteral("Komplexität (Anzahl unterschiedliche Zeichenarten)"), cbxKomplexitaet);
    gruppe(seite, QStringLiteral("Kennwortregeln"), kw);

    auto *orte = new QVBoxLayout;
    // One place name per line. Save trims the lines, drops empty ones and sorts the rest, so the
    // order typed here is not kept.
    memNachbarorte = new QPlainTextEdit;
    memNachbarorte->setMaximumHeight(100);
    orte->addWidget(memNachbarorte);
    gruppe(seite, QStringLiteral("Ortsnamen für Kelv-Straßenkatalog"), orte);
    seite->addStretch();
    return w;
}

QWidget *Tfrm_TessilOptionen::seiteFaecher()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    // Both lists of absence modes share these texts. The index itself is the stored mode, so new
    // entries may only go at the end, and the clamps in Load have to grow with them.
    const QStringList fehlzeitenModi{QStringLiteral("Aus den fachbezogenen Fehlstunden berechnen"),
                                     QStringLiteral("Aus den tagesbezogenen Fehlzeiten berechnen"),
                                     QStringLiteral("Eingabe der Gesamt-Fehlstunden")};
    auto *modus = new QFormLayout;
    cbxTLModus = new QComboBox;
    // Here too the index is the stored value: 0 for centrally prepared, 1 for individually created
    // entries.
    cbxTLModus->addItems({QStringLiteral("Teilleistungen werden zentral vom Admin vorbereitet"),
                          QStringLiteral("Teilleistungen können individuell angelegt werden")});
    modus->addRow(QStringLiteral("Eingabemodus für Teilleistungen"), cbxTLModus);
    cbxFehlzeitenModus = new QComboBox;
    cbxFehlzeitenModus->addItems(fehlzeitenModi);
    lblFehlzeitenModus = new QLabel(QStringLiteral("Modus für Gesamt-Fehlstunden"));
    modus->addRow(lblFehlzeitenModus, cbxFehlzeitenModus);
    cbxFehlzeitenModusS2 = new QComboBox;
    cbxFehlzeitenModusS2->addItems(fehlzeitenModi);
    lblFehlzeitenModusS2 = new QLabel(QStringLiteral("Sek II: Modus für Gesamt-Fehlstunden"));
    modus->addRow(lblFehlzeitenModusS2, cbxFehlzeitenModusS2);
    gruppe(seite, QStringLiteral("Eingabemodus"), modus);

    auto *fn = new QFormLayout;
    chbxErwNoten = new QCheckBox(QStringLiteral("Erweiterte Noten in Sek. I zulassen"));
    // The wording is the reverse of the stored flag FAbgeschlFaecherNurNumerisch: ticked means
    // that flag is false. Load and Save both negate it.
    chbxAbgeschlFaecher = new QCheckBox(QStringLiteral("Beim Holen abgeschlossener Fächer auch solche ohne "
                                                       "numerische Note  berücksichtigen"));
    chbxNotenAlle = new QCheckBox(QStringLiteral("Noteneingabe durch alle Beteiligten erlauben"));
    chbxNichtGemahnte5 = new QCheckBox(
        QStringLiteral("Eine nicht gemahnte 5 oder 6 bei Versetzungs-/Abschluss-Berechnung ignorieren"));
    chbxDoppelteFaecher = new QCheckBox(QStringLiteral("Doppelte Fächer in Leistungsdaten vermeiden"));
    chbxNotenGesperrt = new QCheckBox(QStringLiteral("Noteneingabe gesperrt"));
    for (QCheckBox *c : {chbxErwNoten, chbxAbgeschlFaecher, chbxNotenAlle, chbxNichtGemahnte5,
                         chbxDoppelteFaecher, chbxNotenGesperrt})
        fn->addRow(c);
    // The label is kept because the row appears for certain school forms only, and label and field
    // are switched together.
    edtMindestnote = zeile(fn, QStringLiteral("Mindestnote für geholte Fächer"), &lblMindestnote);
    gruppe(seite, QStringLiteral("Fächer, Noten"), fn);

    auto *mz = new QFormLayout;
    edtMaxZB = zeile(mz, QStringLiteral("Zeugnisbemerkungen"));
    edtMaxASV = zeile(mz, QStringLiteral("Arbeits- und Sozialverhalten"));
    edtMaxAUE = zeile(mz, QStringLiteral("Außerunterrichtliches Engagement"));
    edtMaxLELS = zeile(mz, QStringLiteral("Allg. Lernentwicklung"));
    edtMaxESF = zeile(mz, QStringLiteral("Übergangsempfehlung JG. 5"), &lblMaxESF);
    gruppe(seite, QStringLiteral("Maximale Zeichenzahl für Bemerkungen"), mz);

    auto *farben = new QVBoxLayout;
    grdFarben = new QTableWidget(0, 2);
    grdFarben->setHorizontalHeaderLabels({QStringLiteral("Fächergruppe"), QStringLiteral("Farbe")});
    // Typing into the cells is off: the number in the colour column is hidden by its own colour,
    // and a change has to reach the table through FarbeWaehlen.
    grdFarben->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFarben->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFarben->verticalHeader()->hide();
    grdFarben->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdFarben->setMinimumHeight(180);
    farben->addWidget(grdFarben);
    farben->addWidget(
        new QLabel(QStringLiteral("Farbdialog durch Doppelklick in Spalte \"Farbe\" aufrufen")));
    auto *wichtig =
        new QLabel(QStringLiteral("Wichtig: Änderungen der Farbeinstellungen haben nur Auswirkungen "
                                  "in Tessil3, nicht aber im Web-Client!"));
    wichtig->setWordWrap(true);
    farben->addWidget(wichtig);
    btnFarbenReset = new QPushButton(QStringLiteral("Auf Standardeinstellungen zurücksetzen"));
    farben->addWidget(btnFarbenReset, 0, Qt::AlignLeft);
    gruppe(seite, QStringLiteral("Farbeinstellungen für Fächergruppen"), farben);
    // A double click on the name column does nothing; only column 1 opens the colour choice.
    connect(grdFarben, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 1)
            FarbeWaehlen(row);
    });
    connect(btnFarbenReset, &QPushButton::clicked, this, [this] { FarbenZuruecksetzen(); });
    seite->addStretch();
    return w;
}

QWidget *Tfrm_TessilOptionen::seiteDokumente()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    auto *dok = new QGridLayout;
    chbxDokVerwaltung = new QCheckBox(QStringLiteral("Dokumentenverwaltung verwenden"));
    dok->addWidget(chbxDokVerwaltung, 0, 0, 1, 3);
    lblDokVerzeichnis = new QLabel(QStringLiteral("Dokumentenverzeichnis"));
    edtDokVerzeichnis = new QLineEdit;
    btnDokVerzeichnis = new QPushButton(QStringLiteral("…"));
    btnDokVerzeichnis->setFixedWidth(28);
    dok->addWidget(lblDokVerzeichnis, 1, 0);
    dok->addWidget(edtDokVerzeichnis, 1, 1);
    dok->addWidget(btnDokVerzeichnis, 1, 2);
    lblDokMaske = new QLabel(QStringLiteral("Dateimaske"));
    edtDokMaske = new QLineEdit;
    btnDokMaske = new QPushButton(QStringLiteral("Dateimaske bearbeiten"));
    dok->addWidget(lblDokMaske, 2, 0);
    dok->addWidget(edtDokMaske, 2, 1);
    dok->addWidget(btnDokMaske, 2, 2);
    btnDokAnlegen = new QPushButton(QStringLiteral("Dokumentenverzeichnisse für alle Schüler anlegen"));
    dok->addWidget(btnDokAnlegen, 3, 0, 1, 3, Qt::AlignLeft);
    chbxDokNeuaufnahme =
        new QCheckBox(QStringLiteral("Auch Status \"Neuaufnahme\" und \"Warteliste\" berücksichtigen"));
    chbxDokAbgaenger = new QCheckBox(QStringLiteral("Auch Status \"Abschluss/Abgänger\" berücksichtigen"));
    dok->addWidget(chbxDokNeuaufnahme, 4, 0, 1, 3);
    dok->addWidget(chbxDokAbgaenger, 5, 0, 1, 3);
    pbDokumente = new QProgressBar;
    pbDokumente->hide();
    dok->addWidget(pbDokumente, 6, 0, 1, 3);
    gruppe(seite, QStringLiteral("Dokumentenverwaltung"), dok);

    auto *zeugnis = new QHBoxLayout;
    zeugnis->addWidget(new QLabel(QStringLiteral("Zeugnisverzeichnis")));
    edtZeugnisVerzeichnis = new QLineEdit;
    btnZeugnisVerzeichnis = new QPushButton(QStringLiteral("…"));
    btnZeugnisVerzeichnis->setFixedWidth(28);
    zeugnis->addWidget(edtZeugnisVerzeichnis);
    zeugnis->addWidget(btnZeugnisVerzeichnis);
    gruppe(seite, QStringLiteral("Zeugnisausgabe als PDF"), zeugnis);
    seite->addStretch();

    // Switches the fields for folder and mask with the main check box. The button that creates the
    // folders and its two status boxes are not in the list and stay usable.
    auto freigeben = [this] {
        const bool an = chbxDokVerwaltung->isChecked();
        for (QWidget *c :
             std::initializer_list<QWidget *>{lblDokVerzeichnis, edtDokVerzeichnis, btnDokVerzeichnis,
                                              lblDokMaske, edtDokMaske, btnDokMaske})
            c->setEnabled(an);
    };
    connect(chbxDokVerwaltung, &QCheckBox::toggled, this, freigeben);
    // toggled fires only on a change, and the box starts unchecked; without this call the fields
    // would stay enabled until the first click.
    freigeben();
    connect(btnDokVerzeichnis, &QPushButton::clicked, this, [this] {
        QString ordner = edtDokVerzeichnis->text();
        if (ui::BrowseForFolder(QStringLiteral("Verzeichnis für Dokumentenverwaltung auswählen"),
                                QStringLiteral("Öffnen"), ordner))
            edtDokVerzeichnis->setText(ordner);
    });
    connect(btnZeugnisVerzeichnis, &QPushButton::clicked, this, [this] {
        QString ordner = edtZeugnisVerzeichnis->text();
        if (ui::BrowseForFolder(QStringLiteral("Verzeichnis für Zeugnisausgabe auswählen"),
                                QStringLiteral("Öffnen"), ordner))
            edtZeugnisVerzeichnis->setText(ordner);
    });
    connect(btnDokMaske, &QPushButton::clicked, this, [this] {
        // An empty result leaves the present mask alone, so this dialog cannot clear it; emptying
        // the field by hand still works.
        const QString maske = ui::FileMaskDialog(edtDokMaske->text());
        if (!maske.isEmpty())
            edtDokMaske->setText(maske);
    });
    connect(btnDokAnlegen, &QPushButton::clicked, this, [this] { DokumentenordnerAnlegen(); });
    return w;
}

QWidget *Tfrm_TessilOptionen::seiteEmail()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    auto *mail = new QFormLayout;
    cbxEmailVerfahren = new QComboBox;
    // Index 1 means SMTP. emailGruppeAnpassen, Save and EmailVerfahrenGewaehlt test for this
    // number, so the order of the two entries is fixed.
    cbxEmailVerfahren->addItems(
        {QStringLiteral("Aufruf des Standard-E-Mail-Programmes"), QString::fromUtf8(kSmtp)});
    mail->addRow(QStringLiteral("Verfahren zum Versenden der E-Mails"), cbxEmailVerfahren);
    chbxBCC = new QCheckBox(QStringLiteral("Bei Sammel-E-Mails Adressen als BCC eintragen"));
    chbxSchulMail = new QCheckBox(QStringLiteral("Bei Schülern bevorzugt schulische Mail-Adresse verwenden"));
    chbxDienstMail =
        new QCheckBox(QStringLiteral("Bei Lehrkräften bevorzugt dienstliche Mail-Adresse verwenden"));
    chbxSimpleMAPI = new QCheckBox(QStringLiteral("Simple MAPI verwenden"));
    for (QCheckBox *c : {chbxBCC, chbxSchulMail, chbxDienstMail, chbxSimpleMAPI})
        mail->addRow(c);
    gruppe(seite, QStringLiteral("E-Mail-Versand"), mail);

    auto *smtp = new QFormLayout;
    edtSmtpServer = zeile(smtp, QStringLiteral("SMTP-Server"));
    edtSmtpPort = zeile(smtp, QStringLiteral("SMTP-Port"));
    chbxSSL = new QCheckBox(QStringLiteral("SSL-Verschlüsselung benutzen"));
    chbxStartTLS = new QCheckBox(QStringLiteral("StartTSL verwenden"));
    smtp->addRow(chbxSSL);
    smtp->addRow(chbxStartTLS);
    gbSmtp = gruppe(seite, QStringLiteral("SMTP Daten"), smtp);
    seite->addStretch();
    // activated fires for a choice of the user, not for setCurrentIndex. Load can therefore set
    // the method without writing to the settings and calls emailGruppeAnpassen itself.
    connect(cbxEmailVerfahren, &QComboBox::activated, this, [this] { EmailVerfahrenGewaehlt(); });
    return w;
}

QWidget *Tfrm_TessilOptionen::seiteReports()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    auto *grund = new QFormLayout;
    chbxAlleFaecher = new QCheckBox(QStringLiteral("Auch Leistungsdaten ohne Noten laden"));
    chbxReligion = new QCheckBox(QStringLiteral("Religionslehre immer aufs Zeugnis"));
    grund->addRow(chbxAlleFaecher);
    grund->addRow(chbxReligion);
    edtSieAlter = zeile(grund, QStringLiteral("Alter, ab dem \"Sie\" in Briefanreden verwendet werden soll"));
    chbxSchnellzugriff = new QCheckBox(QStringLiteral("Schnellzugriff ermöglichen"));
    chbxFastReportView = new QCheckBox(QStringLiteral("Beschleunigten Verzeichnisaufbau verwenden"));
    grund->addRow(chbxSchnellzugriff);
    grund->addRow(chbxFastReportView);
    gruppe(seite, QStringLiteral("Grundeinstellungen"), grund);
    seite->addStretch();
    return w;
}

QWidget *Tfrm_TessilOptionen::seiteTexte()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    // The position stands for the text's number: field 0 holds text 1, field 2 holds text 3. Load
    // and Save add one accordingly, so reordering the titles would mix up the texts.
    const char *titel[3] = {"Emailversand Notendateien", "Passwortversand Lehrer", "Versand Reportdateien"};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QVBoxLayout;
        memTexte[i] = new QPlainTextEdit;
        memTexte[i]->setMinimumHeight(120);
        l->addWidget(memTexte[i]);
        gruppe(seite, QString::fromUtf8(titel[i]), l);
    }
    seite->addStretch();
    return w;
}

QWidget *Tfrm_TessilOptionen::seitePlugins()
{
    auto *w = new QWidget;
    auto *seite = new QVBoxLayout(w);
    auto *l = new QVBoxLayout;
    auto *hinweis =
        new QLabel(QStringLiteral("Wählen Sie hier die Plugins aus, die beim Programmstart geladen werden "
                                  "sollen. Änderungen werden erst nach Neustart des Programmes wirksam."));
    hinweis->setWordWrap(true);
    l->addWidget(hinweis);
    // Stays empty until pluginsFuellen reads the plug-in ini.
    lstPlugins = new QListWidget;
    l->addWidget(lstPlugins);
    gruppe(seite, QStringLiteral("Plugins"), l);
    seite->addStretch();
    return w;
}

// ------------------------------------------------------------------ pages

void Tfrm_TessilOptionen::SelectMode(int index)
{
    // Entry point for choices made outside the tree, such as the menu. The index is translated by
    // SeiteFuerIndex before rights are considered.
    TOptionenSeite seite = SeiteFuerIndex(index);
    if (!darfGlobal())
        seite = TOptionenSeite::Individuell; // the global pages stay closed without the right
    // m_seite alone cannot tell whether a page has been shown yet, so m_seiteGesetzt makes sure
    // that the first request always gets through.
    if (m_seiteGesetzt && seite == m_seite)
        return;
    // Only the docked form moves the program into the settings mode; in the dialog the mode must
    // stay as it is. A missing mode switcher is tolerated.
    if (TModeSwitcher *ms = m_k.Angedockt ? ModeSwitcher() : nullptr; ms && ms->Mode() != MODE_SETTINGS)
        ms->setMode(MODE_SETTINGS);
    seiteZeigen(seite);
}

void Tfrm_TessilOptionen::seiteZeigen(TOptionenSeite seite)
{
    // Set before the stack is switched, so that code running as a consequence already sees the new
    // page.
    m_seite = seite;
    m_seiteGesetzt = true;
    // Only the current page counts for the height, so that a short page shows no scroll bar.
    for (int i = 0; i < stSeiten->count(); ++i)
        stSeiten->widget(i)->setSizePolicy(i == int(seite) ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                           i == int(seite) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    stSeiten->setCurrentIndex(int(seite));
    // The size policies have just changed; the stack is resized now so that the new page's height
    // counts and not that of the page before.
    stSeiten->adjustSize();
    // Otherwise a page would open scrolled down as far as the previous one was.
    sbSeiten->verticalScrollBar()->setValue(0);
    // The texts page has no node; the tree then shows no selection instead of the one for the page
    // left behind.
    if (QTreeWidgetItem *k = m_knoten.value(int(seite)))
        tvSeiten->setCurrentItem(k);
    else
        tvSeiten->setCurrentItem(nullptr);
    // The page's size policies and the selection are settled now, so positions are worked out anew
    // even without a resize.
    LayoutAnpassen();
}

void Tfrm_TessilOptionen::baumKlick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Goes to the page directly, without the check for rights in SelectMode. This holds because
    // sichtbarkeitenSetzen hides the global nodes from users who may not open them.
    seiteZeigen(TOptionenSeite(item->data(0, Qt::UserRole).toInt()));
}

// Takes the widest page, not the current one: otherwise the tree could appear and vanish while the
// user moves between pages. It also sets the minimum width of the whole form.
int Tfrm_TessilOptionen::seitenMindestbreite() const
{
    int breite = 0;
    for (int i = 0; i < stSeiten->count(); ++i)
        breite = std::max(breite, stSeiten->widget(i)->minimumSizeHint().width());
    return breite;
}

void Tfrm_TessilOptionen::LayoutAnpassen()
{
    // Example: with the tree 220 wide and a widest page of 500, both need 220 + 500 + 12 = 732
    // pixels; at 731 the tree disappears and the pages get the full width less two margins.
    const QSize client = sbMain->size();
    // Where the tree and the widest page do not fit side by side, the pages take the whole width.
    const bool baum = client.width() >= tvSeiten->width() + seitenMindestbreite() + 3 * kRand;
    tvSeiten->setVisible(baum);
    if (!baum) {
        sbSeiten->setGeometry(kRand, kRand, client.width() - 2 * kRand, client.height() - 2 * kRand);
        return;
    }
    tvSeiten->setGeometry(kRand, kRand, tvSeiten->width(), client.height() - 2 * kRand);
    // With 1040 pixels 808 would remain beside the tree, limited to 760; with 900 pixels it is
    // 668. The lower bound of 200 keeps the width positive in a very narrow window.
    const int breite = std::min(kSeitenBreite, std::max(200, client.width() - tvSeiten->width() - 3 * kRand));
    sbSeiten->setGeometry(SeitenbereichLage(client, tvSeiten->width() + kRand, breite, kRand));
}

bool Tfrm_TessilOptionen::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched, not consumed: the base class result is returned, so sbMain still
    // handles its resize.
    if (watched == sbMain && event->type() == QEvent::Resize)
        LayoutAnpassen();
    return QWidget::eventFilter(watched, event);
}

void Tfrm_TessilOptionen::sichtbarkeitenSetzen()
{
    const QString sf = schulform();
    // Kept for the rest of the load: Load and pluginsFuellen read m_global to decide on texts and
    // plug-ins. Save asks darfGlobal again, so a right changed meanwhile counts there.
    m_global = darfGlobal();
    // The parent of the general page's node is the group node; hiding it takes the nodes for its
    // pages along.
    if (QTreeWidgetItem *global = m_knoten.value(int(TOptionenSeite::Allgemein)))
        global->parent()->setHidden(!m_global);
    // The plug-in page needs the global right and an ini file in the plug-in folder. The folder is
    // not searched without the right.
    bool plugins = false;
    if (m_global) {
        if (TTessilSettings *s = settings())
            plugins = !pluginIni(*s).isEmpty();
    }
    m_knoten[int(TOptionenSeite::Plugins)]->setHidden(!plugins);
    // A global page may still be open from an earlier visit when the right is gone; the form then
    // falls back to the user's own page.
    if (!m_global && m_seite != TOptionenSeite::Individuell)
        seiteZeigen(TOptionenSeite::Individuell);

    // A value in the context overrides the school object, false included. Without either the box
    // is hidden.
    chbxAbiGesperrt->setVisible(m_k.HatOberstufe.value_or(EigeneSchuleObj && EigeneSchuleObj->HatSII()));
    chbxErzieher->setVisible(ErzieherFeldSichtbar(sf));
    chbxGewichtung->setVisible(GewichtungSichtbar(sf));
    chbxFachMemo->setVisible(sf != QLatin1String("G"));
    chbxKAoA->setVisible(KAoASichtbar(sf));
    // School form G loses the three options about extended grades, concluded subjects and unwarned
    // fives, and gains the length limit for the recommendation. Save treats the same form
    // separately, so keep both places in step.
    const bool g = sf == QLatin1String("G");
    chbxErwNoten->setVisible(!g);
    chbxAbgeschlFaecher->setVisible(!g);
    chbxNichtGemahnte5->setVisible(!g);
    lblMindestnote->setVisible(MindestnoteSichtbar(sf));
    edtMindestnote->setVisible(MindestnoteSichtbar(sf));
    lblMaxESF->setVisible(g);
    edtMaxESF->setVisible(g);
    const int s2 = FehlzeitenS2Art(sf);
    lblFehlzeitenModus->setText(s2 == 1 ? QStringLiteral("Sek I: Modus für Gesamt-Fehlstunden")
                                        : QStringLiteral("Modus für Gesamt-Fehlstunden"));
    lblFehlzeitenModusS2->setText(s2 == 2 ? QStringLiteral("Gymn. OS: Modus für Gesamt-Fehlstunden")
                                          : QStringLiteral("Sek II: Modus für Gesamt-Fehlstunden"));
    lblFehlzeitenModusS2->setVisible(s2 != 0);
    cbxFehlzeitenModusS2->setVisible(s2 != 0);
    btnEmailKonto->setVisible(EmailKontoDialogRegistriert());
    const TTessilSettings *s = settings();
    // Follows the stored setting, not the check box on the reports page; a change made there shows
    // after saving and loading again.
    pcIndividuell->setTabVisible(1, s && s->FReportQuickAccess.Allow);
    // Needs both the school's permission and a field selector; a form opened without a student
    // list has none.
    gbSpalten->setVisible(s && s->FAllowGridLayout && m_k.Spaltenwahl);
    emailGruppeAnpassen();
}

void Tfrm_TessilOptionen::emailGruppeAnpassen()
{
    // A default SMTP server fixes the method: the choice is locked and the server fields are
    // hidden, although the combo box may stand on SMTP. The Simple MAPI box depends on the method
    // alone and disappears with SMTP.
    const TTessilSettings *s = settings();
    const bool standardServer = s && !s->FEmailDaten.DefaultSMTPServer.isEmpty();
    const bool smtp = cbxEmailVerfahren->currentIndex() == 1;
    cbxEmailVerfahren->setEnabled(!standardServer);
    gbSmtp->setVisible(smtp && !standardServer);
    chbxSimpleMAPI->setVisible(!smtp);
    btnEmailKonto->setText(smtp ? QStringLiteral("E-Mail-Kontodaten bearbeiten (SMTP)")
                                : QStringLiteral("E-Mail-Kontodaten bearbeiten"));
}

void Tfrm_TessilOptionen::farbeAnzeigen()
{
    // The colour goes through farbeAus, so a negative stored value appears as the window text
    // colour of the current palette. name() gives it as #rrggbb, which the style sheet accepts.
    const QColor c = farbeAus(m_statistikFarbe, palette());
    btnStatistikFarbe->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080; min-height: 18px;").arg(c.name()));
}

void Tfrm_TessilOptionen::stileFuellen()
{
    // Clearing, adding and selecting entries all raise currentIndexChanged. The flag must stay set
    // until the last selection is made, or merely opening the form would save a style and ask for
    // a restart.
    m_stilFuellen = true;
    cbxStil->clear();
    cbxSymbole->clear();
    QStringList stile;
    QStringList symbole;
    if (m_k.Symbole) {
        for (int i = 0; i < m_k.Symbole->InterfaceInfoCount(); ++i)
            stile << m_k.Symbole->GetInterfaceInfo(i)->Name;
        for (int i = 0; i < m_k.Symbole->IniFilesCount(); ++i)
            symbole << QFileInfo(m_k.Symbole->GetIniFiles(i)).completeBaseName();
    }
    // Used when there is no icon handler or it knows no styles, so that the list is never empty.
    // The symbols below get the same treatment on their own.
    if (stile.isEmpty())
        stile = {QStringLiteral("Luna"), QStringLiteral("Silver"), QStringLiteral("Light")};
    if (symbole.isEmpty())
        symbole = {QStringLiteral("Blue"), QStringLiteral("Color"), QStringLiteral("Mono")};
    cbxStil->addItems(stile);
    cbxSymbole->addItems(symbole);
    if (const TTessilSettings *s = settings()) {
        // indexOf returns -1 for a name that is not in the list; max turns this into 0, the first
        // entry.
        cbxStil->setCurrentIndex(std::max(0, int(stile.indexOf(s->FInterfaceSet))));
        QString aktuell = s->FIconsStyle;
        // The ini file in use outranks the stored name. Its base name is compared, since the list
        // was filled with base names too.
        if (m_k.Symbole && !m_k.Symbole->IniFile().isEmpty())
            aktuell = QFileInfo(m_k.Symbole->IniFile()).completeBaseName();
        cbxSymbole->setCurrentIndex(std::max(0, int(symbole.indexOf(aktuell))));
    }
    m_stilFuellen = false;
}

void Tfrm_TessilOptionen::pluginsFuellen()
{
    lstPlugins->clear();
    TTessilSettings *s = settings();
    // Cleared before this test, so entries from an earlier load do not remain when the right is
    // missing.
    if (!s || !m_global)
        return;
    const QString datei = pluginIni(*s);
    if (datei.isEmpty())
        return;
    const util::IniFile ini(datei);
    const QDir programm(util::GetExeDir());
    for (const auto &kv : ini.sectionValues(QStringLiteral("Plugins"))) {
        // Only a plain file name of the program folder counts.
        const QString name = QFileInfo(NormalizePath(kv.second)).fileName();
        // Entries whose file is not in the program folder are left out. The directory part of the
        // value has been dropped above, so "sub\a.dll" is looked up as a.dll next to the program.
        if (name.isEmpty() || !QFileInfo(programm.filePath(name)).isFile())
            continue;
        auto *item = new QListWidgetItem(kv.first, lstPlugins);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tfrm_TessilOptionen::farbenFuellen()
{
    // Emptied before the table is tested: without an active table the grid stays empty and shows
    // no old colours.
    grdFarben->setRowCount(0);
    db::MemTable *t = fachgruppen();
    if (!t || !t->isActive())
        return;
    // The table may be in use elsewhere, so its current record is remembered and restored after
    // the walk.
    const auto merk = t->bookmark();
    int zeile = 0;
    for (bool ok = t->first(); ok && !t->eof(); ok = t->next()) {
        grdFarben->insertRow(zeile);
        auto *text = new QTableWidgetItem(t->fieldByName(QStringLiteral("text"))->asString());
        // The key travels with the row, because FarbeWaehlen must find the record again without
        // relying on row and record having the same position.
        text->setData(Qt::UserRole, t->fieldByName(QStringLiteral("schluessel"))->asInteger());
        grdFarben->setItem(zeile, 0, text);
        auto *farbe = new QTableWidgetItem;
        const db::Field *f = t->fieldByName(QStringLiteral("fg_farbe"));
        // A group without a colour gets an empty, uncoloured cell, which can still be
        // double-clicked.
        if (!f->isNull()) {
            // 0 paints white; the text takes the cell's colour
            const QColor c = f->asInteger() == 0 ? QColor(Qt::white) : farbeAus(f->asLargeInt(), palette());
            farbe->setBackground(c);
            farbe->setForeground(c);
            farbe->setText(QString::number(f->asLargeInt()));
        }
        grdFarben->setItem(zeile, 1, farbe);
        ++zeile;
    }
    t->gotoBookmark(merk);
}

// ------------------------------------------------------------------ load and save

void Tfrm_TessilOptionen::FormShow()
{
    // A theme change can show the form anew. Loading then would replace input that has not been
    // saved yet.
    if (m_k.Symbole && m_k.Symbole->AppThemeChanging())
        return;
    Load();
    tvSeiten->expandAll();
    // The first visit starts with the user's own page; later ones keep the page shown last,
    // because the flag stays set.
    if (!m_seiteGesetzt)
        seiteZeigen(TOptionenSeite::Individuell);
    LayoutAnpassen();
    // Prepares the folder in which the choice of a report template starts. Load comes first, but
    // the permission read here is the stored one.
    if (TTessilSettings *s = settings(); s && s->FReportQuickAccess.Allow)
        QDir().mkpath(s->StandardReportDir() + QStringLiteral("/Schnellzugriff")); // failures ignored
}

// Fills all pages from the settings object, global ones included: without the right their nodes
// are hidden and Save does not write them back. Without settings the controls stay as they are.
void Tfrm_TessilOptionen::Load()
{
    TTessilSettings *s = settings();
    if (!s)
        return;
    // Has to come first: it refreshes m_global, on which the texts and plug-ins further down
    // depend.
    sichtbarkeitenSetzen();

    chbxAutoIndividual->setChecked(s->FAutoIndividual);
    chbxGridRowLines->setChecked(s->FPrivateSettings.RowLines);
    chbxGridColLines->setChecked(s->FPrivateSettings.ColLines);
    chbxAutoEditDisabled->setChecked(s->FPrivateSettings.AutoEditDisabled);
    chbxKurslehrer->setChecked(s->FPrivateSettings.KurslehrerZeigen);
    chbxStatusWechsel->setChecked(s->FStatusWechselOhneFilterung);
    chbxCloseConfirm->setChecked(s->FCloseWithConfirmIndividual);
    chbxSchnellfilter->setChecked(s->FPrivateSettings.SchnellfilterTessil2);
    chbxFoto->setChecked(s->FFotoOptionen.InHauptfensterZeigen);
    // The button has no value of its own; the member carries the colour until Save and
    // farbeAnzeigen paints it.
    m_statistikFarbe = s->FPrivateSettings.StatistikFarbe;
    farbeAnzeigen();
    for (int i = 0; i < 10; ++i) {
        edtQACaption[i]->setText(s->FReportQuickAccess.Captions.value(i));
        edtQAVorlage[i]->setText(s->FReportQuickAccess.Templates.value(i));
    }

    chbxDatumPruefen->setChecked(s->FDateCheck);
    chbxNamePruefen->setChecked(SchuelerNamenPruefen());
    chbxGeburtsort->setChecked(s->FGeburtsortUebernehmen);
    chbxStaatAdjektiv->setChecked(s->FStaatAdjektiv);
    chbxTelefon->setChecked(s->FTelNrErgaenzen);
    chbxExterne->setChecked(s->FExterneWieAktive);
    chbxPrivateStatistik->setChecked(s->FPrivatesStatistikVerzeichnis);
    chbxTeamTeaching->setChecked(s->FSchulOptionen.TeamTeaching);
    chbxAbiGesperrt->setChecked(s->FSchulOptionen.AbiGruppenprozesseGesperrt);
    // Where the box is hidden it is shown unticked regardless of the stored flag. Save leaves the
    // flag alone for those school forms, so nothing is lost by this.
    chbxErzieher->setChecked(ErzieherFeldSichtbar(schulform()) && s->FErzieherBeiVolljaehrigkeitDeaktivieren);
    edtBeginnNummern->setText(zahl(s->FAusweisBeginnNummernbereich));
    edtTelVorwahl->setText(s->FTelVorwahl);
    edtMaxPixel->setText(zahl(s->FMaxPixelFoto));
    edtBackup->setText(s->FBackupVerzeichnis);
    chbxGewichtung->setChecked(s->FZeigeGewichtung);
    chbxFachMemo->setChecked(s->FZeigeFachMemo);
    chbxFehlzeiten->setChecked(s->FAnzeigeOptionen.Fehlzeiten);
    chbxFoerder->setChecked(s->FAnzeigeOptionen.Foerdermassnahmen);
    chbxWeitereAdressen->setChecked(s->FAnzeigeOptionen.WeitereAdressen);
    chbxGridLayout->setChecked(s->FAllowGridLayout);
    chbxSchuljahrWarnen->setChecked(s->FSchuljahrWarnen);
    chbxKAoA->setChecked(s->FAnzeigeOptionen.KAoA);
    chbxQuartal->setChecked(s->FQuartalsnotenZeigen);
    chbxVermerke->setChecked(s->FAnzeigeOptionen.Vermerke);
    chbxWVStart->setChecked(s->FWiedervorlageOptionen.BeiProgrammstart);
    edtWVErledigt->setText(zahl(s->FWiedervorlageOptionen.ErledigtTage));
    edtWVUeberfaellig->setText(zahl(s->FWiedervorlageOptionen.UeberfaelligTage));
    edtKennwortLaenge->setText(zahl(s->FKennwortLaenge));
    // Stored 1 to 4 becomes index 0 to 3. A value outside is pulled to the nearest end: 0 selects
    // the first entry, 7 the last, where an unclamped index would leave the box without a
    // selection.
    cbxKomplexitaet->setCurrentIndex(std::clamp(s->FKennwortKomplexitaet - 1, 0, 3));
    memNachbarorte->setPlainText(s->FNachbarorte.join(QLatin1Char('\n')));

    // The three modes are clamped to their lists for the same reason; Save then writes the clamped
    // value back.
    cbxTLModus->setCurrentIndex(std::clamp(s->FTL_Modus, 0, 1));
    cbxFehlzeitenModus->setCurrentIndex(std::clamp(s->FFehlzeitenBerechnungsmodus, 0, 2));
    cbxFehlzeitenModusS2->setCurrentIndex(std::clamp(s->FFehlzeitenBerechnungsmodusS2, 0, 2));
    chbxErwNoten->setChecked(s->FErwNotenSI);
    chbxAbgeschlFaecher->setChecked(!s->FAbgeschlFaecherNurNumerisch);
    chbxNotenAlle->setChecked(s->FNoteneingabeAlle);
    chbxNichtGemahnte5->setChecked(s->FIgnNichtGemahnte5);
    chbxDoppelteFaecher->setChecked(s->FDoppelteFaecherVermeiden);
    chbxNotenGesperrt->setChecked(s->FSchulOptionen.NoteneingabeGesperrt);
    edtMindestnote->setText(MindestnoteGeholteFaecher());
    edtMaxZB->setText(zahl(s->FMaxZB));
    edtMaxASV->setText(zahl(s->FMaxASV));
    edtMaxAUE->setText(zahl(s->FMaxAUE));
    edtMaxLELS->setText(zahl(s->FMaxLELS));
    edtMaxESF->setText(zahl(s->FMaxESF));
    farbenFuellen();

    chbxDokVerwaltung->setChecked(s->FReportOptionen.DokumentenVerwaltung);
    edtDokVerzeichnis->setText(s->FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis);
    edtDokMaske->setText(s->FReportOptionen.DokumentenVerwaltung_Dateimaske);
    edtZeugnisVerzeichnis->setText(s->FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis);

    cbxEmailVerfahren->setCurrentIndex(s->FEmailDaten.SMTPMail ? 1 : 0);
    chbxBCC->setChecked(s->FEmailDaten.UseBCC);
    chbxSchulMail->setChecked(s->FEmailDaten.SchulMailAdresseBenutzen);
    chbxDienstMail->setChecked(s->FEmailDaten.DienstlicheMailAdresseBenutzen);
    chbxSimpleMAPI->setChecked(s->FEmailDaten.SimpleMAPI);
    // Server, port and encryption are shown just for the SMTP method. Otherwise the fields are
    // cleared, so details from an earlier load do not linger in the hidden group.
    if (s->FEmailDaten.SMTPMail) {
        edtSmtpServer->setText(s->FEmailDaten.SMTPServer);
        // A port of 0 means none stored and appears as an empty field, not as a number the check
        // in Save would have to deal with.
        edtSmtpPort->setText(s->FEmailDaten.SMTPPort > 0 ? zahl(s->FEmailDaten.SMTPPort) : QString());
        chbxSSL->setChecked(s->FEmailDaten.SMTPSSL);
        chbxStartTLS->setChecked(s->FEmailDaten.SMTPStartTLS);
    } else {
        edtSmtpServer->clear();
        edtSmtpPort->clear();
        chbxSSL->setChecked(false);
        chbxStartTLS->setChecked(false);
    }
    // Called after the method is set, because it reads the combo box and not the settings.
    emailGruppeAnpassen();

    chbxAlleFaecher->setChecked(s->FAlleFaecherAufZeugnis);
    chbxReligion->setChecked(s->FReligionImmerAufZeugnis);
    edtSieAlter->setText(zahl(s->SieAlter()));
    chbxSchnellzugriff->setChecked(s->FReportQuickAccess.Allow);
    chbxFastReportView->setChecked(s->FReportOptionen.FastReportView);

    // Without the global right no text object is fetched and the three fields are empty; Save
    // skips them under the same right, so the empty fields do not overwrite the stored texts.
    TTextDateien *t = m_global ? texte() : nullptr;
    for (int i = 0; i < 3; ++i)
        memTexte[i]->setPlainText(t ? t->TextByID(i + 1) : QString());

    pluginsFuellen();
    stileFuellen();
    // The column list is filled only if it may be used. Save takes an empty list as a sign that it
    // was not offered.
    lstSpalten->clear();
    if (s->FAllowGridLayout && m_k.Spaltenwahl)
        m_k.Spaltenwahl->ToCheckListBox(lstSpalten);
}

// Takes the controls over in one direction: first the checks, then the settings. False means that
// settings were missing or a check failed, and nothing has been changed by then; errors in later
// single steps are reported but do not turn the result to false.
bool Tfrm_TessilOptionen::Save()
{
    TTessilSettings *s = settings();
    if (!s)
        return false;
    const bool global = darfGlobal();
    // True when no default server is prescribed, so the user's server fields count. Both this and
    // the method chosen are read before anything is written.
    const bool eigenerServer = s->FEmailDaten.DefaultSMTPServer.isEmpty();
    const bool smtpGewaehlt = cbxEmailVerfahren->currentIndex() == 1;

    // Every number is checked before anything is taken over.
    TZahlFeld beginn{QStringLiteral("Beginn Nummernbereich für Ausweisnummern"),
                     edtBeginnNummern->text(),
                     0,
                     999999999,
                     true,
                     0};
    // A field carries its label, used to name it in a message, the text typed and the limits. The
    // list is handed to ZahlFelderPruefen and the same fields go through ZahlWert later, so check
    // and conversion share one definition.
    TZahlFeld pixel{QStringLiteral("Fotos skalieren auf (Pixel)"), edtMaxPixel->text(), 0, 500, true, 160};
    TZahlFeld erledigt{QStringLiteral("Verfallszeit (in Tagen) für erledigte Einträge"),
                       edtWVErledigt->text(), 0, 99999};
    TZahlFeld ueberfaellig{QStringLiteral("Verfallszeit (in Tagen) für überfällige Einträge"),
                           edtWVUeberfaellig->text(), 0, 99999};
    TZahlFeld kennwort{
        QStringLiteral("Minimale Länge (Zeichen)"), edtKennwortLaenge->text(), 0, 500, true, 8};
    TZahlFeld maxZB{QStringLiteral("Zeugnisbemerkungen"), edtMaxZB->text(), 0, 1000000, true, 0};
    TZahlFeld maxASV{QStringLiteral("Arbeits- und Sozialverhalten"), edtMaxASV->text(), 0, 1000000, true, 0};
    TZahlFeld maxAUE{
        QStringLiteral("Außerunterrichtliches Engagement"), edtMaxAUE->text(), 0, 1000000, true, 0};
    TZahlFeld maxLELS{QStringLiteral("Allg. Lernentwicklung"), edtMaxLELS->text(), 0, 1000000, true, 0};
    TZahlFeld maxESF{QStringLiteral("Übergangsempfehlung JG. 5"), edtMaxESF->text(), 0, 1000000, true, 0};
    TZahlFeld sieAlter{QStringLiteral("Alter, ab dem \"Sie\" in Briefanreden verwendet werden soll"),
                       edtSieAlter->text(),
                       0,
                       150,
                       true,
                       18};
    // Limited to 1 to 65535, the range of TCP ports that can be addressed.
    TZahlFeld port{QStringLiteral("SMTP-Port"), edtSmtpPort->text(), 1, 65535, true, 0};
    // Users without the global right cannot reach these fields, so a bad stored value there must
    // not keep them from saving their own settings.
    if (global) {
        QList<TZahlFeld> felder{beginn, pixel,  erledigt, ueberfaellig, kennwort, maxZB,
                                maxASV, maxAUE, maxLELS,  maxESF,       sieAlter};
        // The port is checked only when it will be used: with another method, or with a default
        // server, its field is hidden and an error in it could not be found.
        if (smtpGewaehlt && eigenerServer)
            felder << port;
        QString fehler = ZahlFelderPruefen(felder);
        // The next start would put the default in place of a folder that does not exist.
        const QString backup = edtBackup->text().trimmed();
        // A wrong number is reported first; the folder is looked at only if the numbers are fine.
        // Backslashes are turned in a copy for the test, the text stored later keeps them. An
        // empty entry is allowed.
        if (fehler.isEmpty() && !backup.isEmpty() &&
            !QFileInfo(QString(backup).replace(QLatin1Char('\\'), QLatin1Char('/'))).isDir())
            fehler = QStringLiteral("Das Sicherungsverzeichnis \"%1\" existiert nicht.").arg(backup);
        if (!fehler.isEmpty()) {
            ui::MessageDialog(fehler + QStringLiteral("\nDie Einstellungen wurden nicht gespeichert."),
                              ui::mtError, ui::mbOK);
            return false;
        }
    }

    // Has its own right, 73, apart from the global one. The colours were already put into the
    // table by FarbeWaehlen; this copies them into the settings' ini.
    if (recht(73) && fachgruppen()) {
        util::IniFile &ini = s->memini();
        // Erased first: a group that no longer has a colour writes no entry, and its old one would
        // survive otherwise.
        ini.eraseSection(QStringLiteral("Farben"));
        db::MemTable *t = fachgruppen();
        const auto merk = t->bookmark();
        for (bool ok = t->first(); ok && !t->eof(); ok = t->next()) {
            const db::Field *farbe = t->fieldByName(QStringLiteral("fg_farbe"));
            if (!farbe->isNull())
                ini.writeString(QStringLiteral("Farben"),
                                t->fieldByName(QStringLiteral("schluessel"))->asString(),
                                QString::number(farbe->asLargeInt()));
        }
        t->gotoBookmark(merk);
    }

    // User scope: the own settings.
    s->FAutoIndividual = chbxAutoIndividual->isChecked();
    s->FPrivateSettings.RowLines = chbxGridRowLines->isChecked();
    s->FPrivateSettings.ColLines = chbxGridColLines->isChecked();
    s->FPrivateSettings.AutoEditDisabled = chbxAutoEditDisabled->isChecked();
    s->FPrivateSettings.KurslehrerZeigen = chbxKurslehrer->isChecked();
    s->FStatusWechselOhneFilterung = chbxStatusWechsel->isChecked();
    s->FCloseWithConfirmIndividual = chbxCloseConfirm->isChecked();
    s->FPrivateSettings.SchnellfilterTessil2 = chbxSchnellfilter->isChecked();
    s->FFotoOptionen.InHauptfensterZeigen = chbxFoto->isChecked();
    s->FPrivateSettings.StatistikFarbe = m_statistikFarbe;
    // Still the stored permission, since the check box is taken over further down. The slots are
    // hidden without it and their stored texts stay untouched.
    if (s->FReportQuickAccess.Allow) {
        for (int i = 0; i < 10; ++i) {
            s->FReportQuickAccess.Captions[i] = edtQACaption[i]->text();
            s->FReportQuickAccess.Templates[i] = edtQAVorlage[i]->text();
        }
    }

    if (global) {
        s->FDateCheck = chbxDatumPruefen->isChecked();
        SchuelerNamenPruefen() = chbxNamePruefen->isChecked();
        s->FGeburtsortUebernehmen = chbxGeburtsort->isChecked();
        s->FStaatAdjektiv = chbxStaatAdjektiv->isChecked();
        s->FTelNrErgaenzen = chbxTelefon->isChecked();
        s->FExterneWieAktive = chbxExterne->isChecked();
        s->FPrivatesStatistikVerzeichnis = chbxPrivateStatistik->isChecked();
        // Load shows this box unticked where it is hidden; writing it back would wipe the stored
        // flag.
        if (ErzieherFeldSichtbar(schulform()))
            s->FErzieherBeiVolljaehrigkeitDeaktivieren = chbxErzieher->isChecked();
        s->FAusweisBeginnNummernbereich = BeginnNummernbereich(ZahlWert(beginn));
        s->FTelVorwahl = edtTelVorwahl->text();
        s->FMaxPixelFoto = int(ZahlWert(pixel));
        // Stored with a closing separator: "D:\Sicherung" becomes "D:\Sicherung\", while an empty
        // entry remains empty.
        s->FBackupVerzeichnis = mitTrenner(edtBackup->text().trimmed());
        s->FZeigeGewichtung = chbxGewichtung->isChecked();
        if (schulform() != QLatin1String("G"))
            s->FZeigeFachMemo = chbxFachMemo->isChecked();
        s->FAnzeigeOptionen.Fehlzeiten = chbxFehlzeiten->isChecked();
        s->FAnzeigeOptionen.Foerdermassnahmen = chbxFoerder->isChecked();
        s->FAnzeigeOptionen.WeitereAdressen = chbxWeitereAdressen->isChecked();
        s->FAllowGridLayout = chbxGridLayout->isChecked();
        s->FSchuljahrWarnen = chbxSchuljahrWarnen->isChecked();
        s->FAnzeigeOptionen.KAoA = chbxKAoA->isChecked();
        s->FQuartalsnotenZeigen = chbxQuartal->isChecked();
        s->FAnzeigeOptionen.Vermerke = chbxVermerke->isChecked();
        s->FWiedervorlageOptionen.BeiProgrammstart = chbxWVStart->isChecked();
        s->FWiedervorlageOptionen.ErledigtTage = int(ZahlWert(erledigt));
        s->FWiedervorlageOptionen.UeberfaelligTage = int(ZahlWert(ueberfaellig));

        s->FTL_Modus = cbxTLModus->currentIndex();
        s->FFehlzeitenBerechnungsmodus = cbxFehlzeitenModus->currentIndex();
        s->FFehlzeitenBerechnungsmodusS2 = cbxFehlzeitenModusS2->currentIndex();
        // For school form G the extended grades are switched off outright, whereas the two flags
        // below keep their stored values because their boxes are hidden.
        const bool g = schulform() == QLatin1String("G");
        s->FErwNotenSI = !g && chbxErwNoten->isChecked();
        if (!g)
            s->FAbgeschlFaecherNurNumerisch = !chbxAbgeschlFaecher->isChecked();
        s->FNoteneingabeAlle = chbxNotenAlle->isChecked();
        if (!g)
            s->FIgnNichtGemahnte5 = chbxNichtGemahnte5->isChecked();
        s->FDoppelteFaecherVermeiden = chbxDoppelteFaecher->isChecked();
        MindestnoteGeholteFaecher() = edtMindestnote->text().trimmed();

        s->FReportOptionen.DokumentenVerwaltung = chbxDokVerwaltung->isChecked();
        // Stored without a closing separator, unlike the backup folder.
        s->FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis =
            ohneTrenner(edtDokVerzeichnis->text().trimmed());
        s->FReportOptionen.DokumentenVerwaltung_Dateimaske = edtDokMaske->text();
        s->FReportOptionen.DokumentenVerwaltung_Zeugnisverzeichnis =
            ohneTrenner(edtZeugnisVerzeichnis->text().trimmed());

        // The e-mail method: SMTP only with server and port.
        if (eigenerServer) {
            // SmtpEntscheiden makes the final choice from method, server and port, so the stored
            // method can differ from the one in the combo box. The whole block is skipped when a
            // default server is prescribed.
            const TSmtpWahl w = SmtpEntscheiden(smtpGewaehlt, edtSmtpServer->text(), edtSmtpPort->text());
            s->FEmailDaten.SMTPMail = w.SMTPMail;
            s->FEmailDaten.SMTPServer = w.Server;
            s->FEmailDaten.SMTPPort = w.Port;
            // The encryption flags are taken over only when SMTP is in effect; otherwise the
            // stored ones remain for a later return to it.
            if (w.SMTPMail) {
                s->FEmailDaten.SMTPSSL = chbxSSL->isChecked();
                s->FEmailDaten.SMTPStartTLS = chbxStartTLS->isChecked();
            }
        }
        s->FEmailDaten.UseBCC = chbxBCC->isChecked();
        s->FEmailDaten.SchulMailAdresseBenutzen = chbxSchulMail->isChecked();
        s->FEmailDaten.DienstlicheMailAdresseBenutzen = chbxDienstMail->isChecked();
        // Has to follow the decision above: Simple MAPI and SMTP exclude each other, and SMTPMail
        // may just have changed.
        s->FEmailDaten.SimpleMAPI = !s->FEmailDaten.SMTPMail && chbxSimpleMAPI->isChecked();

        s->FAlleFaecherAufZeugnis = chbxAlleFaecher->isChecked();
        s->FReligionImmerAufZeugnis = chbxReligion->isChecked();
        s->setSieAlter(int(ZahlWert(sieAlter)));
        s->FReportQuickAccess.Allow = chbxSchnellzugriff->isChecked();

        s->FMaxZB = int(ZahlWert(maxZB));
        s->FMaxASV = int(ZahlWert(maxASV));
        s->FMaxAUE = int(ZahlWert(maxAUE));
        s->FMaxLELS = int(ZahlWert(maxLELS));
        s->FMaxESF = int(ZahlWert(maxESF));

        // The three school options and the school row's flag.
        s->FSchulOptionen.NoteneingabeGesperrt = chbxNotenGesperrt->isChecked();
        s->FSchulOptionen.AbiGruppenprozesseGesperrt = chbxAbiGesperrt->isChecked();
        s->FSchulOptionen.TeamTeaching = chbxTeamTeaching->isChecked();
        // The school row stores the flag as "+" or "-". The settings' copy of it follows only
        // after the update succeeded, so it mirrors the database; on failure the message appears
        // and saving goes on.
        if (db::Connection *c = connection(); c && c->isOpen()) {
            const QString flag = s->FSchulOptionen.TeamTeaching ? QStringLiteral("+") : QStringLiteral("-");
            if (c->execute(QStringLiteral("update EigeneSchule set TeamTeaching=?"), {flag}))
                s->FSchulOptionen.TeamTeachingBeiSchuldaten = flag;
            else
                ui::MessageDialog(c->lastErrorText(), ui::mtError, ui::mbOK);
        }

        s->FKennwortLaenge = int(ZahlWert(kennwort));
        s->FKennwortKomplexitaet = cbxKomplexitaet->currentIndex() + 1;
        // Both rules are set by now, so the user object receives the new pair and not a mix of old
        // and new.
        if (TMtnUser *u = user())
            s->KennwortRegelnUebergeben(*u);

        QStringList orte;
        // Lines are trimmed and blank ones dropped: "Bonn", an empty line and "  Aachen " become
        // Aachen, Bonn after sorting.
        for (const QString &z : memNachbarorte->toPlainText().split(QLatin1Char('\n'))) {
            const QString o = z.trimmed();
            if (!o.isEmpty())
                orte << o;
        }
        orte.sort();
        s->FNachbarorte = orte;
    }

    // The permission may just have been switched on above, in which case the list was never
    // filled. The count test keeps this empty list from being taken as a choice without columns.
    if (s->FAllowGridLayout && m_k.Spaltenwahl && lstSpalten->count() > 0) {
        m_k.Spaltenwahl->FromCheckListBox(lstSpalten);
        // The order matters: the selection is read first, the columns are created from it, and the
        // owner of the table rebuilds its view last.
        m_k.Spaltenwahl->CreateGridColumns();
        if (m_k.SpaltenNeuAufbauen)
            m_k.SpaltenNeuAufbauen();
    }
    if (global) {
        s->FReportOptionen.FastReportView = chbxFastReportView->isChecked();
        // A text is written only when it differs from the stored one, which spares needless saves.
        // A failure is reported with the text's number, 1 to 3, and the other texts are still
        // tried.
        if (TTextDateien *t = texte())
            for (int i = 0; i < 3; ++i)
                if (t->TextByID(i + 1) != memTexte[i]->toPlainText() &&
                    !t->TextByID_Save(i + 1, memTexte[i]->toPlainText()))
                    ui::MessageDialog(
                        QStringLiteral("Der Text Nr. %1 konnte nicht gespeichert werden.").arg(i + 1),
                        ui::mtError, ui::mbOK);
    }
    return true;
}

// Called by both hosts before they let the form go. False means that Save refused; the dialog then
// stays open.
bool Tfrm_TessilOptionen::FormCloseQuery()
{
    if (!Save())
        return false;
    // Comes after Save, because the colour for the statistics fields may have changed and the
    // marking should use the new one.
    if (m_k.StatistikFelderMarkieren)
        m_k.StatistikFelderMarkieren();
    return true;
}

// ------------------------------------------------------------------ handlers

void Tfrm_TessilOptionen::StilGeaendert()
{
    // Set while stileFuellen works on the lists; such a change is not the user's.
    if (m_stilFuellen)
        return;
    TTessilSettings *s = settings();
    if (!s)
        return;
    s->FInterfaceSet = cbxStil->currentText();
    s->FIconsStyle = cbxSymbole->currentText();
    // Stored at once and separately from Save, so the new look remains chosen even if the user
    // declines the restart.
    s->SaveInterfaceSettings();
    if (ui::MessageDialog(
            QStringLiteral("Zur Aktualisierung der Ansicht müssen Sie das Programm neu starten. Soll "
                           "es jetzt automatisch beendet werden?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // A refused save keeps the program running, with the wrong number already named; ending now
    // would lose the input.
    if (!Save())
        return;
    // Contexts made by KontextAusHauptfenster and the dialog bring their own way of closing; the
    // code below is for a form used without one.
    if (m_k.ProgrammBeenden) {
        m_k.ProgrammBeenden();
        return;
    }
    // The main window closes as on its own close button, with its questions and saving.
    QWidget *fenster = window();
    // Inside a dialog the window to close is the one behind it: the dialog is accepted first, then
    // its parent's window is closed. Without a parent the pointer is null and nothing more
    // happens.
    if (auto *dlg = qobject_cast<QDialog *>(fenster)) {
        QWidget *haupt = dlg->parentWidget() ? dlg->parentWidget()->window() : nullptr;
        dlg->accept();
        fenster = haupt;
    }
    schliessenSpaeter(fenster);
}

void Tfrm_TessilOptionen::EmailVerfahrenGewaehlt()
{
    // Taken over at once, because EmailKontoBearbeiten reads the method from the settings. Save
    // decides again later, with server and port. Without the global right, or with a default
    // server, just the display is updated.
    if (TTessilSettings *s = settings(); s && s->FEmailDaten.DefaultSMTPServer.isEmpty() && darfGlobal())
        s->FEmailDaten.SMTPMail = cbxEmailVerfahren->currentIndex() == 1;
    emailGruppeAnpassen();
}

void Tfrm_TessilOptionen::EmailKontoBearbeiten()
{
    TTessilSettings *s = settings();
    TMtnUser *u = user();
    // Settings, a user and a registered dialog are all needed; the button is hidden without the
    // last, but the method can be called directly.
    if (!EmailKontoDialogRegistriert() || !s || !u)
        return;
    // The server fields typed so far go into the settings before the dialog opens, so the account
    // is edited against what is on screen and not against the last saved state.
    if (s->FEmailDaten.SMTPMail && s->FEmailDaten.DefaultSMTPServer.isEmpty() && darfGlobal()) {
        s->FEmailDaten.SMTPServer = edtSmtpServer->text().trimmed();
        bool ok = false;
        const int p = edtSmtpPort->text().trimmed().toInt(&ok);
        // An empty or impossible port leaves the stored one alone; no message appears here, as
        // Save checks the field anyway.
        if (ok && p > 0 && p <= 65535)
            s->FEmailDaten.SMTPPort = p;
        s->FEmailDaten.SMTPSSL = chbxSSL->isChecked();
        s->FEmailDaten.SMTPStartTLS = chbxStartTLS->isChecked();
    }
    // A reference to the user's own data: assignments to e further down change the user object
    // directly, and SaveMailSettings sends them from there.
    rest::TBenutzerEmailDaten &e = u->EMailDaten();
    // The account data come from the server on first use, as for sending; without them the
    // dialog showed empty fields and the server refused to store data without the user's ID.
    if (e.Benutzer_ID != u->ID() || e.Adresse.isEmpty())
        u->GetMailSettings();
    // The dialog works on a copy, so cancelling leaves the user's data untouched.
    TEmailKontoDaten d;
    d.SmtpFelderZeigen = s->FEmailDaten.SMTPMail;
    d.LoginNoetig = s->FEmailDaten.SMTP_Login;
    d.Absendername = e.Name;
    d.Absenderadresse = e.Adresse;
    d.SmtpBenutzer = e.SMTPUsername;
    d.SmtpKennwort = e.SMTPPassword;
    d.Signatur = e.Signatur;
    if (!kontoDialog()(this, d))
        return;
    e.Name = d.Absendername;
    e.Adresse = d.Absenderadresse;
    // User name and password are taken over only when a login is needed; otherwise the ones
    // already held stay.
    if (d.LoginNoetig) {
        e.SMTPUsername = d.SmtpBenutzer;
        e.SMTPPassword = d.SmtpKennwort;
    }
    e.Signatur = d.Signatur;
    if (!u->SaveMailSettings())
        ui::MessageDialog(QStringLiteral("Die E-Mail-Kontodaten konnten nicht gespeichert werden."),
                          ui::mtError, ui::mbOK);
}

void Tfrm_TessilOptionen::EinstellungenZuruecksetzen()
{
    // The table columns are reset by the field selector, the other personal settings by the
    // settings object. Either part is skipped when its object is missing.
    if (m_k.Spaltenwahl)
        m_k.Spaltenwahl->DeleteGridColumnInfo();
    if (TTessilSettings *s = settings())
        s->ResetRegistry(true);
}

void Tfrm_TessilOptionen::DokumentenordnerAnlegen()
{
    // Uses the folder and mask as typed, not as saved, so folders can be created before the
    // settings are stored.
    const QString ordner = edtDokVerzeichnis->text().trimmed();
    if (ordner.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Wählen Sie bitte zuvor ein Dokumentenverzeichnis aus"), ui::mtError,
                          ui::mbOK);
        return;
    }
    if (ui::MessageDialog(
            QStringLiteral("Im Verzeichnis \"%1\" wird nun für jeden aktiven Schüler ein eigenes "
                           "Verzeichnis angelegt")
                .arg(ordner),
            ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
        return;
    db::Connection *c = connection();
    if (!c || !c->isOpen())
        return;
    TOrdnerAnlageAuftrag a;
    a.Hauptverzeichnis = ordner;
    a.Dateimaske = edtDokMaske->text();
    a.NeuaufnahmeUndWarteliste = chbxDokNeuaufnahme->isChecked();
    a.Abgaenger = chbxDokAbgaenger->isChecked();
    a.Abschnitt = m_k.Abschnitt;
    a.Schuljahr = m_k.Schuljahr;
    // The school's section and year serve only when the context gives neither; a context with one
    // of the two is taken as it is, so that values from two sources are not mixed.
    if (EigeneSchuleObj && a.Abschnitt.isEmpty() && a.Schuljahr.isEmpty()) {
        a.Abschnitt = QString::number(EigeneSchuleObj->AktAbschnitt());
        a.Schuljahr = QString::number(EigeneSchuleObj->AktSchuljahr());
    }
    // No second action while the loop runs; events are let through for the progress bar.
    setEnabled(false);
    auto fortschritt = [this](int pos, int anzahl) {
        if (m_k.Fortschritt) {
            m_k.Fortschritt(pos, anzahl);
            return;
        }
        // A count of 0 hides the bar, which the call after the run uses to put it away.
        pbDokumente->setVisible(anzahl > 0);
        // At least 1, because a Qt progress bar with minimum and maximum both 0 switches to its
        // endless busy display.
        pbDokumente->setMaximum(std::max(anzahl, 1));
        pbDokumente->setValue(pos);
    };
    // Runs in the GUI thread, so events must be processed by hand for the bar to repaint. User
    // input is excluded and waits until the loop is over.
    LetzteOrdnerAnlage = optionen::DokumentenordnerAnlegen(*c, a, [&fortschritt](int pos, int anzahl) {
        fortschritt(pos, anzahl);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Enabled again before the messages below, so the form is usable once they are closed.
    setEnabled(true);
    fortschritt(0, 0);
    // Reloaded even after an error, since folder entries stored before it are kept.
    if (m_k.SchuelerNeuLaden)
        m_k.SchuelerNeuLaden();
    // An error and skipped students can come from the same run, so both are tested: the error as a
    // message, the students as a list with the reasons.
    if (!LetzteOrdnerAnlage.Fehler.isEmpty())
        ui::MessageDialog(LetzteOrdnerAnlage.Fehler, ui::mtError, ui::mbOK);
    if (!LetzteOrdnerAnlage.Uebersprungen.isEmpty()) {
        TFrm_MessageList liste(this);
        liste.setWindowTitle(QStringLiteral("Nicht angelegte Dokumentenverzeichnisse"));
        liste.setLines(LetzteOrdnerAnlage.Uebersprungen);
        ui::execModal(&liste);
    }
}

void Tfrm_TessilOptionen::FarbenZuruecksetzen()
{
    if (ui::MessageDialog(QStringLiteral("Farben auf Standardeinstellungen zurücksetzen?"),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The own colours leave the ini before the groups are fetched again; left in place they would
    // still be there as stored deviations.
    if (TTessilSettings *s = settings())
        s->memini().eraseSection(QStringLiteral("Farben"));
    bool ok = false;
    // The callback replaces the server request. Without a callback, handler or table ok stays
    // false and the message below appears.
    if (m_k.FachgruppenNeuLaden)
        ok = m_k.FachgruppenNeuLaden();
    else if (rest::RESTHandler && fachgruppen())
        ok = rest::RESTHandler->KatalogdatenHolen(QStringLiteral("Fachgruppe"), *fachgruppen());
    if (!ok)
        ui::MessageDialog(QStringLiteral("Die Fächergruppen konnten nicht vom Server geladen werden."),
                          ui::mtError, ui::mbOK);
    // The grid is redrawn after a failure too and then shows whatever the table holds.
    farbenFuellen();
}

void Tfrm_TessilOptionen::FarbeWaehlen(int zeile)
{
    db::MemTable *t = fachgruppen();
    QTableWidgetItem *item = grdFarben->item(zeile, 0);
    // The record is found by the key kept in column 0, and the table stays on it for the edit
    // below. A row without an item or a key no longer present ends the method.
    if (!t || !item || !t->locate(QStringLiteral("schluessel"), item->data(Qt::UserRole)))
        return;
    // A group without a colour passes an invalid variant, so that no invented colour is offered as
    // the present one.
    const db::Field *f = t->fieldByName(QStringLiteral("fg_farbe"));
    const QVariant start = f->isNull() ? QVariant() : QVariant(farbeAus(f->asLargeInt(), palette()));
    const QVariant gewaehlt = ui::askColor(this, start);
    if (!gewaehlt.isValid() || !gewaehlt.value<QColor>().isValid())
        return;
    if (t->edit()) {
        // Changes the shared table at once; the ini follows in Save for users with the right 73.
        t->fieldByName(QStringLiteral("fg_farbe"))->setValue(farbeWert(gewaehlt.value<QColor>()));
        t->post();
    }
    farbenFuellen();
    // Refilling removed the rows and the selection with them; the cell just edited is selected
    // again.
    grdFarben->setCurrentCell(zeile, 1);
}

// ------------------------------------------------------------------ registration

namespace {

// The docked form of the settings mode.
class TOptionenModusFormular : public TModusFormular
{
public:
    explicit TOptionenModusFormular(const TModusKontext &k)
    {
        // Starts from the main window's context and adds the docked flag, which lets SelectMode
        // switch the program's mode.
        TOptionenKontext kontext = KontextAusHauptfenster(k.fenster);
        kontext.Angedockt = true;
        m_form = std::make_unique<Tfrm_TessilOptionen>(kontext);
        // Makes the form known to OptionenUebernehmen, which has no other access to it.
        gedocktesFormular() = m_form.get();
    }
    // Hands out a plain pointer; m_form remains the owner.
    QWidget *Formular() override { return m_form.get(); }
    void FormShow() override
    {
        // Each show opens a new visit, so the controls will be taken over again when it ends.
        m_uebernommen = false;
        m_form->FormShow();
    }
    // Leaving the mode and closing can both happen for one visit; whichever comes first saves, the
    // other finds the flag set.
    void ModusVerlassen(TMainFormMode) override { uebernehmen(); }
    // Agrees in any case: a wrong number is named by Save but does not hold the user in the mode,
    // and the settings keep their previous values then.
    bool Schliessen(QString *) override
    {
        uebernehmen();
        return true;
    }

private:
    // Leaving the mode closes the form as well: its controls are taken over (and a wrong number
    // named) once per visit.
    void uebernehmen()
    {
        if (m_uebernommen)
            return;
        // Set before the query, since Save may open a message whose event loop could bring a
        // second call in here.
        m_uebernommen = true;
        m_form->FormCloseQuery();
    }

    std::unique_ptr<Tfrm_TessilOptionen> m_form;
    bool m_uebernommen = false;
};

} // namespace

// Registers the form's class under its name, by which EinstellungenSeiteZeigen asks the mode
// switcher for it.
TESSIL_MODUS_FORMULAR(Tfrm_TessilOptionen, TOptionenModusFormular);

std::unique_ptr<TModusFormular> OptionenModusFormularErzeugen(const TModusKontext &kontext)
{
    return std::make_unique<TOptionenModusFormular>(kontext);
}

// Collects what the form needs from the main window. Members left empty here make the form fall
// back to the global objects; a null or different window yields a context without column choice
// and reloading.
TOptionenKontext KontextAusHauptfenster(QWidget *fenster)
{
    TOptionenKontext k;
    // The callbacks may run long after this function, so they hold QPointers and do nothing once
    // the window is gone.
    QPointer<QWidget> haupt(fenster ? fenster->window() : nullptr);
    k.ProgrammBeenden = [haupt] { schliessenSpaeter(haupt); };
    if (auto *hf = qobject_cast<Tfrm_Hauptformular *>(haupt.data())) {
        // The column choice belongs to the student list; without a list the form hides that group.
        if (TSchuelerListe *liste = hf->SchuelerListe())
            k.Spaltenwahl = liste->Feldauswahl();
        QPointer<Tfrm_Hauptformular> p(hf);
        k.SchuelerNeuLaden = [p] {
            if (p)
                p->ZeigeSchuelerListe();
        };
        k.StatistikFelderMarkieren = [p] {
            if (p)
                p->StatistikFelderMarkieren();
        };
    }
    return k;
}

void EinstellungenSeiteZeigen(int index)
{
    TModeSwitcher *ms = ModeSwitcher();
    // Nothing happens without a mode switcher or when the settings mode is not available at the
    // moment.
    if (!ms || !ModusVerfuegbar(MODE_SETTINGS))
        return;
    // Switched first, so that the form is asked for once its mode is active; SelectMode then just
    // has to pick the page.
    if (ms->Mode() != MODE_SETTINGS)
        ms->setMode(MODE_SETTINGS);
    // The switcher returns the general wrapper; its inner widget is cast, and a form of another
    // type is ignored.
    if (TModusFormular *f = ms->Formular(QStringLiteral("Tfrm_TessilOptionen")))
        if (auto *form = qobject_cast<Tfrm_TessilOptionen *>(f->Formular()))
            form->SelectMode(index);
}

// For callers that need the open settings stored before they go on. True without a docked form, as
// there is nothing to take over; false when Save refused.
bool OptionenUebernehmen()
{
    Tfrm_TessilOptionen *form = gedocktesFormular();
    return !form || form->FormCloseQuery();
}

void OptionenDialogZeigen(QWidget *parent, int index)
{
    // Lives on the stack until the modal call returns; the settings form is its child and goes
    // with it.
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Programm-Einstellungen"));
    auto *layout = new QVBoxLayout(&dlg);
    // The main window's context, with its way of closing replaced below, because the dialog has to
    // end before the window behind it can close.
    TOptionenKontext k = KontextAusHauptfenster(parent);
    // The dialog goes first, then the main window closes as on its own close button.
    k.ProgrammBeenden = [d = QPointer<QDialog>(&dlg),
                         haupt = QPointer<QWidget>(parent ? parent->window() : nullptr)] {
        if (d)
            d->accept();
        schliessenSpaeter(haupt);
    };
    auto *form = new Tfrm_TessilOptionen(k, &dlg);
    layout->addWidget(form);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(knoepfe);
    // The close button arrives as rejected. The dialog goes only when the settings were stored;
    // after a wrong number it stays open for the correction.
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &dlg, [&dlg, form] {
        if (form->FormCloseQuery())
            dlg.accept();
    });
    // Loads values and rights first and shows the default page; SelectMode then moves on to the
    // page asked for, if the user may see it.
    form->FormShow();
    form->SelectMode(index);
    dlg.resize(1040, 720);
    ui::execModal(&dlg);
}

} // namespace optionen
