/*
 * Turns the static table of action rows into QActions, places them on the ribbon and runs them.
 * Each trigger ends in Ausfuehren, which tests module, right and a running group process before it
 * branches by the row's kind into a mode, dialog, form or own logic. Aktualisieren keeps
 * visibility and enabling in step with registered modules and rights, and must run again when
 * either changes. Everything that touches the window goes through TAktionsHost, whose defaults
 * here use the signed-in user and the global session objects. The free functions hold rules that
 * need no window.
 */
#include "mainwindow/aktionstabelle.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QToolButton>
#include <QWidget>
#include <map>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/transactionhandler.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/layoutregeln.h"
#include "mainwindow/startprozesse.h"
#include "signin/mtnuser.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"
#include "ui/waitwindow.h"

namespace mainwindow {

namespace {

// The map is created on first use, so a file may register its handler during static
// initialisation, whatever order the files are initialised in.
std::map<QString, TAktionsHandler> &handlerRegistry()
{
    static std::map<QString, TAktionsHandler> r;
    return r;
}

// Table rows use null for an absent text; both helpers turn it into an empty string. Names and
// shortcuts go through Latin-1, captions through UTF-8 because of their umlauts.
QString atLatin(const char *s)
{
    return s ? QString::fromLatin1(s) : QString();
}
QString atUtf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A row whose caption is only the name of an action (a mode action standing for the mode) reads
// as the mode's own title: no object name reaches the ribbon.
QString atCaption(const TAktionsZeile &z)
{
    const QString caption = atUtf8(z.caption);
    if (z.art == TAktionsArt::Modus && caption.startsWith(QLatin1String("Act_")))
        if (const char *titel = ModusZeile(z.mode).titel)
            return atUtf8(titel);
    return caption;
}

bool atSignedIn()
{
    return MtnUser && MtnUser->LoggedIn();
}

} // namespace

QString GruppenprozessLaeuft()
{
    return QStringLiteral(
        "Es läuft noch ein Gruppenprozess. Bitte warten Sie, bis er fertig ist, oder brechen "
        "Sie ihn mit \"Abbrechen\" ab.");
}

// --- registry

bool AktionsHandlerRegistrieren(const QString &name, TAktionsHandler handler)
{
    // A later registration under the same name replaces the earlier one. The constant true result
    // allows the call to initialise a static variable.
    handlerRegistry()[name] = std::move(handler);
    return true;
}

void AktionsHandlerAbmelden(const QString &name)
{
    handlerRegistry().erase(name);
}

bool AktionsHandlerRegistriert(const QString &name)
{
    const auto it = handlerRegistry().find(name);
    // An entry holding an empty function counts as not registered, the same test
    // AktionsHandlerAufrufen makes before calling.
    return it != handlerRegistry().end() && it->second;
}

bool AktionsHandlerAufrufen(const QString &name, QAction *aktion)
{
    const auto it = handlerRegistry().find(name);
    if (it == handlerRegistry().end() || !it->second)
        return false;
    const TAktionsHandler h = it->second; // a copy: the handler may re-register itself
    h(aktion);
    return true;
}

// Each thing the row names must be there: its mode, dialog, form and handler. What the row leaves
// null or undefined is not tested, so a row naming only a dialog depends on that dialog alone.
// Rights play no part; they are tested separately with AktionErlaubt.
bool AktionVerfuegbar(const TAktionsZeile &z)
{
    if (z.mode != MODE_UNDEFINED && !ModusVerfuegbar(z.mode))
        return false;
    if (z.dialog && !StartDialogRegistriert(atLatin(z.dialog)))
        return false;
    if (z.formArt && !ModusFormularRegistriert(atLatin(z.formArt)))
        return false;
    if (z.handler && !AktionsHandlerRegistriert(atLatin(z.handler)))
        return false;
    // Forwarded to the current mode's form: some catalogue form must exist to receive it.
    if (z.art == TAktionsArt::Formular && !z.formArt &&
        !ModusFormularRegistriert(QStringLiteral("Tfrm_BasisListe_Bearbeiten")))
        return false;
    return true;
}

// --- host defaults

TAktionsHost::~TAktionsHost() = default;

// Nobody signed in means no right at all; the same holds for IstAdmin.
bool TAktionsHost::Darf(int recht) const
{
    return atSignedIn() && MtnUser->Darf(recht);
}

bool TAktionsHost::IstAdmin() const
{
    return atSignedIn() && MtnUser->IsAdmin();
}

bool TAktionsHost::DialogAufrufen(const QString &name, const QVariantMap &args)
{
    return StartDialogAufrufen(name, args);
}

// False covers several cases alike: no switcher, no such form, a form that takes no actions, or a
// form that did not carry this one out.
bool TAktionsHost::FormularAktion(const QString &formArt, const QString &aktion)
{
    TModeSwitcher *ms = ModeSwitcher();
    if (!ms)
        return false;
    TModusFormular *f = ms->Formular(formArt);
    auto *empfaenger = dynamic_cast<TAktionsEmpfaenger *>(f);
    return empfaenger && empfaenger->AktionAusfuehren(aktion);
}

int TAktionsHost::Nachricht(const QString &text, int typ, int knoepfe)
{
    return ui::MessageDialog(text, ui::MsgDlgType(typ), ui::MsgDlgButtons(knoepfe));
}

// The value -1 stands for nobody being signed in; otherwise the result is that of the user object.
int TAktionsHost::KennwortBestaetigen()
{
    return atSignedIn() ? MtnUser->ConfirmPassword() : -1;
}

// The last argument tells whether a password exists already: it is true exactly when the stored
// hash is not empty.
void TAktionsHost::KennwortAendern()
{
    if (!atSignedIn())
        return;
    const QString hash = MtnUser->KennwortHash();
    MtnUser->KennwortBearbeiten(MtnUser->ID(), hash, MtnUser->Loginname(), MtnUser->AnzeigeName(),
                                !hash.isEmpty());
}

void TAktionsHost::UrlOeffnen(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

// The program starts detached, with its own folder as working directory, so it finds files it
// opens by relative path and goes on running when this one ends.
bool TAktionsHost::ProgrammStarten(const QString &programm, const QStringList &argumente)
{
    return QProcess::startDetached(programm, argumente, QFileInfo(programm).absolutePath());
}

QString TAktionsHost::ProgrammOrdner() const
{
    return util::GetExeDir();
}

QString TAktionsHost::Einstellung(const QString &name) const
{
    return util::RegReadCurrentString(name);
}

QString TAktionsHost::DatenbankName() const
{
    return atSignedIn() ? MtnUser->DBName() : QString();
}

// Supplies the callbacks for FotosNeuSkalieren, which holds the loop. All three session objects
// are tested first because the lambdas use AktSchueler unchecked.
void TAktionsHost::FotosSkalieren()
{
    if (!TransactionHandler || !TransactionHandler->Connection() || !AktSchueler)
        return;
    TFotoSkalierung s;
    s.skalieren = [](qint64 id) { return AktSchueler->FotoSkalieren(id); };
    s.start = [](int schritte) {
        ui::ShowWaitWindow(QStringLiteral("Fotos neu skalieren"), true);
        ui::WaitProgressStart(schritte);
    };
    s.schritt = [] {
        ui::WaitProgressStep();
        QCoreApplication::processEvents(); // the abort button must get its click
    };
    s.abgebrochen = [] { return ui::WaitWindowAborted(); };
    s.ende = [] { ui::CloseWaitWindow(); };
    FotosNeuSkalieren(*TransactionHandler->Connection(), s);
}

// The statement has no where clause: it clears the number of every row in Schueler, not just of
// the selected students. Any question to the user must come before this call.
bool TAktionsHost::AusweisnummernLoeschen()
{
    return TransactionHandler &&
           TransactionHandler->DoExecute(QStringLiteral("update Schueler set Ausweisnummer=null"));
}

void TAktionsHost::TransaktionsLogSetzen(bool an)
{
    if (TransactionHandler)
        TransactionHandler->setLogErrors(an);
}

// False means there was nothing to show, so the caller can say so itself.
bool TAktionsHost::TransaktionsFehlerZeigen()
{
    if (!TransactionHandler || !TransactionHandler->HasErrors())
        return false;
    TransactionHandler->ShowErrorLog();
    return true;
}

void TAktionsHost::InZwischenablage(const QString &text)
{
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
}

TAktionsEmpfaenger::~TAktionsEmpfaenger() = default;

// --- rules

QString FarbLegende(TSchulForm sf)
{
    // Three lines apply to every school form. sfG adds two about class 4, giving five in all; the
    // forms listed below add two about classes 9 and 10; any other form keeps the three.
    QStringList z{QStringLiteral("Grau: Gesperrt oder Gelöscht"), QStringLiteral("Gelb: Duplikat"),
                  QStringLiteral("Lila: Schuljahr/Abschnitt weicht von Einträgen bei der Schule ab")};
    if (sf == sfG) {
        z << QStringLiteral(
                 "Hellgrün: Bestätigter Eintrag einer weiterführenden Schule bei 4.-Klässlern vorhanden")
          << QStringLiteral("Türkis: Noch nicht bestätigter Eintrag einer weiterführenden Schule bei "
                            "4.-Klässlern vorhanden");
    } else if (sf == sfH || sf == sfS || sf == sfR || sf == sfGE || sf == sfGY || sf == sfSR || sf == sfSG ||
               sf == sfSK || sf == sfGM || sf == sfPS) {
        z << QStringLiteral(
                 "Hellgrün: Bestätigter Eintrag einer Sek2-Schule bei Schülern der Klasse 9 oder 10")
          << QStringLiteral("Türkis: Noch nicht bestätigter Eintrag einer Sek2-Schule bei Schülern der "
                            "Klasse 9 oder 10");
    }
    return z.join(QStringLiteral("\r\n"));
}

// Builds the address block from the map ErzieherZeile returns, one line break after each line.
// Missing keys read as empty text and all values are trimmed before they are compared.
QString ErzieherAdresseText(const QVariantMap &zeile)
{
    const auto feld = [&zeile](const char *n) {
        return zeile.value(QString::fromLatin1(n)).toString().trimmed();
    };
    QString vorname1 = feld("Vorname1");
    QString vorname2 = feld("Vorname2");
    // A title is only put before an existing first name, so it never stands alone in that place.
    if (!feld("Titel1").isEmpty() && !vorname1.isEmpty())
        vorname1 = feld("Titel1") + QLatin1Char(' ') + vorname1;
    if (!feld("Titel2").isEmpty() && !vorname2.isEmpty())
        vorname2 = feld("Titel2") + QLatin1Char(' ') + vorname2;
    const QString name1 = feld("Name1");
    const QString name2 = feld("Name2");
    QStringList zeilen;
    if (!name1.isEmpty() && !name2.isEmpty()) {
        // Different surnames get a line each, equal ones share a line. With Titel1 "Dr.", Vorname1
        // "Anna", Vorname2 "Jan" and "Berg" as both surnames the result is "Dr. Anna und Jan
        // Berg". The arguments are filled in together in one call, so a percent sign inside a name
        // is not taken for a placeholder.
        if (name1 != name2)
            zeilen << QStringLiteral("%1 %2").arg(vorname1, name1)
                   << QStringLiteral("%1 %2").arg(vorname2, name2);
        else
            zeilen << QStringLiteral("%1 und %2 %3").arg(vorname1, vorname2, name1);
    } else if (!name1.isEmpty()) {
        zeilen << QStringLiteral("%1 %2").arg(vorname1, name1);
    } else if (!name2.isEmpty()) {
        zeilen << QStringLiteral("%1 %2").arg(vorname2, name2);
    }
    if (!feld("ErzAdrZusatz").isEmpty())
        zeilen << feld("ErzAdrZusatz");
    // These two lines are written in every case, while the name and addition lines appear only
    // when filled. An empty map therefore gives two lines holding a single space each.
    zeilen << feld("ErzStrassenname") + QLatin1Char(' ') + feld("ErzhausNr");
    zeilen << feld("ErzPLZ") + QLatin1Char(' ') + feld("OrtsName");
    QString text;
    for (const QString &z : zeilen)
        text += z + QLatin1Char('\n');
    return text;
}

bool SchuelerNotenGesperrt(bool schulOptionGesperrt, const QString &notenGesperrt)
{
    return schulOptionGesperrt || notenGesperrt == QLatin1String("+");
}

// The plural starts at two; 0 and 1 both ask about the one student, since without a marked row the
// current student is meant.
QString SperrFrage(int markierte)
{
    return markierte > 1 ? QStringLiteral("Ausgewählte Schüler sperren?")
                         : QStringLiteral("Schüler sperren?");
}

// Safe to call repeatedly with the same state: "Log" becomes "+Log" when on and stays so on the
// next call; off takes a single plus away again and leaves a caption without one as it is.
QString TransaktionsLogCaption(const QString &caption, bool an)
{
    if (an)
        return caption.startsWith(QLatin1Char('+')) ? caption : QLatin1Char('+') + caption;
    return caption.startsWith(QLatin1Char('+')) ? caption.mid(1) : caption;
}

// Finds a program below a folder without regard to upper and lower case and returns its canonical
// path, or an empty string when a part is missing or not acceptable.
QString ProgrammImOrdner(const QString &ordner, const QString &relativ)
{
    // Walk part by part: each part must be a plain name found in the folder above it.
    QDir dir(ordner);
    // An empty folder must be refused explicitly, because QDir reads an empty path as the current
    // directory.
    if (ordner.isEmpty() || !dir.exists())
        return {};
    // Empty parts are dropped, so a leading or doubled slash does not matter: "/Tools//Viewer.exe"
    // is searched as "Tools", then "Viewer.exe".
    const QStringList teile = relativ.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (teile.isEmpty())
        return {};
    for (int i = 0; i < teile.size(); ++i) {
        const QString &teil = teile.at(i);
        // A backslash is refused because it separates folders on Windows and would smuggle several
        // steps into one part.
        if (teil == QLatin1String(".") || teil == QLatin1String("..") || teil.contains(QLatin1Char('\\')))
            return {};
        const bool letzter = i == teile.size() - 1;
        // Each part but the last must be a folder and the last a file. A folder named like the
        // program is therefore not found.
        const QStringList eintraege =
            dir.entryList(letzter ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QString gefunden;
        // Where the file system allows names that differ only in case, the first in the
        // name-sorted list wins.
        for (const QString &e : eintraege)
            if (e.compare(teil, Qt::CaseInsensitive) == 0) {
                gefunden = e;
                break;
            }
        if (gefunden.isEmpty())
            return {};
        if (letzter) {
            // Resolving both paths follows symbolic links, so a link leading out of the folder is
            // noticed here although each part was found by name. The added slash matters: without
            // it "/opt/app2/x" would pass as lying inside "/opt/app". A link without a target
            // resolves to an empty path and is refused too.
            const QString pfad = QFileInfo(dir.filePath(gefunden)).canonicalFilePath();
            const QString wurzel = QFileInfo(ordner).canonicalFilePath();
            if (pfad.isEmpty() || !pfad.startsWith(wurzel + QLatin1Char('/')))
                return {};
            return pfad;
        }
        dir.setPath(dir.filePath(gefunden));
    }
    return {};
}

// Keeps the checked scheme and host and replaces the path. An address HilfeAdresse rejects is
// passed on as an invalid URL.
QUrl ForumAdresse(const QString &host)
{
    QUrl url = HilfeAdresse(host);
    if (url.isValid())
        url.setPath(QStringLiteral("/ovrak/forum/index.php"));
    return url;
}

// Accepts only a strictly valid https address with a host, ignoring surrounding blanks; http, file
// or a bare name yield an invalid URL. Callers must test isValid() before opening the result.
QUrl HilfeAdresse(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return {};
    return url;
}

const std::vector<THilfeAdresse> &HilfeAdressen()
{
    // The product's site is the installation's to set; the defaults name its documented places.
    static const std::vector<THilfeAdresse> a{
        {"OnlineDokumentationURL", "https://www.tessil-kelv.example/dokumentation/"},
        {"VersionsgeschichteURL", "https://www.tessil-kelv.example/versionsgeschichte/"},
        {"ForumHost", "https://www.tessil-kelv.example"}};
    return a;
}

// Fills in a default only where the setting is missing or blank, so an address entered for the
// installation survives each later call.
void HilfeAdressenVorgeben()
{
    for (const THilfeAdresse &h : HilfeAdressen()) {
        const QString schluessel = QString::fromLatin1(h.schluessel);
        if (util::RegReadCurrentString(schluessel).trimmed().isEmpty())
            util::RegWriteCurrentString(schluessel, QString::fromLatin1(h.vorgabe));
    }
}

// Returns how many photos were scaled, not how many were visited. All IDs are read before the
// first photo is touched, so the scaling does not disturb the select. Each callback may be left
// empty.
int FotosNeuSkalieren(db::Connection &c, const TFotoSkalierung &s)
{
    db::ResultSet rs;
    // With a failed select or no photos neither start nor ende is called, so no wait window opens.
    if (!c.select(QStringLiteral("select Schueler_ID from SchuelerFotos"), rs) || rs.rows.isEmpty())
        return 0;
    if (s.start)
        s.start(int(rs.rows.size()));
    int anzahl = 0;
    // An abort is looked for before each photo, so the one in progress is finished. With five
    // photos, an abort during the third and one of the three failing, the result is 2.
    for (const QVariantList &zeile : std::as_const(rs.rows)) {
        if (s.abgebrochen && s.abgebrochen())
            break;
        if (s.skalieren && s.skalieren(zeile.value(0).toLongLong()))
            ++anzahl;
        // The step also counts photos that could not be scaled; otherwise the progress would not
        // reach the total given to start.
        if (s.schritt)
            s.schritt();
    }
    // Leaving the loop by an abort also comes past here, so whatever start opened is closed again.
    if (s.ende)
        s.ende();
    return anzahl;
}

// Runs one record button. False means only that the navigator refused; a missing dataset, a
// declined deletion or a button with nothing to do still gives true.
bool DatensatzAktion(TMainFormMode mode, TNavKnopf knopf, const TDatensatzZiel &ziel, TAktionsHost &host)
{
    if (ziel.navigator && !ziel.navigator(knopf))
        return false;
    db::Dataset *ds = ziel.dataset;
    if (!ds)
        return true;
    // The state is read after the navigator has run, since that call may itself have changed the
    // dataset.
    const db::DatasetState st = ds->state();
    switch (knopf) {
    case TNavKnopf::Einfuegen:
        // The vocational-class form inserts by itself (its handler ran above).
        if (mode != MODE_FACHKLASSEN && st != db::DatasetState::Insert)
            ds->insert();
        break;
    case TNavKnopf::Loeschen:
        if (host.Nachricht(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation, ui::mbOKCancel) !=
            ui::mrCancel)
            ds->remove();
        break;
    case TNavKnopf::Bearbeiten:
        if (st != db::DatasetState::Edit)
            ds->edit();
        break;
    case TNavKnopf::Uebernehmen:
        // Outside editing and inserting there is no pending change, so the button posts nothing.
        if (st == db::DatasetState::Edit || st == db::DatasetState::Insert)
            ds->post();
        break;
    case TNavKnopf::Abbrechen:
        ds->cancel();
        break;
    }
    return true;
}

// --- the table of actions

TAktionsTabelle::TAktionsTabelle(QWidget *fenster, TAktionsHost &host)
    : QObject(fenster), m_fenster(fenster), m_host(host)
{
    // Each row gives one action owned by the window, so the actions live as long as the window
    // does. The object name is the key by which Ausfuehren later finds the row again.
    for (const TAktionsZeile &z : AktionsTabelle()) {
        auto *a = new QAction(atCaption(z), fenster);
        a->setObjectName(atLatin(z.name));
        a->setProperty(TabellenAktionEigenschaft, true);
        // the button shows the short label; menus and tooltips keep the full caption
        if (z.knopf)
            a->setIconText(atUtf8(z.knopf));
        if (z.shortcut) {
            a->setShortcut(QKeySequence(atLatin(z.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
            // A shortcut works only for an action that belongs to a widget, so these are added to
            // the window itself and work even without a visible button.
            fenster->addAction(a);
        }
        a->setCheckable(z.checkbar);
        // Buttons, menus and shortcuts all arrive at this one connection, so none of them gets
        // round the tests in Ausfuehren.
        connect(a, &QAction::triggered, this, [this] {
            if (auto *sender = qobject_cast<QAction *>(QObject::sender()))
                Ausfuehren(sender);
        });
        // The layout rules and the mode switcher show actions by name; one whose module is
        // missing stays hidden all the same.
        connect(a, &QAction::changed, this, [a] {
            // Changing the action here emits changed again; the second pass finds it already
            // hidden or disabled and stops, so the recursion ends. Because of this guard the
            // marking properties must be up to date before visibility or enabling is changed.
            if (a->isVisible() && a->property("tessilModulFehlt").toBool())
                a->setVisible(false);
            // Nor may anything enable an action the user has no right to, or one its Part keeps off.
            if (a->isEnabled() &&
                (a->property("tessilRechtFehlt").toBool() || a->property("tessilFestGesperrt").toBool()))
                a->setEnabled(false);
        });
        // The hash serves the lookup by name, the list keeps the order of the table.
        m_aktionen.insert(a->objectName(), a);
        m_reihenfolge.append(a);
    }
    // Shown only while the log is on; no report view entry.
    for (const char *n : {"Act_Extras_TransactionsLog_Show", "Act_SchuelerEd_RepOrts_Submenu_1"})
        if (QAction *a = Aktion(atLatin(n))) {
            // Read by Aktualisieren, which otherwise would show the action as soon as its module
            // becomes available.
            a->setProperty("tessilFesteAusblendung", true);
            a->setVisible(false);
        }
    // setChecked does not emit triggered, so this initial state runs no action.
    if (QAction *a = Aktion(QStringLiteral("Act_RepOrts_ShowAsDetails")))
        a->setChecked(true);
    // Listed for a central installation, but off from the session start on.
    if (QAction *a = Aktion(QStringLiteral("Act_Extras_Unterrichts_Compare"))) {
        // The mark comes before the disabling and outlasts it: a right granted later does not
        // enable the action.
        a->setProperty("tessilFestGesperrt", true);
        a->setEnabled(false);
    }
    Aktualisieren();
}

TAktionsTabelle::~TAktionsTabelle() = default;

QAction *TAktionsTabelle::Aktion(const QString &name) const
{
    return m_aktionen.value(name, nullptr);
}

QList<QAction *> TAktionsTabelle::Aktionen() const
{
    return m_reihenfolge;
}

// Walks the table to keep its order and compares only the group's caption, so groups of the same
// name on different pages come back as one list.
QList<QAction *> TAktionsTabelle::AktionenDerGruppe(const QString &gruppe) const
{
    QList<QAction *> r;
    for (const TAktionsZeile &z : AktionsTabelle())
        if (z.gruppe && atUtf8(z.gruppe) == gruppe)
            if (QAction *a = Aktion(atLatin(z.name)))
                r << a;
    return r;
}

// Gives the page the object name by which RibbonSeiteAktivieren finds it. A caption not listed
// yields an empty name, and such a page cannot be activated by name.
QString TAktionsTabelle::SeitenObjektName(const QString &caption)
{
    static const QHash<QString, QString> namen{
        {QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung")},
        {QStringLiteral("Lehrkräfte"), QStringLiteral("tbpgLehrer")},
        {QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler")},
        {QStringLiteral("Auswahl"), QStringLiteral("tbpgAuswahl")},
        {QStringLiteral("Gruppenprozesse"), QStringLiteral("tbpgGruppenprozesse")},
        {QStringLiteral("Kataloge"), QStringLiteral("tbpgKataloge")},
        {QStringLiteral("Reportverwaltung"), QStringLiteral("tbpgReports")}};
    return namen.value(caption);
}

// Creates pages and groups the first time a row needs them, so the table's order decides the order
// on the ribbon. It adds a button per row and does not look for existing ones, so it should run
// once per ribbon.
void TAktionsTabelle::RibbonFuellen(TRibbon *ribbon)
{
    m_ribbon = ribbon;
    if (!ribbon)
        return;
    // Small buttons throughout: the captions are the pictures until the icon pack names them.
    for (const TAktionsZeile &z : AktionsTabelle()) {
        // Rows without a page still have their action, usable from menus or by shortcut.
        if (!z.seite)
            continue;
        const QString seite = atUtf8(z.seite);
        TRibbonPage *p = ribbon->page(seite);
        if (!p)
            p = ribbon->addPage(seite, SeitenObjektName(seite));
        const QString gruppe = atUtf8(z.gruppe);
        TRibbonGroup *g = p->group(gruppe);
        if (!g)
            g = p->addGroup(gruppe);
        g->addAction(Aktion(atLatin(z.name)), TRibbonGroup::ButtonSize::Small);
        // The record actions also work on the teacher list (its own buttons on the teachers' page).
        if (QByteArrayView(z.gruppe) == "Datensatz" && seite == QStringLiteral("Schüler")) {
            // The teachers' page may not exist yet when the first record row arrives, since its
            // own rows can stand further down the table. Both pages share the same QAction, so its
            // state is the same on each.
            TRibbonPage *lehrer = ribbon->page(QStringLiteral("Lehrkräfte"));
            if (!lehrer)
                lehrer = ribbon->addPage(QStringLiteral("Lehrkräfte"),
                                         SeitenObjektName(QStringLiteral("Lehrkräfte")));
            TRibbonGroup *lg = lehrer->group(gruppe);
            if (!lg)
                lg = lehrer->addGroup(gruppe);
            lg->addAction(Aktion(atLatin(z.name)), TRibbonGroup::ButtonSize::Small);
        }
    }
    Aktualisieren();
}

// Applies the present modules and rights to all actions and then to the pages. Visibility follows
// the module and enabling follows the right, each with its own mark, so a state set elsewhere,
// such as by the layout, is only undone where this table caused it.
void TAktionsTabelle::Aktualisieren()
{
    for (const TAktionsZeile &z : AktionsTabelle()) {
        QAction *a = Aktion(atLatin(z.name));
        if (!a)
            continue;
        const bool da = AktionVerfuegbar(z);
        const bool fest = a->property("tessilFesteAusblendung").toBool();
        if (!da) {
            // Remembered, so that registering later shows only what this table hid.
            a->setProperty("tessilModulFehlt", true);
            a->setVisible(false);
        } else if (a->property("tessilModulFehlt").toBool()) {
            // The mark must be cleared before the action is shown; otherwise the guard on changed
            // would hide it again at once. The enabling below follows the same order.
            a->setProperty("tessilModulFehlt", false);
            a->setVisible(!fest);
        }
        // Enabled exactly with the row's right (the handler tests it again when it runs).
        const bool erlaubt = AktionErlaubt(z, m_host);
        if (!erlaubt) {
            a->setProperty("tessilRechtFehlt", true);
            a->setEnabled(false);
        } else if (a->property("tessilRechtFehlt").toBool()) {
            a->setProperty("tessilRechtFehlt", false);
            // Regaining the right is not enough for an action that is held off permanently.
            a->setEnabled(!a->property("tessilFestGesperrt").toBool());
        }
    }
    // Comes after the loop, so the switch's own visibility is settled first. The error log entry
    // appears only while the switch is both checked and visible.
    if (QAction *show = Aktion(QStringLiteral("Act_Extras_TransactionsLog_Show")))
        if (QAction *on = Aktion(QStringLiteral("Act_Extras_TransactionsLog_Activate")))
            show->setVisible(on->isChecked() && on->isVisible());
    if (m_ribbon)
        for (TRibbonPage *p : m_ribbon->pages()) {
            // A page needs at least one visible action. Disabled ones count as well, so a page
            // whose actions all lack the right stays, greyed out, while one whose modules are all
            // missing disappears.
            bool etwas = false;
            for (TRibbonGroup *g : p->groups()) {
                g->updateButtons();
                for (QToolButton *b : g->buttons())
                    if (b->defaultAction() && b->defaultAction()->isVisible())
                        etwas = true;
            }
            // The pages must also have been released by SeitenFreigeben and not be locked
            // individually.
            m_ribbon->setPageVisible(p, m_seitenFrei && etwas && !p->property(kRibbonSeiteGesperrt).toBool());
        }
}

// Only stores the flag; Aktualisieren then decides for each page, so releasing does not bring up
// pages that are empty or locked.
void TAktionsTabelle::SeitenFreigeben(bool frei)
{
    m_seitenFrei = frei;
    Aktualisieren();
}

void TAktionsTabelle::Ausfuehren(QAction *a)
{
    if (!a)
        return;
    // An action whose object name is not in the table runs nothing, so renaming an action cuts it
    // off from its row.
    const TAktionsZeile *z = AktionsZeile(a->objectName());
    // A module that is gone (or never came) runs nothing, whatever shows the action.
    if (!z || !AktionVerfuegbar(*z))
        return;
    // Fail closed whatever the layout showed.
    if (!AktionErlaubt(*z, m_host)) {
        m_host.Nachricht(KeineBerechtigung(), ui::mtError, ui::mbOK);
        return;
    }
    // A group run takes the window's input between its students: nothing else starts meanwhile,
    // which could change its selection, its rows or the session under it.
    if (groups::TGruppenLauf::laeuft()) {
        m_host.Nachricht(GruppenprozessLaeuft(), ui::mtInformation, ui::mbOK);
        return;
    }
    switch (z->art) {
    case TAktionsArt::Modus:
        // A form that refuses to close keeps the window as it is.
        if (!m_host.ModusVerlassen(z->mode))
            break;
        if (z->resetStandardPage)
            m_host.ResetStandardPage();
        if (z->hideRightSide)
            m_host.HideRightSide();
        m_host.setMode(z->mode);
        break;
    case TAktionsArt::Dialog:
        dialogAusfuehren(*z);
        break;
    case TAktionsArt::Formular: {
        // The visible-only switch reaches every open editor of the four kinds, not only the current one.
        if (a->objectName() == QLatin1String("Act_Katalog_NurSichtbar")) {
            // Forms that are not available simply return false, and the loop goes on to the next
            // kind.
            for (const char *f : {"Tfrm_BasisListe_Bearbeiten", "TFrm_KlassenBearbeiten",
                                  "TFrm_JahrgaengeBearbeiten", "TFrm_FaecherBearbeiten"})
                m_host.FormularAktion(atLatin(f), a->objectName());
            break;
        }
        // A form named in the row has priority; otherwise the action goes to the form of the
        // current mode. If that mode has none, nothing happens.
        QString form = atLatin(z->formArt);
        if (form.isEmpty())
            form = atLatin(ModusZeile(m_host.Mode()).formArt);
        if (!form.isEmpty())
            m_host.FormularAktion(form, a->objectName());
        break;
    }
    case TAktionsArt::Eigen:
        eigeneLogik(*z, a);
        break;
    }
}

// Leaves the current mode before the dialog opens; MODE_UNDEFINED is the mode without a page of
// its own. If the mode cannot be left, the dialog does not appear.
void TAktionsTabelle::dialogAusfuehren(const TAktionsZeile &z)
{
    if (z.vorlauf == TDialogVorlauf::ModusZuerst) {
        // In this order the mode is changed first and the right side is hidden only after that has
        // succeeded.
        if (!m_host.setMode(MODE_UNDEFINED))
            return;
        m_host.HideRightSide();
    } else {
        // Here the right side goes before the mode changes, so the leave question has to be put
        // separately beforehand; a refusal then still finds the window unchanged.
        if (!m_host.ModusVerlassen(MODE_UNDEFINED))
            return;
        m_host.HideRightSide();
        if (!m_host.setMode(MODE_UNDEFINED))
            return;
    }
    // The dialog is chosen by the row's dialog name, its arguments by the action's name, so two
    // actions can open the same dialog with different arguments.
    m_host.DialogAufrufen(atLatin(z.dialog), m_host.DialogArgumente(atLatin(z.name)));
}

} // namespace mainwindow
