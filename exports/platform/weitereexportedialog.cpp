/*
 * Builds the export form in code and runs its exports: a stack with one page for IServ, one for
 * Pellago LMS and one for School Data Sync, beside two check lists that all three share. The
 * caller picks the kind with SetLernplattformArt and then calls FormShow, which loads platforms,
 * lists and stored settings in that order; FormCloseQuery writes the settings back. An export
 * handler checks its input, locks the form, copies the widgets into a TLernplattformExporter and
 * reports the outcome. On the Pellago and School Data Sync pages a credentials run through
 * m_generator may come first, and BenutzernamenHolen remembers whether one is due. The school,
 * term and connection values the handlers pass on must be set before a run.
 */
#include "exports/platform/weitereexportedialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/provider.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/platform/archivkennwortdialog.h"
#include "exports/platform/exportablage.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/platform/zugangsdaten.h"
#include "exports/programmes/programmdatei.h"
#include "exports/programmes/programmdialoge.h"
#include "ui/folderdialogs.h"
#include "ui/modalhook.h"

namespace weitereexporte_detail {

// Shared by the save dialogs of the IServ and Pellago pages; the School Data Sync page asks for a
// folder instead.
const QString kCsvFilter = QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)");

// Like the other small factories here it sets an object name, by which Qt finds the widget in
// findChild or a style sheet. The bytes are read as Latin-1, so names should stay ASCII. The group
// gets no layout; the caller installs one.
QGroupBox *gruppe(QWidget *eltern, const QByteArray &name, const QString &titel)
{
    auto *g = new QGroupBox(titel, eltern);
    g->setObjectName(QLatin1String(name));
    return g;
}

// The parent is passed apart from the layout because the layout need not belong to a widget yet,
// as with gk on the Pellago page, which is filled before it is added to its outer layout.
QCheckBox *haken(QWidget *eltern, QLayout *l, const QByteArray &name, const QString &text)
{
    auto *c = new QCheckBox(text, eltern);
    c->setObjectName(QLatin1String(name));
    l->addWidget(c);
    return c;
}

// Radio buttons with the same parent exclude one another in Qt, so eltern also decides which
// buttons form one choice. Two independent choices need two parents, which is why the pages put
// them in separate group boxes.
QRadioButton *knopf(QWidget *eltern, QLayout *l, const QByteArray &name, const QString &text)
{
    auto *r = new QRadioButton(text, eltern);
    r->setObjectName(QLatin1String(name));
    l->addWidget(r);
    return r;
}

// Only creates the field; unlike haken and knopf it takes no layout, so the caller must place it.
QLineEdit *feld(QWidget *eltern, const QByteArray &name)
{
    auto *e = new QLineEdit(eltern);
    e->setObjectName(QLatin1String(name));
    return e;
}

// With entries given, Qt selects index 0 as soon as the first one is added. The platform boxes
// pass an empty list and stay at index -1 until plattformenLaden fills them.
QComboBox *auswahl(QWidget *eltern, const QByteArray &name, const QStringList &eintraege)
{
    auto *c = new QComboBox(eltern);
    c->setObjectName(QLatin1String(name));
    c->addItems(eintraege);
    return c;
}

// A file or folder field with its "..." button.
QHBoxLayout *mitKnopf(QLineEdit *e, QToolButton *&b)
{
    // The field must already have a parent, since the button becomes its sibling. The button comes
    // back through b so that the caller can connect it; once connected, the same variable can
    // serve the next row.
    auto *h = new QHBoxLayout;
    b = new QToolButton(e->parentWidget());
    b->setText(QStringLiteral("..."));
    h->addWidget(e, 1);
    h->addWidget(b);
    return h;
}

// The names of a lesson group and its separator, as on the IServ and the School Data Sync page.
struct GruppenNamen
{
    // Plain pointers that carry the new widgets from gruppenNamen to the constructor, which copies
    // them into its members. Ownership lies with the Qt parents, so the struct can go out of scope
    // right afterwards.
    QComboBox *teil1, *teil2;
    QLineEdit *teil3;
    QRadioButton *leer, *zeichen;
    QLineEdit *trenner;
};

// Builds the block once for both pages. praefix goes into the object names: "IServ" gives
// cbIServTeil1, edIServTeil3 and edIServZeichen, "Teams" gives cbTeamsTeil1 and so on. The caller
// must add the returned widget to a layout.
QWidget *gruppenNamen(QWidget *eltern, const char *praefix, GruppenNamen &g)
{
    auto *w = new QWidget(eltern);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // A QByteArray is needed for the name concatenations below, since two char pointers cannot be
    // added.
    const QByteArray p(praefix);
    auto *bez = gruppe(w, "gbBezeichnung" + p, QStringLiteral("Bezeichnung der Unterrichtsgruppen"));
    auto *f = new QFormLayout(bez);
    // Both boxes offer the same two entries but in opposite order. Equal indexes therefore mean
    // different parts: 0 and 0 is "Fach/Kurs" then "Klasse/Stufe", while 0 and 1 would be
    // "Fach/Kurs" twice. The exports read the first box by index, so the order of its entries must
    // not change.
    g.teil1 = auswahl(bez, "cb" + p + "Teil1", {QStringLiteral("Fach/Kurs"), QStringLiteral("Klasse/Stufe")});
    g.teil2 = auswahl(bez, "cb" + p + "Teil2", {QStringLiteral("Klasse/Stufe"), QStringLiteral("Fach/Kurs")});
    g.teil3 = feld(bez, "ed" + p + "Teil3");
    f->addRow(QStringLiteral("1. Teil"), g.teil1);
    f->addRow(QStringLiteral("2. Teil"), g.teil2);
    f->addRow(QStringLiteral("3. Teil (optional)"), g.teil3);
    h->addWidget(bez, 2);
    auto *tr = gruppe(w, "gbTrennzeichen" + p, QStringLiteral("Trennzeichen"));
    auto *tl = new QVBoxLayout(tr);
    g.leer = knopf(tr, tl, "rbtn" + p + "Leer", QStringLiteral("Leerzeichen"));
    g.zeichen = knopf(tr, tl, "rbtn" + p + "Zeichen", QStringLiteral("anderes Zeichen"));
    g.trenner = feld(tr, "ed" + p + "Zeichen");
    g.trenner->setMaxLength(1);
    g.trenner->setMaximumWidth(40);
    // Matches the space being preselected below. The toggled signals are connected only at the end
    // of the constructor, so the state has to be set by hand here; later rbtnIServZeichenClick
    // keeps it in step.
    g.trenner->setEnabled(false);
    tl->addWidget(g.trenner);
    tl->addStretch(1);
    g.leer->setChecked(true);
    h->addWidget(tr, 1);
    return w;
}

// The check list of a group box.
QListWidget *checkListe(QGroupBox *g, const QByteArray &name)
{
    // Installs the layout on the group itself, so the group must not have one yet.
    auto *l = new QVBoxLayout(g);
    auto *c = new QListWidget(g);
    c->setObjectName(QLatin1String(name));
    l->addWidget(c);
    return c;
}

// Constructing the item with the list appends it and makes the list its owner. The check state is
// set explicitly because Qt draws no check box for an item without one. wert is the key that the
// list functions read back, a class ID or a status number. The calls after the insertion make the
// list emit itemChanged, so callers block its signals while filling.
QListWidgetItem *eintrag(QListWidget *l, const QString &text, const QVariant &wert)
{
    auto *i = new QListWidgetItem(text, l);
    i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    i->setCheckState(Qt::Unchecked);
    i->setData(Qt::UserRole, wert);
    return i;
}

// A whole number of a field, or the fallback.
int zahl(const QLineEdit *e, int fallback)
{
    bool ok = false;
    // " 12 " gives 12; an empty field, "1a" or a number too large for an int leaves ok false and
    // gives the fallback.
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Gate in front of each run. It shows the refusal itself, so a caller that gets false just returns
// without a second message.
bool recht42()
{
    if (programme::RechtGeprueft())
        return true;
    util::MessageDialog(programme::KeinRechtText(), util::mtError, util::mbOK);
    return false;
}

// Hourglass while a block runs; restored also when it ends early.
struct Sanduhr
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope keeps the stack balanced on an early return too.
    Sanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sanduhr() { QApplication::restoreOverrideCursor(); }
};

} // namespace weitereexporte_detail

using namespace weitereexporte_detail;

// Creates the widgets and their initial state but reads neither the database nor the settings;
// that waits for FormShow. The pages are added in the order IServ, Pellago, School Data Sync, and
// FormShow selects them by the indexes 0, 1 and 2. Signals are connected last, so the initial
// values set on the way trigger no handler. The connection is held by reference and must outlive
// the form.
TFrmWeitereExporte::TFrmWeitereExporte(db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_conn(connection)
{
    setObjectName(QStringLiteral("TFrmWeitereExporte"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    // The contents hang below layMain and not directly below the form, so they can be moved into
    // another parent as one piece. FormCloseQuery takes layMain back if that has happened.
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);
    auto *oben = new QHBoxLayout;
    haupt->addLayout(oben, 1);

    // Left: statuses and classes.
    auto *links = new QVBoxLayout;
    gbStatus = gruppe(layMain, "gbStatus", QStringLiteral("Status"));
    clbxStatus = checkListe(gbStatus, "clbxStatus");
    clbxStatus->setMaximumHeight(110);
    gbKlassen = gruppe(layMain, "gbKlassen", QStringLiteral("Klassen"));
    clbxKlassen = checkListe(gbKlassen, "clbxKlassen");
    // With this policy Qt builds the context menu from the actions added to the list, so no menu
    // object or handler is needed.
    clbxKlassen->setContextMenuPolicy(Qt::ActionsContextMenu);
    mniSelAll = new QAction(QStringLiteral("Alle auswählen"), clbxKlassen);
    mniSelAll->setObjectName(QStringLiteral("mniSelAll"));
    mniUnselAll = new QAction(QStringLiteral("Auswahl aufheben"), clbxKlassen);
    mniUnselAll->setObjectName(QStringLiteral("mniUnselAll"));
    minToggelSel = new QAction(QStringLiteral("Auswahl invertieren"), clbxKlassen);
    minToggelSel->setObjectName(QStringLiteral("minToggelSel"));
    clbxKlassen->addActions({mniSelAll, mniUnselAll, minToggelSel});
    links->addWidget(gbStatus);
    links->addWidget(gbKlassen, 1);
    oben->addLayout(links, 2);

    pcExporte = new QStackedWidget(layMain);
    pcExporte->setObjectName(QStringLiteral("pcExporte"));
    oben->addWidget(pcExporte, 5);

    // --- IServ
    {
        // Created without a parent; the stacked widget takes ownership when the page is added at
        // the end of the block.
        tsIServ = new QWidget;
        tsIServ->setObjectName(QStringLiteral("tsIServ"));
        auto *l = new QVBoxLayout(tsIServ);
        auto *pl = gruppe(tsIServ, "gbIServPlattform", QStringLiteral("Welche Lernplattform ist \"IServ\"?"));
        // Empty until plattformenLaden fills it. The user names the entry that stands for IServ
        // because platforms are free rows of a table and carry no kind.
        lcbxIServ = auswahl(pl, "lcbxIServ", {});
        (new QVBoxLayout(pl))->addWidget(lcbxIServ);
        l->addWidget(pl);

        auto *gr = gruppe(tsIServ, "gbIServGruppen", QStringLiteral("Anzulegende Gruppen"));
        auto *gl = new QVBoxLayout(gr);
        auto *zeile = new QHBoxLayout;
        gl->addLayout(zeile);
        chbxIServKlassen = new QCheckBox(QStringLiteral("Klassenunterrichte"), gr);
        chbxIServKlassen->setObjectName(QStringLiteral("chbxIServKlassen"));
        chbxIServKurse = new QCheckBox(QStringLiteral("Kursunterrichte"), gr);
        chbxIServKurse->setObjectName(QStringLiteral("chbxIServKurse"));
        zeile->addWidget(chbxIServKlassen);
        zeile->addWidget(chbxIServKurse);
        zeile->addStretch(1);
        GruppenNamen g{};
        gl->addWidget(gruppenNamen(gr, "IServ", g));
        cbIServTeil1 = g.teil1;
        cbIServTeil2 = g.teil2;
        edIServTeil3 = g.teil3;
        rbtnIServLeer = g.leer;
        rbtnIServZeichen = g.zeichen;
        edIServZeichen = g.trenner;
        // Kept for the stored setting; the IServ files do not use it.
        gbIServLehrkraefte = gruppe(gr, "gbIServLehrkraefte", QStringLiteral("Bei Lehrkräften"));
        auto *ll = new QVBoxLayout(gbIServLehrkraefte);
        rbIServNurKL =
            knopf(gbIServLehrkraefte, ll, "rbIServNurKL", QStringLiteral("Nur Klassenleitung ausgeben"));
        rbIServAlleL = knopf(gbIServLehrkraefte, ll, "rbIServAlleL",
                             QStringLiteral("Alle am Unterricht beteiligten Lehrkräfte ausgeben"));
        // The preset that applies as long as the settings hold no AlleLehrkräfte value, since
        // EinstellungenLesen then leaves both buttons alone.
        rbIServAlleL->setChecked(true);
        gl->addWidget(gbIServLehrkraefte);
        gbIServLehrkraefte->hide();
        l->addWidget(gr);

        auto *op = gruppe(tsIServ, "gbIServOptionen", QStringLiteral("Optionen für Export"));
        auto *ol = new QVBoxLayout(op);
        chbxIServKopfzeile = haken(op, ol, "chbxIServKopfzeile", QStringLiteral("Kopfzeile ausgeben"));
        chbxIServUTF8 =
            haken(op, ol, "chbxIServUTF8", QStringLiteral("Exportdateien in UTF-8-Kodierung erzeugen"));
        auto *idv =
            gruppe(op, "rgIServIDVerfahren", QStringLiteral("Verfahren zu Generierung der Export-IDs"));
        auto *il = new QVBoxLayout(idv);
        rbIServNurID = knopf(idv, il, "rbIServNurID", QStringLiteral("Nur Lehrer- bzw. Schüler-ID"));
        rbIServIDSchulnr = knopf(idv, il, "rbIServIDSchulnr",
                                 QStringLiteral("Kombination aus Schulnr. und Lehrer- bzw. Schüler-ID"));
        rgIServIDVerfahren = new QButtonGroup(idv);
        rgIServIDVerfahren->setExclusive(false); // no item chosen until a stored one is read
        // These ids are what is stored as IDVerfahren, so renumbering them would change the
        // meaning of settings already saved. Being in the group also switches off the buttons' own
        // mutual exclusion; the idClicked handler replaces it.
        rgIServIDVerfahren->addButton(rbIServNurID, 0);
        rgIServIDVerfahren->addButton(rbIServIDSchulnr, 1);
        ol->addWidget(idv);
        auto *idl = gruppe(op, "gbIServLehrerIDs", QStringLiteral("Optionen für IDs der Lehrkräfte"));
        auto *idll = new QVBoxLayout(idl);
        chbxIServIdentNr =
            haken(idl, idll, "chbxIServIdentNr",
                  QStringLiteral("Ident-Nr. verwenden anstelle interner ID (falls vorhanden)"));
        chbxIServSuffixL = haken(idl, idll, "chbxIServSuffixL",
                                 QStringLiteral("Suffix \"L\" anhängen (bei Verwendung der internen ID)"));
        ol->addWidget(idl);
        l->addWidget(op);

        QToolButton *b = nullptr;
        auto *sg = gruppe(tsIServ, "gbIServSchueler", QStringLiteral("Export der Schülerdaten"));
        auto *sl = new QFormLayout(sg);
        edIServSchuelerDatei = feld(sg, "edIServSchuelerDatei");
        sl->addRow(QStringLiteral("Exportdatei"), mitKnopf(edIServSchuelerDatei, b));
        // An empty result means the dialog was left without a choice, and the path already entered
        // stays. The other file buttons follow the same pattern.
        connect(b, &QToolButton::clicked, this, [this] {
            const QString d =
                ui::askSaveFileName(this, QStringLiteral("Datei für Schülerdaten auswählen"),
                                    edIServSchuelerDatei->text(), kCsvFilter, QStringLiteral("csv"));
            if (!d.isEmpty())
                edIServSchuelerDatei->setText(d);
        });
        btnIServExpS = new QPushButton(QStringLiteral("Export starten"), sg);
        btnIServExpS->setObjectName(QStringLiteral("btnIServExpS"));
        sl->addRow(QString(), btnIServExpS);
        l->addWidget(sg);
        auto *lg = gruppe(tsIServ, "gbIServLehrer", QStringLiteral("Export der Lehrerdaten"));
        auto *lf = new QFormLayout(lg);
        edIServLehrerDatei = feld(lg, "edIServLehrerDatei");
        lf->addRow(QStringLiteral("Exportdatei"), mitKnopf(edIServLehrerDatei, b));
        // b now refers to the second button; the first connection holds the button itself, not the
        // variable, and is unaffected by the reuse.
        connect(b, &QToolButton::clicked, this, [this] {
            const QString d =
                ui::askSaveFileName(this, QStringLiteral("Datei für Lehrerdaten auswählen"),
                                    edIServLehrerDatei->text(), kCsvFilter, QStringLiteral("csv"));
            if (!d.isEmpty())
                edIServLehrerDatei->setText(d);
        });
        btnIservExpL = new QPushButton(QStringLiteral("Export starten"), lg);
        btnIservExpL->setObjectName(QStringLiteral("btnIservExpL"));
        lf->addRow(QString(), btnIservExpL);
        l->addWidget(lg);
        l->addStretch(1);
        pcExporte->addWidget(tsIServ);
    }

    // --- Pellago LMS
    {
        tsPellago = new QWidget;
        tsPellago->setObjectName(QStringLiteral("tsPellago"));
        auto *l = new QVBoxLayout(tsPellago);
        auto *pl = gruppe(tsPellago, "gbPellagoPlattform",
                          QStringLiteral("Welche Lernplattform ist \"Pellago LMS\"?"));
        lcbxPellago = auswahl(pl, "lcbxPellago", {});
        (new QVBoxLayout(pl))->addWidget(lcbxPellago);
        l->addWidget(pl);
        auto *bg = gruppe(tsPellago, "gbPellagoBenutzer", QStringLiteral("Optionen für Benutzernamen"));
        auto *bl = new QVBoxLayout(bg);
        btnPellagoBenutzerErzeugen =
            new QPushButton(QStringLiteral("Benutzernamen und Kennworte erzeugen (ohne Export)"), bg);
        btnPellagoBenutzerErzeugen->setObjectName(QStringLiteral("btnPellagoBenutzerErzeugen"));
        bl->addWidget(btnPellagoBenutzerErzeugen);
        // Neither read from nor written to the settings, so a new form starts with overwriting
        // switched off and the user has to ask for it deliberately.
        chbxPellagoUeberschreiben =
            haken(bg, bl, "chbxPellagoUeberschreiben",
                  QStringLiteral("Vorhandene Benutzernamen und Kennworte überschreiben"));
        l->addWidget(bg);
        auto *gr = gruppe(tsPellago, "gbPellagoGruppen", QStringLiteral("Anzulegende Gruppen"));
        auto *gl = new QHBoxLayout(gr);
        // Filled while still detached; adding it to gl below hands it over. The check boxes
        // already have gr as parent, so they do not depend on that order.
        auto *gk = new QVBoxLayout;
        chbxPellagoKlassen = haken(gr, gk, "chbxPellagoKlassen", QStringLiteral("Klassenunterrichte"));
        chbxPellagoKurse = haken(gr, gk, "chbxPellagoKurse", QStringLiteral("Kursunterrichte"));
        gk->addStretch(1);
        gl->addLayout(gk);
        auto *lk = gruppe(gr, "gbPellagoLehrkraefte", QStringLiteral("Bei Lehrkräften"));
        auto *lkl = new QVBoxLayout(lk);
        rbPellagoNurKL = knopf(lk, lkl, "rbPellagoNurKL", QStringLiteral("Nur Klassenleitung ausgeben"));
        rbPellagoAlleL = knopf(lk, lkl, "rbPellagoAlleL",
                               QStringLiteral("Alle am Unterricht beteiligten Lehrkräfte ausgeben"));
        // Preset like its IServ counterpart, but here the choice counts: the export reads
        // rbPellagoNurKL to pick between class teachers and all teachers.
        rbPellagoAlleL->setChecked(true);
        gl->addWidget(lk, 1);
        l->addWidget(gr);
        auto *ex = gruppe(tsPellago, "gbPellagoExport", QStringLiteral("Export"));
        auto *el = new QVBoxLayout(ex);
        chbxPellagoSchueler = haken(ex, el, "chbxPellagoSchueler",
                                    QStringLiteral("Daten von Schülern/Schülerinnen exportieren"));
        chbxPellagoLehrer =
            haken(ex, el, "chbxPellagoLehrer", QStringLiteral("Daten von Lehrkräften exportieren"));
        chbxPellagoKennwort =
            haken(ex, el, "chbxPellagoKennwort", QStringLiteral("Initialkennworte erzeugen/ausgeben"));
        // Has no parent yet; el takes it over once the file row is complete.
        auto *f = new QFormLayout;
        edPellagoDatei = feld(ex, "edPellagoDatei");
        QToolButton *b = nullptr;
        f->addRow(QStringLiteral("Exportdatei"), mitKnopf(edPellagoDatei, b));
        connect(b, &QToolButton::clicked, this, [this] {
            const QString d = ui::askSaveFileName(this, QStringLiteral("Datei für Schülerdaten auswählen"),
                                                  edPellagoDatei->text(), kCsvFilter, QStringLiteral("csv"));
            if (!d.isEmpty())
                edPellagoDatei->setText(d);
        });
        el->addLayout(f);
        btnPellagoExport = new QPushButton(QStringLiteral("Export starten"), ex);
        btnPellagoExport->setObjectName(QStringLiteral("btnPellagoExport"));
        el->addWidget(btnPellagoExport, 0, Qt::AlignRight);
        l->addWidget(ex);
        l->addStretch(1);
        pcExporte->addWidget(tsPellago);
    }

    // --- School Data Sync
    {
        tsTeams = new QWidget;
        tsTeams->setObjectName(QStringLiteral("tsTeams"));
        auto *l = new QVBoxLayout(tsTeams);
        auto *pl = gruppe(tsTeams, "gbTeamsPlattform",
                          QStringLiteral("Welche Lernplattform ist \"SDS (MNS-Pro)\"?"));
        lcbxTeams = auswahl(pl, "lcbxTeams", {});
        (new QVBoxLayout(pl))->addWidget(lcbxTeams);
        l->addWidget(pl);
        auto *bg =
            gruppe(tsTeams, "gbTeamsBenutzer", QStringLiteral("Optionen für Benutzernamen/Initialkennworte"));
        auto *bl = new QGridLayout(bg);
        // Filled by hand because each entry needs data besides its text: "VN" and "NV" are the
        // values the generator stores as Namensfolge, while the text is only for display.
        cbTeamsNamensfolge = auswahl(bg, "cbTeamsNamensfolge", {});
        cbTeamsNamensfolge->addItem(QStringLiteral("Vorname, Nachname"), QStringLiteral("VN"));
        cbTeamsNamensfolge->addItem(QStringLiteral("Nachname, Vorname"), QStringLiteral("NV"));
        // No order is shown before a platform is chosen. BenutzerOptionenSpeichern takes index -1
        // as "leave the generator's value".
        cbTeamsNamensfolge->setCurrentIndex(-1);
        // Only narrows the field; non-numeric input is caught later by zahl with its fallback. The
        // separator field uses it too, just for the width.
        const auto zahlFeld = [&](const char *name) {
            QLineEdit *e = feld(bg, name);
            e->setMaximumWidth(60);
            return e;
        };
        edTeamsZeichenVorname = zahlFeld("edTeamsZeichenVorname");
        edTeamsZeichenNachname = zahlFeld("edTeamsZeichenNachname");
        edTeamsZeichenBenutzer = zahlFeld("edTeamsZeichenBenutzer");
        edTeamsZeichenKennwort = zahlFeld("edTeamsZeichenKennwort");
        edTeamsTrennzeichenName = zahlFeld("edTeamsTrennzeichenName");
        edTeamsSuffixS = feld(bg, "edTeamsSuffixS");
        edTeamsSuffixL = feld(bg, "edTeamsSuffixL");
        // One label and field per row: two pairs side by side were wider than the pane beside
        // the backstage menu, and the page's right part was cut off.
        int z = 0;
        // z is raised with the second cell only, so label and field land in the same row and the
        // next call starts a new one. A row added out of turn must raise z as well, as the
        // two-column rows below do.
        const auto reihe = [&](const QString &text, QWidget *w) {
            bl->addWidget(new QLabel(text, bg), z, 0);
            bl->addWidget(w, z++, 1);
        };
        reihe(QStringLiteral("Namensfolge"), cbTeamsNamensfolge);
        reihe(QStringLiteral("Trennzeichen"), edTeamsTrennzeichenName);
        reihe(QStringLiteral("Anz. Zeichen Vorname"), edTeamsZeichenVorname);
        reihe(QStringLiteral("Anz. Zeichen Nachname"), edTeamsZeichenNachname);
        reihe(QStringLiteral("Anz. Zeichen Benutzername"), edTeamsZeichenBenutzer);
        reihe(QStringLiteral("Anz. Zeichen Kennwort"), edTeamsZeichenKennwort);
        chbxTeamsErsterVorname = new QCheckBox(QStringLiteral("Nur ersten Vornamen verwenden"), bg);
        chbxTeamsErsterVorname->setObjectName(QStringLiteral("chbxTeamsErsterVorname"));
        chbxTeamsErsterNachname = new QCheckBox(QStringLiteral("Nur ersten Nachnamen verwenden"), bg);
        chbxTeamsErsterNachname->setObjectName(QStringLiteral("chbxTeamsErsterNachname"));
        chbxTeamsSonderzeichen = new QCheckBox(QStringLiteral("Kennwort auch mit Sonderzeichen"), bg);
        chbxTeamsSonderzeichen->setObjectName(QStringLiteral("chbxTeamsSonderzeichen"));
        bl->addWidget(chbxTeamsErsterVorname, z++, 0, 1, 2);
        bl->addWidget(chbxTeamsErsterNachname, z++, 0, 1, 2);
        bl->addWidget(chbxTeamsSonderzeichen, z++, 0, 1, 2);
        reihe(QStringLiteral("Suffix Schüler u.Schülerinnen"), edTeamsSuffixS);
        reihe(QStringLiteral("Suffix Lehrkräfte"), edTeamsSuffixL);
        auto *hinweis =
            new QLabel(QStringLiteral("Wichtig: Bei der Angabe der max. Zeichenzahl für den Benutzernamen "
                                      "ist auch ein evtl. Suffix für die jeweilige Lernplattform zu "
                                      "berücksichtigen."),
                       bg);
        hinweis->setObjectName(QStringLiteral("lblTeamsHinweis"));
        hinweis->setWordWrap(true);
        bl->addWidget(hinweis, z++, 0, 1, 2);
        btnTeamsBenutzerErzeugen =
            new QPushButton(QStringLiteral("Benutzernamen und Kennworte erzeugen (ohne Export)"), bg);
        btnTeamsBenutzerErzeugen->setObjectName(QStringLiteral("btnTeamsBenutzerErzeugen"));
        bl->addWidget(btnTeamsBenutzerErzeugen, z++, 0, 1, 2);
        // Not part of the stored settings either, so it is off in a new form.
        chbxTeamsUeberschreiben =
            new QCheckBox(QStringLiteral("Vorhandene Benutzernamen und Kennworte überschreiben"), bg);
        chbxTeamsUeberschreiben->setObjectName(QStringLiteral("chbxTeamsUeberschreiben"));
        bl->addWidget(chbxTeamsUeberschreiben, z, 0, 1, 2);
        l->addWidget(bg);

        auto *gr = gruppe(tsTeams, "gbTeamsGruppen", QStringLiteral("Anzulegende Gruppen"));
        auto *gl = new QVBoxLayout(gr);
        auto *zeile = new QHBoxLayout;
        chbxTeamsKlassen = new QCheckBox(QStringLiteral("Klassenunterrichte"), gr);
        chbxTeamsKlassen->setObjectName(QStringLiteral("chbxTeamsKlassen"));
        chbxTeamsKurse = new QCheckBox(QStringLiteral("Kursunterrichte"), gr);
        chbxTeamsKurse->setObjectName(QStringLiteral("chbxTeamsKurse"));
        zeile->addWidget(chbxTeamsKlassen);
        zeile->addWidget(chbxTeamsKurse);
        zeile->addStretch(1);
        gl->addLayout(zeile);
        GruppenNamen g{};
        gl->addWidget(gruppenNamen(gr, "Teams", g));
        cbTeamsTeil1 = g.teil1;
        cbTeamsTeil2 = g.teil2;
        edTeamsTeil3 = g.teil3;
        rbtnTeamsLeer = g.leer;
        rbtnTeamsZeichen = g.zeichen;
        edTeamsZeichen = g.trenner;
        l->addWidget(gr);

        auto *ex = gruppe(tsTeams, "gbTeamsExport", QStringLiteral("Export"));
        auto *ef = new QFormLayout(ex);
        edTeamsVerzeichnis = feld(ex, "edTeamsVerzeichnis");
        QToolButton *b = nullptr;
        ef->addRow(QStringLiteral("Exportverzeichnis"), mitKnopf(edTeamsVerzeichnis, b));
        // d goes in holding the current folder and comes back holding the chosen one. The field
        // shows native separators, which btnTeamsExpClick turns back before it builds the archive
        // path.
        connect(b, &QToolButton::clicked, this, [this] {
            QString d = edTeamsVerzeichnis->text();
            if (ui::BrowseForFolder(QStringLiteral("Exportverzeichnis auswählen"), QStringLiteral("OK"), d))
                edTeamsVerzeichnis->setText(QDir::toNativeSeparators(d));
        });
        // A single character, as the export takes only the first one; an empty field counts there
        // as a comma.
        edTeamsCSVTrenner = feld(ex, "edTeamsCSVTrenner");
        edTeamsCSVTrenner->setMaxLength(1);
        edTeamsCSVTrenner->setMaximumWidth(40);
        ef->addRow(QStringLiteral("CSV-Trennzeichen"), edTeamsCSVTrenner);
        chbxTeamsKennwort = new QCheckBox(QStringLiteral("Initialkennworte erzeugen/ausgeben"), ex);
        chbxTeamsKennwort->setObjectName(QStringLiteral("chbxTeamsKennwort"));
        ef->addRow(QString(), chbxTeamsKennwort);
        btnTeamsExp = new QPushButton(QStringLiteral("Export starten"), ex);
        btnTeamsExp->setObjectName(QStringLiteral("btnTeamsExp"));
        ef->addRow(QString(), btnTeamsExp);
        l->addWidget(ex);
        l->addStretch(1);
        // This page alone is wrapped in a scroll area, since its rows stacked one below the other
        // make it tall. Index 2 of the stack is therefore the scroll area and not tsTeams. With
        // widgetResizable the page follows the width of the view, which it must do because the
        // horizontal bar is switched off.
        auto *rollen = new QScrollArea;
        rollen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rollen->setObjectName(QStringLiteral("sbTeams"));
        rollen->setWidgetResizable(true);
        rollen->setFrameShape(QFrame::NoFrame);
        rollen->setWidget(tsTeams);
        pcExporte->addWidget(rollen);
    }

    // Bottom: the progress bar with the result label lying on it.
    ProgressBar = new QProgressBar(layMain);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    // The bar's own percentage would show through the result label placed on top of it.
    ProgressBar->setTextVisible(false);
    // A layout on the progress bar itself makes the label cover the bar and follow its size.
    auto *pbl = new QHBoxLayout(ProgressBar);
    pbl->setContentsMargins(0, 0, 0, 0);
    lblErgebnis = new QLabel(ProgressBar);
    lblErgebnis->setObjectName(QStringLiteral("lblErgebnis"));
    lblErgebnis->setAlignment(Qt::AlignCenter);
    QFont fett = lblErgebnis->font();
    fett.setBold(true);
    lblErgebnis->setFont(fett);
    pbl->addWidget(lblErgebnis);
    // Stays hidden until ergebnis gets a text that is not empty.
    lblErgebnis->hide();
    haupt->addWidget(ProgressBar);

    // FormCreate
    cbIServTeil1->setCurrentIndex(0);
    // Together with index 0 in the first box this is a valid pair, because the second box lists
    // its entries the other way round.
    cbIServTeil2->setCurrentIndex(0);
    // Holds until stored settings replace it; with no stored settings EinstellungenLesen does not
    // touch the field.
    edTeamsCSVTrenner->setText(QStringLiteral(","));
    // Makes the first Pellago or School Data Sync export run the credentials step, provided the
    // rights allow it.
    BenutzernamenHolen = true;
    // A defined starting kind; the caller sets the wanted one before FormShow.
    SetLernplattformArt(lpIServ);

    connect(btnIServExpS, &QPushButton::clicked, this, [this] { btnIServExpSClick(); });
    connect(btnIservExpL, &QPushButton::clicked, this, [this] { btnIservExpLClick(); });
    connect(btnPellagoBenutzerErzeugen, &QPushButton::clicked, this,
            [this] { btnPellagoBenutzerErzeugenClick(); });
    connect(btnPellagoExport, &QPushButton::clicked, this, [this] { btnPellagoExportClick(); });
    connect(btnTeamsBenutzerErzeugen, &QPushButton::clicked, this,
            [this] { btnTeamsBenutzerErzeugenClick(); });
    connect(btnTeamsExp, &QPushButton::clicked, this, [this] { btnTeamsExpClick(); });
    // Also fires when FormShow preselects a platform in code, and that is how the platform's
    // options reach the fields on opening. plattformenLaden blocks the signal while it refills the
    // box.
    connect(lcbxTeams, &QComboBox::currentIndexChanged, this, [this] { lcbxTeamsKeyValueChanged(); });
    // A change between two buttons toggles both, so the handler runs twice. It only derives the
    // enabled state from the buttons, so the second run ends with the same result.
    for (QRadioButton *r : {rbtnIServLeer, rbtnIServZeichen, rbtnTeamsLeer, rbtnTeamsZeichen})
        connect(r, &QRadioButton::toggled, this, [this] { rbtnIServZeichenClick(); });
    // idClicked reports clicks by the user, not setChecked, so the loop does not call itself. In a
    // group that is not exclusive, a click on the ticked button would untick it; the loop ticks it
    // again.
    connect(rgIServIDVerfahren, &QButtonGroup::idClicked, this, [this](int id) {
        // One choice at most once the user picked one.
        for (QAbstractButton *b : rgIServIDVerfahren->buttons())
            b->setChecked(rgIServIDVerfahren->id(b) == id);
    });
    // itemChanged also reports changes made in code, so the context menu actions mark the
    // credentials as outdated just as single clicks do. The two Pellago boxes below use clicked,
    // which restoring the settings does not fire.
    connect(clbxStatus, &QListWidget::itemChanged, this, [this] { clbxStatusClickCheck(); });
    connect(clbxKlassen, &QListWidget::itemChanged, this, [this] { clbxStatusClickCheck(); });
    connect(chbxPellagoSchueler, &QCheckBox::clicked, this, [this] { clbxStatusClickCheck(); });
    connect(chbxPellagoLehrer, &QCheckBox::clicked, this, [this] { clbxStatusClickCheck(); });
    connect(mniSelAll, &QAction::triggered, this, [this] { mniSelAllClick(); });
    connect(mniUnselAll, &QAction::triggered, this, [this] { mniUnselAllClick(); });
    connect(minToggelSel, &QAction::triggered, this, [this] { minToggelSelClick(); });
}

// Defined here, where TUsernameGenerator and TLernplattformExporter are complete types; destroying
// the owned objects needs their full definitions.
TFrmWeitereExporte::~TFrmWeitereExporte() = default;

// Only records the kind and shows or hides the header option. Page, title and settings follow in
// FormShow, so the kind has to be set before it. The kind also selects the settings key, and a
// change between reading and saving would write to the other kind's key.
void TFrmWeitereExporte::SetLernplattformArt(TLernplattformArt art)
{
    m_art = art;
    chbxIServKopfzeile->setVisible(art == lpIServ);
}

// One key for each kind keeps values of the same name apart, such as Teil1 or Kursunterricht. A
// kind that is neither IServ nor Pellago falls to the School Data Sync key. The names are part of
// stored data: changing one leaves earlier settings unread.
QString TFrmWeitereExporte::RegistrySchluessel(TLernplattformArt art)
{
    const char *name = art == lpIServ ? "IServ" : art == lpPellagoLMS ? "PellagoLMS" : "SDSOffice365";
    return QStringLiteral("SOFTWARE\\Tessil3000\\WeitereExporte\\") + QLatin1String(name);
}

// --- lists and catalogue

void TFrmWeitereExporte::plattformenLaden()
{
    // Emptied before the query, so after a failed select the cache is empty while the boxes still
    // show their former entries; plattform then finds nothing.
    m_plattformen.clear();
    db::ResultSet rs;
    if (!m_conn.select(
            QStringLiteral("select ID, Bezeichnung, BenutzernameSuffixLehrer, BenutzernameSuffixSchueler "
                           "from Lernplattformen order by Bezeichnung"),
            rs))
        return;
    // The positions follow the column list of the select: 0 ID, 1 name, 2 teacher suffix, 3
    // student suffix. The two suffixes have the same type, so swapping them would compile and go
    // unnoticed.
    for (const QVariantList &r : std::as_const(rs.rows))
        m_plattformen.append(
            {r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()});
    for (QComboBox *c : {lcbxIServ, lcbxPellago, lcbxTeams}) {
        // Remembers the choice by ID, because clear drops it and the index may shift when names
        // change their order.
        const int vorher = plattformId(c);
        // Without the blocker the refill would fire currentIndexChanged, reload the platform's
        // options on the School Data Sync page and overwrite what the user has typed.
        const QSignalBlocker sperre(c);
        c->clear();
        for (const Plattform &p : std::as_const(m_plattformen))
            c->addItem(p.Bezeichnung, p.ID);
        // 0 means that nothing was chosen. For a platform that has since disappeared findData
        // gives -1, which leaves the box without a choice.
        c->setCurrentIndex(vorher ? c->findData(vorher) : -1);
    }
}

// Returns a pointer into m_plattformen, valid only until plattformenLaden runs again; nullptr for
// an unknown ID, including the 0 that plattformId gives for no choice.
const TFrmWeitereExporte::Plattform *TFrmWeitereExporte::plattform(int id) const
{
    for (const Plattform &p : m_plattformen)
        if (p.ID == id)
            return &p;
    return nullptr;
}

// Returns 0 when nothing is chosen, and the callers test for that value. The explicit index check
// makes this independent of what currentData gives without an entry.
int TFrmWeitereExporte::plattformId(const QComboBox *lookup)
{
    return lookup->currentIndex() < 0 ? 0 : lookup->currentData().toInt();
}

// The order of the last steps matters. Platforms must be loaded before one can be preselected; the
// classes must be listed before the settings can tick them; the rights come last because they take
// back password ticks that the settings have just restored and a button that the platform choice
// has just enabled.
void TFrmWeitereExporte::FormShow()
{
    const char *praefix = "IServ";
    QComboBox *lookup = lcbxIServ;
    if (m_art == lpIServ) {
        setWindowTitle(QStringLiteral("Datenexport für IServ"));
        pcExporte->setCurrentIndex(0);
    } else if (m_art == lpPellagoLMS) {
        setWindowTitle(QStringLiteral("Datenexport für Pellago LMS (CSV)"));
        pcExporte->setCurrentIndex(1);
        praefix = "Pellago LMS";
        lookup = lcbxPellago;
    } else {
        setWindowTitle(QStringLiteral("Datenexport für SDS (MNS-Pro)"));
        pcExporte->setCurrentIndex(2);
        // Both stay off until SDSPlattformWaehlen has loaded a platform, since its options are
        // needed for either action. Choosing an entry below may switch them on again straight
        // away.
        btnTeamsBenutzerErzeugen->setEnabled(false);
        btnTeamsExp->setEnabled(false);
        praefix = "SDS";
        lookup = lcbxTeams;
    }
    plattformenLaden();
    // Preselects the first platform, in order of name, that begins with the prefix in any letter
    // case: "iserv Schule" matches "IServ". The index can be used directly because
    // plattformenLaden fills the boxes in the order of m_plattformen. Without a match the box is
    // left as it is.
    for (int i = 0; i < m_plattformen.size(); ++i)
        if (m_plattformen.at(i).Bezeichnung.startsWith(QLatin1String(praefix), Qt::CaseInsensitive)) {
            lookup->setCurrentIndex(i); // on the School Data Sync page this chooses the platform
            break;
        }
    ListenFuellen();
    EinstellungenLesen();
    rechteAnwenden();
}

void TFrmWeitereExporte::rechteAnwenden()
{
    // Initial passwords only with the rights for students and teachers.
    const bool darf = ZugangsdatenRechte();
    // The element type is spelled out because the list mixes buttons and check boxes, for which no
    // common type would be deduced.
    for (QWidget *w :
         std::initializer_list<QWidget *>{btnPellagoBenutzerErzeugen, chbxPellagoUeberschreiben,
                                          chbxPellagoKennwort, chbxTeamsUeberschreiben, chbxTeamsKennwort})
        w->setEnabled(darf);
    // Disabling alone would leave a restored tick visible in the grey box. The School Data Sync
    // export itself remains available, since it can run with credentials already stored and
    // without passwords.
    if (!darf) {
        chbxPellagoKennwort->setChecked(false);
        chbxTeamsKennwort->setChecked(false);
        btnTeamsBenutzerErzeugen->setEnabled(false);
    }
}

void TFrmWeitereExporte::ListenFuellen()
{
    // Every added item would otherwise emit itemChanged several times and mark the credentials as
    // outdated.
    const QSignalBlocker s1(clbxKlassen), s2(clbxStatus);
    clbxKlassen->clear();
    db::ResultSet rs;
    // Lists only classes of the section SJA_ID that have at least one student who is not deleted
    // and has status 0, 2 or 6. A class without such a student does not appear and cannot be
    // ticked.
    m_conn.select(
        QStringLiteral("select K.ID, K.Klasse from Klassen K where K.Schuljahresabschnitts_ID=? and exists "
                       "(select 1 from SchuelerLernabschnittsdaten A join Schueler S on S.ID=A.Schueler_ID "
                       "where A.Klassen_ID=K.ID and A.WechselNr=0 and S.Status in (0,2,6) and "
                       "S.Geloescht='-') order by K.Klasse"),
        rs, {SJA_ID});
    for (const QVariantList &r : std::as_const(rs.rows))
        eintrag(clbxKlassen, r.value(1).toString(), r.value(0).toInt());

    clbxStatus->clear();
    // A table set from outside takes precedence over the program's own. With neither, or with a
    // closed one, the status list stays empty and StatusListeHolen falls back to status 2.
    db::Dataset *t = StatusTabelle   ? StatusTabelle
                     : rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus
                                     : nullptr;
    if (t && t->isActive()) {
        const int is = t->fieldIndex(QStringLiteral("schluessel")),
                  it = t->fieldIndex(QStringLiteral("text"));
        // fieldIndex is checked because a table lacking one of the two columns cannot supply
        // entries; the list then stays empty instead of showing blank lines.
        if (is >= 0 && it >= 0)
            for (int row = 0; row < t->recordCount(); ++row) {
                // Rows whose key is not a number are skipped, and so are keys from 8 upwards.
                bool ok = false;
                const int k = t->rowValue(row, is).toInt(&ok);
                if (ok && k < 8)
                    eintrag(clbxStatus, t->rowValue(row, it).toString(), k);
            }
    }
}

// Gives the ticked status numbers as a comma-separated list: ticks on 2 and 6 give "2,6". With
// nothing ticked it gives "2", the same status that EinstellungenLesen ticks by default, so the
// result is never empty.
QString TFrmWeitereExporte::StatusListeHolen() const
{
    QStringList l;
    for (int i = 0; i < clbxStatus->count(); ++i)
        if (clbxStatus->item(i)->checkState() == Qt::Checked)
            l << clbxStatus->item(i)->data(Qt::UserRole).toString();
    return l.isEmpty() ? QStringLiteral("2") : l.join(QLatin1Char(','));
}

// Gives the IDs of the ticked classes: 4 and 9 ticked out of three classes give "4,9". If all are
// ticked the result is empty instead of a long list; with no tick the joined list is empty as
// well.
QString TFrmWeitereExporte::KlassenIDListeHolen() const
{
    QStringList l;
    for (int i = 0; i < clbxKlassen->count(); ++i)
        if (clbxKlassen->item(i)->checkState() == Qt::Checked)
            l << clbxKlassen->item(i)->data(Qt::UserRole).toString();
    return l.size() == clbxKlassen->count() ? QString() : l.join(QLatin1Char(','));
}

// Serves both lists and the two Pellago group boxes. It only sets the flag; the credentials run
// itself waits for the next export, so many clicks in a row cost nothing. credentialsLauf clears
// the flag.
void TFrmWeitereExporte::clbxStatusClickCheck()
{
    BenutzernamenHolen = true;
}

// Works item by item with signals on, so a tick that changes also marks the credentials as
// outdated.
void TFrmWeitereExporte::mniSelAllClick()
{
    for (int i = 0; i < clbxKlassen->count(); ++i)
        clbxKlassen->item(i)->setCheckState(Qt::Checked);
}

void TFrmWeitereExporte::mniUnselAllClick()
{
    for (int i = 0; i < clbxKlassen->count(); ++i)
        clbxKlassen->item(i)->setCheckState(Qt::Unchecked);
}

// Turns each tick over by its own state; used twice in a row it restores the former selection.
void TFrmWeitereExporte::minToggelSelClick()
{
    for (int i = 0; i < clbxKlassen->count(); ++i) {
        QListWidgetItem *it = clbxKlassen->item(i);
        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Serves both pages in spite of its name. It reads the state from the buttons and not from the
// sender, so it can also be called directly, as EinstellungenLesen does.
void TFrmWeitereExporte::rbtnIServZeichenClick()
{
    edIServZeichen->setEnabled(rbtnIServZeichen->isChecked());
    edTeamsZeichen->setEnabled(rbtnTeamsZeichen->isChecked());
}

// --- settings

namespace weitereexporte_detail {

// The values of the kind's key, by stored name (any letter case), with the class values apart.
struct Schluessel
{
    // Held by reference: the settings object must outlive this struct and must already be inside
    // the kind's group, since the names are looked up relative to it.
    QSettings &s;
    QStringList namen;
    bool hat(const char *n) const { return wert(n).isValid(); }
    // Compares without regard to letter case and then reads with the name as it is actually
    // stored. The literals are decoded as UTF-8 because some contain umlauts, such as
    // AlleLehrkräfte. A missing name gives an invalid QVariant, on which hat relies.
    QVariant wert(const char *n) const
    {
        for (const QString &k : namen)
            if (k.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0)
                return s.value(k);
        return {};
    }
    // The default applies only if the name is missing. QVariant turns text into a bool by its
    // content, so "false", "0" and an empty text count as off, which matters for storage that
    // returns values as text.
    bool an(const char *n, bool vorgabe) const { return hat(n) ? wert(n).toBool() : vorgabe; }
    // A missing value and one that is not a number both leave ok false and give the default.
    int index(const char *n, int vorgabe) const
    {
        bool ok = false;
        const int v = wert(n).toInt(&ok);
        return ok ? v : vorgabe;
    }
    // A missing name gives an empty text; where that differs in meaning from a stored empty one,
    // the caller asks hat first.
    QString text(const char *n) const { return wert(n).toString(); }
};

} // namespace weitereexporte_detail

// Applies the kind's stored settings to its page. Settings and ticked classes lie side by side in
// one key, as values told apart only by name. If the key is empty the page keeps its presets. The
// selection is settled in either case: no matching class means all classes, and the statuses go
// back to their default.
void TFrmWeitereExporte::EinstellungenLesen()
{
    std::unique_ptr<QSettings> s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    const QString pfad = util::RegGroupPath(*s, RegistrySchluessel(m_art));
    s->beginGroup(pfad);
    const QStringList namen = s->childKeys();
    // Restoring the ticks is not a change by the user and must not reach clbxStatusClickCheck.
    const QSignalBlocker s1(clbxKlassen), s2(clbxStatus);
    if (!namen.isEmpty()) {
        Schluessel k{*s, namen};
        // An index beyond the entries would select nothing. With two entries, a stored 5 becomes 0
        // on the School Data Sync page and -1, an empty box, on the IServ page.
        const auto setzeIndex = [](QComboBox *c, int i, bool sdsFallback) {
            if (sdsFallback && (i < 0 || i >= c->count()))
                i = 0;
            c->setCurrentIndex(i < c->count() ? i : -1);
        };
        // Both buttons are set because Qt ignores unticking the ticked button of an exclusive
        // pair: for false the first call has no effect, and ticking the other button clears it.
        // Without a stored value the preset stays.
        const auto lehrkraefte = [&](QRadioButton *alle, QRadioButton *nur) {
            if (k.hat("AlleLehrkräfte")) {
                const bool a = k.an("AlleLehrkräfte", true);
                alle->setChecked(a);
                nur->setChecked(!a);
            }
        };
        if (m_art == lpIServ) {
            chbxIServKopfzeile->setChecked(k.an("MitFeldnamen", false));
            chbxIServUTF8->setChecked(k.an("UTF8", false));
            edIServSchuelerDatei->setText(k.text("Schülerdatei"));
            edIServLehrerDatei->setText(k.text("Lehrerdatei"));
            setzeIndex(cbIServTeil1, k.index("Teil1", 0), false);
            setzeIndex(cbIServTeil2, k.index("Teil2", 0), false);
            edIServTeil3->setText(k.text("Teil3"));
            chbxIServKurse->setChecked(k.an("Kursunterricht", false));
            chbxIServKlassen->setChecked(k.an("Klassenunterricht", false));
            lehrkraefte(rbIServAlleL, rbIServNurKL);
            // If the key has other values but not this one, id 1 is ticked. An id that matches
            // neither button, such as a stored -1, leaves both unticked.
            const int id = k.index("IDVerfahren", 1);
            for (QAbstractButton *b : rgIServIDVerfahren->buttons())
                b->setChecked(rgIServIDVerfahren->id(b) == id);
            chbxIServIdentNr->setChecked(k.an("LehrerIdentNr", false));
            chbxIServSuffixL->setChecked(k.an("LehrerSuffix", false));
        } else if (m_art == lpPellagoLMS) {
            chbxPellagoKurse->setChecked(k.an("Kursunterricht", false));
            chbxPellagoKlassen->setChecked(k.an("Klassenunterricht", false));
            lehrkraefte(rbPellagoAlleL, rbPellagoNurKL);
            chbxPellagoSchueler->setChecked(k.an("SchuelerExportieren", false));
            chbxPellagoLehrer->setChecked(k.an("LehrerExportieren", false));
            chbxPellagoKennwort->setChecked(k.an("KennwortExportieren", false));
            edPellagoDatei->setText(k.text("Exportdatei"));
        } else {
            setzeIndex(cbTeamsTeil1, k.index("Teil1", 0), true);
            setzeIndex(cbTeamsTeil2, k.index("Teil2", 0), true);
            edTeamsTeil3->setText(k.text("Teil3"));
            chbxTeamsKurse->setChecked(k.an("Kursunterricht", false));
            chbxTeamsKlassen->setChecked(k.an("Klassenunterricht", false));
            // There is no separate value for the choice of the space: an empty separator stands
            // for it, as EinstellungenSpeichern writes it. The buttons are therefore derived from
            // the text.
            const QString t = k.text("Trennzeichen");
            rbtnTeamsZeichen->setChecked(!t.isEmpty());
            rbtnTeamsLeer->setChecked(t.isEmpty());
            edTeamsZeichen->setText(t);
            edTeamsVerzeichnis->setText(k.text("Exportverzeichnis"));
            // Tells a missing value, which becomes a comma, from a stored empty one, which leaves
            // the field empty.
            edTeamsCSVTrenner->setText(k.hat("CSVTrennzeichen") ? k.text("CSVTrennzeichen")
                                                                : QStringLiteral(","));
            chbxTeamsKennwort->setChecked(k.an("KennwortExportieren", false));
        }
        // Collects the names of all values, settings included; only those equal to the text of a
        // listed class have an effect. Classes are matched by name and not by ID, so a tick
        // carries over to another section that has a class of the same name.
        QSet<QString> klassen;
        for (const QString &n : namen)
            klassen.insert(util::RegDecodeValueName(n));
        for (int i = 0; i < clbxKlassen->count(); ++i)
            if (klassen.contains(clbxKlassen->item(i)->text()))
                clbxKlassen->item(i)->setCheckState(Qt::Checked);
    }
    s->endGroup();
    // Covers the first use and a list in which none of the stored classes occurs any more: the
    // form then starts with all classes ticked and not with an empty selection.
    bool eine = false;
    for (int i = 0; i < clbxKlassen->count() && !eine; ++i)
        eine = clbxKlassen->item(i)->checkState() == Qt::Checked;
    if (!eine)
        for (int i = 0; i < clbxKlassen->count(); ++i)
            clbxKlassen->item(i)->setCheckState(Qt::Checked);
    // The status choice is not stored, so opening the form ticks status 2 alone.
    for (int i = 0; i < clbxStatus->count(); ++i)
        clbxStatus->item(i)->setCheckState(
            clbxStatus->item(i)->data(Qt::UserRole).toInt() == 2 ? Qt::Checked : Qt::Unchecked);
    // toggled fires only on a change, so the separator fields are brought into line once more by
    // hand.
    rbtnIServZeichenClick();
}

// Writes what EinstellungenLesen reads, under the same names and for the current kind only. A
// value added to one of the two must be added to the other, or it is lost when the form closes,
// because the key is emptied first.
void TFrmWeitereExporte::EinstellungenSpeichern()
{
    std::unique_ptr<QSettings> s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    const QString pfad = util::RegGroupPath(*s, RegistrySchluessel(m_art));
    // The key is written anew: classes unticked since are gone.
    s->remove(pfad);
    s->beginGroup(pfad);
    // The encoded class name is the name of the value, which EinstellungenLesen decodes and
    // compares; the plain text stored as its content is not read back there.
    for (int i = 0; i < clbxKlassen->count(); ++i)
        if (clbxKlassen->item(i)->checkState() == Qt::Checked)
            s->setValue(util::RegEncodeValueName(clbxKlassen->item(i)->text()), clbxKlassen->item(i)->text());
    // nurGefuellt leaves out empty texts, which read back as empty anyway. The others are written
    // even when empty, and for CSVTrennzeichen that matters: if it were missing, the next start
    // would show a comma again.
    const auto text = [&](const char *n, const QString &v, bool nurGefuellt) {
        if (!nurGefuellt || !v.isEmpty())
            s->setValue(QString::fromUtf8(n), v);
    };
    const auto an = [&](const char *n, bool v) { s->setValue(QString::fromUtf8(n), v); };
    const auto zahl = [&](const char *n, int v) { s->setValue(QString::fromUtf8(n), v); };
    if (m_art == lpIServ) {
        an("MitFeldnamen", chbxIServKopfzeile->isChecked());
        an("UTF8", chbxIServUTF8->isChecked());
        text("Schülerdatei", edIServSchuelerDatei->text(), true);
        text("Lehrerdatei", edIServLehrerDatei->text(), true);
        zahl("Teil1", cbIServTeil1->currentIndex());
        zahl("Teil2", cbIServTeil2->currentIndex());
        text("Teil3", edIServTeil3->text(), false);
        an("Kursunterricht", chbxIServKurse->isChecked());
        an("Klassenunterricht", chbxIServKlassen->isChecked());
        an("AlleLehrkräfte", rbIServAlleL->isChecked());
        // checkedId gives -1 as long as no button has been ticked; reading that back leaves both
        // unticked.
        zahl("IDVerfahren", rgIServIDVerfahren->checkedId());
        an("LehrerIdentNr", chbxIServIdentNr->isChecked());
        an("LehrerSuffix", chbxIServSuffixL->isChecked());
    } else if (m_art == lpPellagoLMS) {
        an("Kursunterricht", chbxPellagoKurse->isChecked());
        an("Klassenunterricht", chbxPellagoKlassen->isChecked());
        an("AlleLehrkräfte", rbPellagoAlleL->isChecked());
        an("SchuelerExportieren", chbxPellagoSchueler->isChecked());
        an("LehrerExportieren", chbxPellagoLehrer->isChecked());
        an("KennwortExportieren", chbxPellagoKennwort->isChecked());
        text("Exportdatei", edPellagoDatei->text(), true);
    } else {
        zahl("Teil1", cbTeamsTeil1->currentIndex());
        zahl("Teil2", cbTeamsTeil2->currentIndex());
        text("Teil3", edTeamsTeil3->text(), false);
        an("Kursunterricht", chbxTeamsKurse->isChecked());
        an("Klassenunterricht", chbxTeamsKlassen->isChecked());
        // The space is stored as an empty text. "anderes Zeichen" with an empty field is stored
        // the same way and therefore comes back as the space.
        text("Trennzeichen", rbtnTeamsZeichen->isChecked() ? edTeamsZeichen->text() : QString(), false);
        text("Exportverzeichnis", edTeamsVerzeichnis->text(), true);
        text("CSVTrennzeichen", edTeamsCSVTrenner->text(), false);
        an("KennwortExportieren", chbxTeamsKennwort->isChecked());
    }
    s->endGroup();
    // Writes pending values at once instead of leaving it to the settings object's own schedule.
    s->sync();
}

// Saves and lets go of what the runs have kept; it returns true on each path, so closing is never
// refused. The settings have to be saved first, as they are read from the widgets, and on the
// School Data Sync page the platform's options go through the generator, so they must be saved
// before it is released.
bool TFrmWeitereExporte::FormCloseQuery()
{
    // Brings back contents that were placed in another window, so that they belong to the form
    // again and are destroyed with it.
    if (layMain->parent() != this)
        layMain->setParent(this);
    EinstellungenSpeichern();
    if (m_generator) {
        if (m_art == lpTeams)
            BenutzerOptionenSpeichern();
        m_generator.reset();
    }
    // The exporter may still hold the plain pointer to the generator set by the School Data Sync
    // export, so it is released along with it.
    m_exporter.reset();
    return true;
}

// --- generator and credentials

void TFrmWeitereExporte::generatorAnlegen()
{
    // Replaces an existing generator, which ends the validity of plain pointers to the old one.
    // The constructor fetches the list of replacement characters, so Schulnr, DBFormat, RestClient
    // and UnicodeTabelle have to be set by now.
    m_generator =
        std::make_unique<TUsernameGenerator>(Schulnr, &m_conn, DBFormat, RestClient, UnicodeTabelle);
    // Without the server's replacement table names keep their special characters: say so once.
    if (!m_generator->Fehler().isEmpty() && !m_ersetzungGemeldet) {
        m_ersetzungGemeldet = true;
        util::MessageDialog(m_generator->Fehler(), util::mtWarning, util::mbOK);
    }
}

// Leaves m_generator set to the platform with its stored settings loaded and no persons from an
// earlier run. Callers that want other options must set them afterwards, because loading
// overwrites them. Errors are shown here; on false the caller only has to stop.
bool TFrmWeitereExporte::generatorNeu(int plattformId)
{
    // A fresh generator loads what is stored now (also after clearing) instead of what it knew.
    if (!m_generator || !m_generator->Personen().empty())
        generatorAnlegen();
    if (!m_generator->SetLernplattformID(plattformId)) {
        util::MessageDialog(m_generator->Fehler(), util::mtError, util::mbOK);
        return false;
    }
    return true;
}

// Loads the chosen platform's options into the fields. The suffixes come from the list of
// platforms, the remaining options from the generator after it has switched to the platform.
void TFrmWeitereExporte::SDSPlattformWaehlen()
{
    const Plattform *p = plattform(plattformId(lcbxTeams));
    if (!p)
        return;
    edTeamsSuffixL->setText(p->SuffixLehrer);
    edTeamsSuffixS->setText(p->SuffixSchueler);
    // An existing generator is reused, so going through the platforms does not fetch the
    // replacement characters each time.
    if (!m_generator)
        generatorAnlegen();
    if (!m_generator->SetLernplattformID(p->ID))
        util::MessageDialog(m_generator->Fehler(), util::mtError, util::mbOK);
    const TUsernameGenerator &g = *m_generator;
    // A name order that is neither VN nor NV gives index -1 and an empty box;
    // BenutzerOptionenSpeichern then keeps the generator's value.
    cbTeamsNamensfolge->setCurrentIndex(cbTeamsNamensfolge->findData(g.Namensfolge));
    edTeamsZeichenVorname->setText(QString::number(g.ZeichenVorname));
    edTeamsZeichenNachname->setText(QString::number(g.ZeichenNachname));
    edTeamsTrennzeichenName->setText(g.TrennzeichenName);
    edTeamsZeichenBenutzer->setText(QString::number(g.MaximaleLaengeBenutzername));
    edTeamsZeichenKennwort->setText(QString::number(g.KennwortLaenge));
    chbxTeamsErsterVorname->setChecked(g.NurErsterVorname);
    chbxTeamsErsterNachname->setChecked(g.NurErsterNachname);
    chbxTeamsSonderzeichen->setChecked(g.KennwortMitSonderzeichen);
    // The right is asked again here because a later change of platform comes through this method
    // without rechteAnwenden following it.
    btnTeamsBenutzerErzeugen->setEnabled(ZugangsdatenRechte());
    btnTeamsExp->setEnabled(true);
}

// Index -1 is passed over, so dropping the choice leaves the option fields as they are.
void TFrmWeitereExporte::lcbxTeamsKeyValueChanged()
{
    if (lcbxTeams->currentIndex() >= 0)
        SDSPlattformWaehlen();
}

// Copies the fields into the generator and stores them for its platform. It runs before a
// credentials run, so that the run uses what is on screen, and again on closing.
void TFrmWeitereExporte::BenutzerOptionenSpeichern()
{
    if (!m_generator)
        return;
    TUsernameGenerator &g = *m_generator;
    if (cbTeamsNamensfolge->currentIndex() >= 0)
        g.Namensfolge = cbTeamsNamensfolge->currentData().toString();
    g.BenutzernameSuffixSchueler = edTeamsSuffixS->text();
    g.BenutzernameSuffixLehrer = edTeamsSuffixL->text();
    // An empty field or one that is not a number takes the value given here: 20 and 30 characters
    // for the names, 100 for the user name, 8 for the password.
    g.ZeichenVorname = zahl(edTeamsZeichenVorname, 20);
    g.ZeichenNachname = zahl(edTeamsZeichenNachname, 30);
    g.MaximaleLaengeBenutzername = zahl(edTeamsZeichenBenutzer, 100);
    g.KennwortLaenge = zahl(edTeamsZeichenKennwort, 8);
    g.TrennzeichenName = edTeamsTrennzeichenName->text();
    g.NurErsterVorname = chbxTeamsErsterVorname->isChecked();
    g.NurErsterNachname = chbxTeamsErsterNachname->isChecked();
    g.KennwortMitSonderzeichen = chbxTeamsSonderzeichen->isChecked();
    // Before a platform has been set there is no row to save to; the options then live only in the
    // generator.
    if (g.LernplattformID() == 0)
        return;
    if (!g.SaveSettings(g.BenutzernameSuffixSchueler, g.BenutzernameSuffixLehrer)) {
        util::MessageDialog(g.Fehler(), util::mtError, util::mbOK);
        return;
    }
    // Other parts of the program read the platforms through this shared query; reloading it lets
    // them see the new suffixes. The form's own list is refreshed right after and keeps the chosen
    // entry.
    if (DM1 && DM1->qryLernplattformen && DM1->qryLernplattformen->isActive())
        QueryNeuLaden(DM1->qryLernplattformen);
    plattformenLaden();
}

// Shared end of both credentials paths. Expects m_generator to be set to plattformId with its
// options in place. The stored credentials are loaded first, because new user names must differ
// from those the generator knows; then the run creates what is missing for the ticked classes and
// statuses.
bool TFrmWeitereExporte::credentialsLauf(int plattformId)
{
    // The inner block below ends the hourglass before a message box can open.
    bool ok = false;
    {
        Sanduhr sanduhr;
        ok = m_generator->CredentialsHolen();
    }
    if (ok) {
        TZugangsdatenLauf lauf(m_conn, *m_generator);
        lauf.StatusListe = StatusListeHolen();
        lauf.KlassenIDListe = KlassenIDListeHolen();
        lauf.ProgressBar = ProgressBar;
        // false means that the run as a whole failed. Messages after a successful run are shown as
        // a list and leave the result true.
        ok = lauf.CredentialsErzeugen(plattformId);
        if (!ok)
            util::MessageDialog(lauf.Fehler(), util::mtError, util::mbOK);
        else if (!lauf.Meldungen().isEmpty())
            util::ShowMessageList(lauf.Meldungen(), QStringLiteral("Benutzernamen und Kennworte: Fehler"));
    } else {
        util::MessageDialog(m_generator->Fehler(), util::mtError, util::mbOK);
    }
    // Reached on success and failure alike. The flag stays cleared until the selection changes
    // again, so repeated exports of the same selection skip this step.
    ProgressBar->setValue(0);
    BenutzernamenHolen = false;
    return ok;
}

// The Pellago page has no fields for these options, so suffixes come from the platform list and
// passwords get special characters whatever the stored setting says. This must follow
// generatorNeu, which loads the stored values. Nothing is saved here, so it applies only to this
// generator.
bool TFrmWeitereExporte::CredentialsErzeugenLMS()
{
    const Plattform *p = plattform(plattformId(lcbxPellago));
    if (!p || !generatorNeu(p->ID))
        return false;
    m_generator->BenutzernameSuffixSchueler = p->SuffixSchueler;
    m_generator->BenutzernameSuffixLehrer = p->SuffixLehrer;
    m_generator->KennwortMitSonderzeichen = true;
    return credentialsLauf(p->ID);
}

// generatorNeu loads the stored options first; only then may BenutzerOptionenSpeichern put the
// values on screen over them. In the reverse order the loading would discard what the user has
// typed.
bool TFrmWeitereExporte::CredentialsErzeugenSDS()
{
    const Plattform *p = plattform(plattformId(lcbxTeams));
    if (!p || !generatorNeu(p->ID))
        return false;
    BenutzerOptionenSpeichern();
    return credentialsLauf(p->ID);
}

// Asks for confirmation and then clears the stored credentials, so that the run that follows
// creates them anew. It returns true only after clearing has succeeded; from then on the old
// credentials are gone even if the run fails. The caller must not start a run on false.
bool TFrmWeitereExporte::ueberschreibenFragen(int plattformId, TLernplattformArt art)
{
    if (util::MessageDialog(
            QStringLiteral(
                "Sie sollten die Option \"Vorhandene Benutzernamen und Kennworte überschreiben\" nur "
                "wählen, wenn noch keine Daten an die Lernplattform übergeben wurden. Andernfalls werden "
                "vorhandene Konten möglicherweise verändert.\r\nTrotzdem fortfahren?"),
            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return false;
    // Kept as a member and shared with the School Data Sync export, which sets the values it needs
    // itself.
    if (!m_exporter)
        m_exporter = std::make_unique<TLernplattformExporter>(m_conn);
    TLernplattformExporter &e = *m_exporter;
    // The selection has to be set before CredentialsLeeren, as the exporter may still hold that of
    // an earlier run.
    e.SJA_ID = SJA_ID;
    e.LernplattformID = plattformId;
    e.SetLernplattformArt(art);
    e.KlassenIDListe = KlassenIDListeHolen();
    e.StatusListe = StatusListeHolen();
    if (!e.CredentialsLeeren()) {
        util::MessageDialog(e.Fehler(), util::mtError, util::mbOK);
        return false;
    }
    return true;
}

// --- runs

void TFrmWeitereExporte::sperren(bool an)
{
    // The progress bar keeps the window painted; nothing else can be started meanwhile.
    m_laeuft = an;
    // Disabling the stack covers the widgets of all pages. Qt keeps a child's own disabled state,
    // so buttons switched off for lack of rights stay off after unlocking. m_laeuft additionally
    // stops a handler that is called without a click. Each sperren(true) needs a sperren(false) on
    // the paths that follow, as nothing unlocks by itself.
    for (QWidget *w : std::initializer_list<QWidget *>{pcExporte, gbStatus, gbKlassen})
        w->setEnabled(!an);
}

// An empty text hides the label. The exports call it that way at the start, so the result of the
// previous run does not stand over a running or failed one.
void TFrmWeitereExporte::ergebnis(const QString &text)
{
    lblErgebnis->setText(text);
    lblErgebnis->setVisible(!text.isEmpty());
}

// Both IServ buttons end here and differ only in file, group and messages. The checks come before
// the lock, so a refused run leaves the form as it was.
void TFrmWeitereExporte::iservExport(bool schueler)
{
    if (m_laeuft)
        return;
    const QString datei = (schueler ? edIServSchuelerDatei : edIServLehrerDatei)->text().trimmed();
    // The platform is required because the export selects persons by their link to it.
    if (plattformId(lcbxIServ) == 0) {
        util::MessageDialog(
            QStringLiteral(
                "Bitte geben Sie an, wie Sie \"Iserv\" in der Liste der Lernplattformen benannt haben."),
            util::mtError, util::mbOK);
        return;
    }
    if (datei.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine Exportdatei definiert"), util::mtError, util::mbOK);
        return;
    }
    // Compares texts because the boxes list their entries in opposite order: indexes 0 and 1 both
    // read "Fach/Kurs" and are refused, 0 and 0 differ and pass.
    if (cbIServTeil1->currentText() == cbIServTeil2->currentText()) {
        util::MessageDialog(
            QStringLiteral("Die Bezeichnungen der Unterrichtsgruppen dürfen nicht identisch sein"),
            util::mtError, util::mbOK);
        return;
    }
    if (rbtnIServZeichen->isChecked() && edIServZeichen->text().isEmpty()) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie ein Trennzeichen ein"), util::mtError,
                            util::mbOK);
        return;
    }
    if (!recht42())
        return;
    ergebnis({});
    sperren(true);
    // A local exporter starts from its defaults, so nothing from an earlier run, such as the
    // teacher suffix, carries over.
    TLernplattformExporter e(m_conn);
    e.LernplattformID = plattformId(lcbxIServ);
    e.SetLernplattformArt(lpIServ);
    e.KlassenIDListe = KlassenIDListeHolen();
    e.StatusListe = StatusListeHolen();
    e.Unterrichtsarten = {};
    if (chbxIServKlassen->isChecked())
        e.Unterrichtsarten |= uaKlasse;
    if (chbxIServKurse->isChecked())
        e.Unterrichtsarten |= uaKurs;
    e.Schulnr = Schulnr;
    e.SJA_ID = SJA_ID;
    e.FeldnamenExportieren = chbxIServKopfzeile->isChecked();
    e.UTF8 = chbxIServUTF8->isChecked();
    if (chbxIServSuffixL->isChecked())
        e.LehrerSuffixPraefix = QStringLiteral("L");
    e.ProgressBar = ProgressBar;
    // With neither button ticked the exporter keeps its default.
    if (rbIServNurID->isChecked())
        e.IDModus = imNurID;
    else if (rbIServIDSchulnr->isChecked())
        e.IDModus = imIDSchulnr;
    // The check above has made sure that the two parts differ, so the first box decides both
    // styles: index 0 gives subject or course first, index 1 gives class or level first.
    const bool fachZuerst = cbIServTeil1->currentIndex() == 0;
    e.Gruppenstil_1 = fachZuerst ? gsFachKurs : gsKlasseStufe;
    e.Gruppenstil_2 = fachZuerst ? gsKlasseStufe : gsFachKurs;
    e.GruppeTeil3 = edIServTeil3->text();
    // The space comes from the button, since the text field may still hold a character typed
    // earlier.
    e.GruppenTrenner = rbtnIServLeer->isChecked() ? QStringLiteral(" ") : edIServZeichen->text();
    e.LehrerIdentNrNutzen = chbxIServIdentNr->isChecked();
    e.ExportGruppen = schueler ? TExportGruppen(egSchueler) : TExportGruppen(egAlleLehrer);
    e.Dateiname = datei;
    const bool ok = e.Exportieren();
    // Unlocks before the messages, so the form can be used again whatever the outcome.
    sperren(false);
    if (ok) {
        ergebnis(schueler ? QStringLiteral("Schülerdaten exportiert")
                          : QStringLiteral("Lehrerdaten exportiert"));
        return;
    }
    // The general hint comes first because false can simply mean that no person was selected; an
    // actual error follows as a second message.
    util::MessageDialog(schueler ? QStringLiteral("Keine Schülerdaten exportiert, bitte prüfen Sie die "
                                                  "Zustimmungen zu IServ bei den Schülern.")
                                 : QStringLiteral("Keine Lehrerdaten exportiert, bitte prüfen Sie die "
                                                  "Zustimmungen zu IServ bei den Lehrkräften."),
                        util::mtWarning, util::mbOK);
    if (!e.Fehler().isEmpty())
        util::MessageDialog(e.Fehler(), util::mtError, util::mbOK);
}

void TFrmWeitereExporte::btnIServExpSClick()
{
    iservExport(true);
}

void TFrmWeitereExporte::btnIservExpLClick()
{
    iservExport(false);
}

// Creates credentials without writing a file. The checks run from the simple to the consequential:
// platform, general right, right for credentials, and only then the question that clears stored
// data.
void TFrmWeitereExporte::btnPellagoBenutzerErzeugenClick()
{
    if (m_laeuft)
        return;
    const int id = plattformId(lcbxPellago);
    if (id == 0) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie an, wie Sie \"Pellago LMS \" in der Liste der "
                                           "Lernplattformen benannt haben."),
                            util::mtInformation, util::mbOK);
        return;
    }
    if (!recht42())
        return;
    // The button is already disabled without this right; the check here also covers a call that
    // does not come from the button.
    if (!ZugangsdatenRechte()) {
        util::MessageDialog(ZugangsdatenKeinRechtText(), util::mtError, util::mbOK);
        return;
    }
    if (chbxPellagoUeberschreiben->isChecked() && !ueberschreibenFragen(id, lpPellagoLMS))
        return;
    sperren(true);
    CredentialsErzeugenLMS();
    sperren(false);
}

// Runs credentials, export and archive in one go. Without the credentials right the export still
// works, but with what is stored and without passwords.
void TFrmWeitereExporte::btnPellagoExportClick()
{
    if (m_laeuft)
        return;
    const int id = plattformId(lcbxPellago);
    if (id == 0) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie an, wie Sie \"Pellago LMS \" in der Liste der "
                                           "Lernplattformen benannt haben."),
                            util::mtInformation, util::mbOK);
        return;
    }
    if (!chbxPellagoSchueler->isChecked() && !chbxPellagoLehrer->isChecked()) {
        util::MessageDialog(
            QStringLiteral("Bitte geben Sie an, ob Schüler- und/oder Lehrerdaten exportiert werden sollen."),
            util::mtInformation, util::mbOK);
        return;
    }
    const QString datei = edPellagoDatei->text().trimmed();
    if (datei.isEmpty()) {
        util::MessageDialog(QStringLiteral("Keine Exportdatei definiert"), util::mtError, util::mbOK);
        return;
    }
    if (!recht42())
        return;
    const bool rechte = ZugangsdatenRechte();
    // The right is part of the condition, so passwords are written only if it is present, whatever
    // the check box says.
    const bool kennwoerter = rechte && chbxPellagoKennwort->isChecked();
    // Asked before the lock and before any change: cancelling the dialog ends the run with nothing
    // created or written.
    QString kennwort;
    if (kennwoerter && !TFrmArchivKennwort::Abfragen(this, kennwort))
        return;
    ergebnis({});
    sperren(true);
    // Without the rights the export takes the credentials already stored.
    if (BenutzernamenHolen && rechte)
        CredentialsErzeugenLMS();
    TLernplattformExporter e(m_conn);
    e.LernplattformID = id;
    e.SetLernplattformArt(lpPellagoLMS);
    e.KlassenIDListe = KlassenIDListeHolen();
    e.StatusListe = StatusListeHolen();
    e.Unterrichtsarten = {};
    if (chbxPellagoKlassen->isChecked())
        e.Unterrichtsarten |= uaKlasse;
    if (chbxPellagoKurse->isChecked())
        e.Unterrichtsarten |= uaKurs;
    e.SJA_ID = SJA_ID;
    e.Schulnr = Schulnr;
    if (chbxPellagoSchueler->isChecked())
        e.ExportGruppen |= egSchueler;
    // With "Nur Klassenleitung" ticked only class teachers are exported, otherwise all teachers.
    if (chbxPellagoLehrer->isChecked())
        e.ExportGruppen |= rbPellagoNurKL->isChecked() ? egKlassenLehrer : egAlleLehrer;
    e.SchulEmailVerwenden = SchulEmailVerwenden;
    e.DienstEmailVerwenden = DienstEmailVerwenden;
    e.KennwortAusgeben = kennwoerter;
    e.Dateiname = datei;
    e.ProgressBar = ProgressBar;
    // Declared at this level because the exporter keeps only a pointer to it; it has to live until
    // Exportieren and Abschliessen are done.
    std::optional<TExportAblage> archiv;
    if (kennwoerter) {
        // The archive lies beside the chosen file, with the ending appended: konten.csv gives
        // konten.csv.zip. It is used only when passwords are written; otherwise the exporter keeps
        // its default target.
        archiv = TExportAblage::InArchiv(datei + QStringLiteral(".zip"), kennwort);
        e.Ablage = &*archiv;
    }
    // No longer needed once it has been handed to the archive.
    kennwort.clear();
    bool ok = e.Exportieren();
    QString fehler = e.Fehler();
    // The archive is finished only after a successful export, and a failure there turns the whole
    // run into a failure with its own text in fehler. LetztesArchiv therefore names only a
    // finished archive.
    if (ok && archiv) {
        ok = archiv->Abschliessen(&fehler);
        if (ok)
            LetztesArchiv = archiv->Ziel();
    }
    sperren(false);
    if (ok) {
        ergebnis(QStringLiteral("Daten exportiert"));
        return;
    }
    util::MessageDialog(
        QStringLiteral("Keine Daten exportiert, bitte prüfen Sie die Zustimmungen zu Pellago."),
        util::mtWarning, util::mbOK);
    if (!fehler.isEmpty())
        util::MessageDialog(fehler, util::mtError, util::mbOK);
}

// Same sequence as on the Pellago page, but the run also saves the options on screen for the
// platform.
void TFrmWeitereExporte::btnTeamsBenutzerErzeugenClick()
{
    if (m_laeuft)
        return;
    const int id = plattformId(lcbxTeams);
    if (id == 0) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie an, wie Sie \"SDS (MNS-Pro)\" in der Liste der "
                                           "Lernplattformen benannt haben."),
                            util::mtInformation, util::mbOK);
        return;
    }
    if (!recht42())
        return;
    if (!ZugangsdatenRechte()) {
        util::MessageDialog(ZugangsdatenKeinRechtText(), util::mtError, util::mbOK);
        return;
    }
    // Clears stored credentials as soon as the user agrees, so it stands last among the checks and
    // directly before the run.
    if (chbxTeamsUeberschreiben->isChecked() && !ueberschreibenFragen(id, lpTeams))
        return;
    sperren(true);
    CredentialsErzeugenSDS();
    sperren(false);
}

// Differs from the Pellago export in three ways: it writes to a folder, it hands the generator to
// the exporter, and it uses the kept exporter, so values from an earlier run have to be set again
// here.
void TFrmWeitereExporte::btnTeamsExpClick()
{
    if (m_laeuft)
        return;
    const int id = plattformId(lcbxTeams);
    if (id == 0) {
        util::MessageDialog(QStringLiteral("Bitte geben Sie an, wie Sie \"SDS (MNS-Pro)\" in der Liste der "
                                           "Lernplattformen benannt haben."),
                            util::mtInformation, util::mbOK);
        return;
    }
    const QString ordner = edTeamsVerzeichnis->text().trimmed();
    if (ordner.isEmpty()) {
        util::MessageDialog(QStringLiteral("Kein Exportverzeichnis definiert"), util::mtError, util::mbOK);
        return;
    }
    if (!recht42())
        return;
    const bool rechte = ZugangsdatenRechte();
    const bool kennwoerter = rechte && chbxTeamsKennwort->isChecked();
    QString kennwort;
    // Cancelling the password dialog ends the run before anything is locked, saved or created.
    if (kennwoerter && !TFrmArchivKennwort::Abfragen(this, kennwort))
        return;
    ergebnis({});
    sperren(true);
    if (BenutzernamenHolen && rechte)
        CredentialsErzeugenSDS();
    // The credentials step may have been skipped, for lack of rights or because the selection is
    // unchanged, and the generator may then be absent or set to another platform.
    if (!m_generator || m_generator->LernplattformID() != id)
        generatorNeu(id);
    if (!m_exporter)
        m_exporter = std::make_unique<TLernplattformExporter>(m_conn);
    TLernplattformExporter &e = *m_exporter;
    e.LernplattformID = id;
    e.SetLernplattformArt(lpTeams);
    e.KlassenIDListe = KlassenIDListeHolen();
    e.StatusListe = StatusListeHolen();
    e.UTF8 = true;
    // Reset first, because the kept exporter still has the kinds of lesson of the last run and the
    // lines below only add.
    e.Unterrichtsarten = {};
    if (chbxTeamsKlassen->isChecked())
        e.Unterrichtsarten |= uaKlasse;
    if (chbxTeamsKurse->isChecked())
        e.Unterrichtsarten |= uaKurs;
    e.SJA_ID = SJA_ID;
    e.Schulnr = Schulnr;
    // The page offers no choice here: students and all teachers are exported together.
    e.ExportGruppen = egSchueler | egAlleLehrer;
    e.SchulEmailVerwenden = SchulEmailVerwenden;
    e.DienstEmailVerwenden = DienstEmailVerwenden;
    e.KennwortAusgeben = kennwoerter;
    e.Verzeichnis = ordner;
    e.ProgressBar = ProgressBar;
    // The first box alone decides; the second style is the other one of the two, whatever the
    // second box shows.
    const bool fachZuerst = cbTeamsTeil1->currentIndex() == 0;
    e.Gruppenstil_1 = fachZuerst ? gsFachKurs : gsKlasseStufe;
    e.Gruppenstil_2 = fachZuerst ? gsKlasseStufe : gsFachKurs;
    e.GruppeTeil3 = edTeamsTeil3->text();
    e.GruppenTrenner = rbtnTeamsLeer->isChecked() ? QStringLiteral(" ") : edTeamsZeichen->text();
    // at(0) needs a non-empty text, so an empty field is replaced by a comma first.
    e.Trennzeichen = edTeamsCSVTrenner->text().isEmpty() ? QLatin1Char(',') : edTeamsCSVTrenner->text().at(0);
    // A plain pointer without ownership, set for each run because generatorNeu may have replaced
    // the generator since the last one.
    e.UsernameGenerator = m_generator.get();
    std::optional<TExportAblage> archiv;
    if (kennwoerter) {
        // The field holds native separators, QDir works with forward slashes. For Schulnr 123456
        // the archive is SDS_Export_123456.zip in the chosen folder.
        archiv = TExportAblage::InArchiv(QDir(QDir::fromNativeSeparators(ordner))
                                             .filePath(QStringLiteral("SDS_Export_%1.zip").arg(Schulnr)),
                                         kennwort);
        e.Ablage = &*archiv;
    } else {
        // The kept exporter must not write into the archive of an earlier run, so the target is
        // cleared explicitly.
        e.Ablage = nullptr;
    }
    kennwort.clear();
    bool ok = e.Exportieren();
    QString fehler = e.Fehler();
    // As in the Pellago export, the run counts as successful only once the archive is finished
    // too.
    if (ok && archiv) {
        ok = archiv->Abschliessen(&fehler);
        if (ok)
            LetztesArchiv = archiv->Ziel();
    }
    // archiv ends with this method while the exporter lives on; without this line it would keep a
    // pointer to a destroyed object.
    e.Ablage = nullptr;
    sperren(false);
    if (ok) {
        ergebnis(QStringLiteral("Daten exportiert"));
        return;
    }
    util::MessageDialog(QStringLiteral("Keine Daten exportiert, bitte prüfen Sie die Zustimmungen."),
                        util::mtWarning, util::mbOK);
    if (!fehler.isEmpty())
        util::MessageDialog(fehler, util::mtError, util::mbOK);
}
