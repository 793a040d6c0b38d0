/*
 * Builds the form for changing data of many students at once and turns its inputs into a plan that
 * is asked about, checked and run. GaFelder drives the pages: the widgets are kept in m_eingaben
 * by page and key, and Werte reads them back as text without the empty ones. FormShow has to
 * follow construction, because it fills the remaining lists, sets visibility by school form and
 * resets the inputs. btnGoClick takes the values of the active page. Filters are put on shared
 * catalogue tables, so the popup hooks and FormCloseQuery remove them again.
 */
#include "groups/dialoge/gruppenaendern.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSharedPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/germanformat.h"
#include "core/util/schoolfunctions.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/dialoge/gruppenaendernlisten.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "masterdata/schulklasse.h"
#include "signin/mtnuser.h"
#include "students/markierteschueler.h"
#include "ui/auswahlausliste.h"
#include "ui/choicewidgets.h"
#include "ui/datumfeld.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// Where a page's boxes begin.
const QMap<QString, QString> &gaKastenAnfaenge(TGaSeite seite)
{
    // Each key is the first field of a box, and the value is the box title. The boxes appear in
    // the field order of GaFelder, not in the order written here. The key also forms the object
    // name, such as boxFachklasse_ID, by which sichtbarkeit finds the box, so a changed key must
    // be changed there too.
    static const QMap<TGaSeite, QMap<QString, QString>> anfaenge = {
        {TGaSeite::IndividualI,
         {{"Status", "Allgemeine Angaben"},
          {"Fachklasse_ID", "Berufskolleg"},
          {"Schuljahr", "Aktuelle Laufbahndaten"}}},
        {TGaSeite::IndividualII,
         {{"GeburtslandSchueler", "Migrationshintergrund"},
          {"DauerKindergartenbesuch", "Vorschulentwicklung"},
          {"EinschulungsartASD", "Grundschulbereich"},
          {"JahrWechsel_SI", "Sekundarstufe I"},
          {"Foerderschwerpunkt_ID", "Sonderpädagogische Förderung"},
          {"SchulbuchgeldBefreit", "Sonstiges"}}},
        {TGaSeite::Lernabschnitte, {{"Schuljahr", "Änderungen in Lernabschnitten"}}},
        {TGaSeite::Vermerke, {{"Vermerkart", "Vermerk hinzufügen / löschen"}}},
        {TGaSeite::Schulbesuch,
         {{"LSSchulNr", "Zuletzt besuchte Schule/Einrichtung"},
          {"Entlassdatum", "Entlassung von eigener Schule"},
          {"SchulwechselNr", "Wechsel zu aufnehmender Schule"}}},
        {TGaSeite::Adressen, {{"Vertragsart_ID", "Beschäftigung"}}},
    };
    // Static because the function returns a reference; a local empty map would be gone by the time
    // the caller reads it. Datenschutz has no entry and ends up here.
    static const QMap<QString, QString> leer;
    const auto it = anfaenge.find(seite);
    return it == anfaenge.end() ? leer : it.value();
}

QString gaAnzeigeCaption(const TGaFeld &f)
{
    // Only the displayed text is shortened; the field table keeps the full caption. The whole-name
    // comparison runs after the removals, so it also matches a caption that carried one of the
    // suffixes.
    QString c = QString::fromUtf8(f.caption);
    c.remove(QStringLiteral(" (eigene Schule)"));
    c.remove(QStringLiteral(" (Statistik)"));
    if (c == QLatin1String("Name der aufnehmenden Schule"))
        c = QStringLiteral("Name der Schule");
    return c;
}

bool gaAllgemeinbildend(TSchulForm sf)
{
    // The first comparison relies on the declaration order of TSchulForm and covers everything up
    // to sfGY. A school form inserted before sfGY would count as general education without any
    // change here.
    return sf <= sfGY || sf == sfSR || sf == sfSG || sf == sfSK || sf == sfGM || sf == sfPS;
}

db::Dataset *gaKatalog(db::MemTable *rest::TDM_REST::*tabelle)
{
    // Takes a member pointer so that the table is looked up at the moment of the call. Without
    // DM_REST the result is null, which callers have to expect.
    return rest::DM_REST ? rest::DM_REST->*tabelle : nullptr;
}

} // namespace

TFrm_GruppenAendern::TFrm_GruppenAendern(TGruppenAktion *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_GruppenAendern"));
    setWindowTitle(QStringLiteral("Gruppenweise Daten ändern"));
    Kartei = new QTabWidget(this);
    Kartei->setObjectName(QStringLiteral("Kartei"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Kartei);
    lay->addWidget(ProgressBar);
    // The order of this list is the tab order. All inputs exist after this loop, but school-form
    // visibility, certificate kinds and the data-protection rows wait for FormShow.
    for (TGaSeite s : {TGaSeite::IndividualI, TGaSeite::IndividualII, TGaSeite::Lernabschnitte,
                       TGaSeite::Vermerke, TGaSeite::Schulbesuch, TGaSeite::Adressen, TGaSeite::Datenschutz})
        seiteBauen(s);
}

TFrm_GruppenAendern::~TFrm_GruppenAendern() = default;

void TFrm_GruppenAendern::seiteBauen(TGaSeite seite)
{
    static const QMap<TGaSeite, const char *> namen = {
        {TGaSeite::IndividualI, "tsIndividual"},  {TGaSeite::IndividualII, "TSIndividualII"},
        {TGaSeite::Lernabschnitte, "tsVerg"},     {TGaSeite::Vermerke, "TabSheet1"},
        {TGaSeite::Schulbesuch, "tsSchulbesuch"}, {TGaSeite::Adressen, "tsWeitereAdressen"},
        {TGaSeite::Datenschutz, "tsDatenschutz"}};
    auto *scroll = new QScrollArea(Kartei);
    scroll->setObjectName(QLatin1String(namen.value(seite)));
    scroll->setWidgetResizable(true);
    auto *inhalt = new QWidget(scroll);
    scroll->setWidget(inhalt);
    auto *raster = new QGridLayout(inhalt);
    Kartei->addTab(scroll, GaSeitenName(seite));
    // Stores the scroll area because that is the widget the tab control reports as current.
    // AktiveSeite searches this map by it; the inner widget would not be found there.
    m_seiten.insert(seite, scroll);

    // This page has one row per catalogue entry instead of fixed fields, so it puts nothing into
    // m_eingaben. FormShow fills the rows and Werte reads them straight from the table.
    if (seite == TGaSeite::Datenschutz) {
        m_datenschutz = new QTableWidget(0, 3, inhalt);
        m_datenschutz->setObjectName(QStringLiteral("grdDatenschutz"));
        m_datenschutz->setHorizontalHeaderLabels(
            {QStringLiteral("Bezeichnung"), QStringLiteral("Abgefragt"), QStringLiteral("Zustimmung")});
        m_datenschutz->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_datenschutz->verticalHeader()->hide();
        raster->addWidget(m_datenschutz, 0, 0);
        return;
    }

    QFormLayout *form = nullptr;
    int kaesten = 0;
    for (const TGaFeld &f : GaFelder(seite)) {
        const QString key = QString::fromLatin1(f.schluessel);
        // A page's first field opens a box even if it is not listed as a box start; the title is
        // then empty. Later fields join the current box until the next listed key.
        if (!form || gaKastenAnfaenge(seite).contains(key)) {
            auto *box = new QGroupBox(gaKastenAnfaenge(seite).value(key), inhalt);
            box->setObjectName(QStringLiteral("box") + key);
            form = new QFormLayout(box);
            raster->addWidget(box, kaesten, 0, Qt::AlignTop);
            ++kaesten;
            if (seite == TGaSeite::Adressen) {
                auto *hinweis = new QLabel(
                    QStringLiteral(
                        "Wenn eine Adresse ausgewählt ist, so werden bei den Schülern neue Datensätze mit "
                        "den von Ihnen gemachten Angaben angelegt. Wird dagegen keine Adresse ausgewählt, "
                        "so werden vorhandene Datensätze, bei denen die ausgefüllten Felder leer sind, "
                        "geändert."),
                    box);
                hinweis->setWordWrap(true);
                form->addRow(hinweis);
            }
        }
        QWidget *w = nullptr;
        if (key == QLatin1String("Adresse_ID")) {
            // Chosen through the address search; kept in FAdr_ID.
            continue;
        }
        // These check boxes carry their caption themselves, so their row label stays empty. The
        // general addRow further down skips check boxes, otherwise they would be added twice.
        if (key == QLatin1String("MerkmalAktualisieren") || key == QLatin1String("VermerkartLoeschen")) {
            w = new QCheckBox(gaAnzeigeCaption(f), inhalt);
            form->addRow(QString(), w);
        } else if (key == QLatin1String("Bemerkung")) {
            auto *memo = new QPlainTextEdit(inhalt);
            memo->setMaximumHeight(90);
            w = memo;
        } else if (key == QLatin1String("Migrationshintergrund")) {
            // The first entry holds an invalid key and stands for no change, which a plain check
            // box could not express next to yes and no.
            auto *box = new QComboBox(inhalt);
            box->addItem(QString(), QVariant());
            box->addItem(QStringLiteral("Ja"), QStringLiteral("+"));
            box->addItem(QStringLiteral("Nein"), QStringLiteral("-"));
            w = box;
        } else if (f.art == TGaArt::Flag || f.art == TGaArt::Ban) {
            // The panel has three states: undefined, yes and no. Undefined yields no value in
            // Werte, so the column is left alone.
            w = new TYesNoPanel(inhalt);
            w->setMinimumWidth(160);
        } else if (f.art == TGaArt::Datum) {
            // Typed as the office types ("3.4.12"); empty changes nothing, a text that is no date is
            // named by the check before the run.
            w = new TDatumFeld(inhalt);
        } else {
            // Every remaining field is first tried as a list. listeFuellen adds nothing for a key
            // it does not know, and the empty box is then replaced by a line edit.
            auto *box = new dialoghilfe::TOeffnenBox(inhalt);
            listeFuellen(box, key, seite);
            if (box->count() == 0) {
                delete box;
                auto *ed = new QLineEdit(inhalt);
                // Numbers typed by hand are limited to whole values from 0 to 999999.
                if (f.art == TGaArt::Zahl)
                    ed->setValidator(new QIntValidator(0, 999999, ed));
                if (key == QLatin1String("LSBemerkung"))
                    ed->setMaxLength(255);
                w = ed;
            } else {
                box->setMinimumWidth(200);
                w = box;
            }
        }
        w->setObjectName(QStringLiteral("ed") + key);
        // Here the input sits inside a row widget together with its button. The form label belongs
        // to that row widget, so labelForField called with the input itself finds no label for
        // these two fields.
        if (key == QLatin1String("LSSchulNr") || key == QLatin1String("SchulwechselNr")) {
            // the school is also chosen from the catalogue's chooser
            auto *zeile = new QWidget(inhalt);
            auto *h = new QHBoxLayout(zeile);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            auto *knopf = new QPushButton(QStringLiteral("..."), zeile);
            knopf->setObjectName(QStringLiteral("btn") + key);
            knopf->setToolTip(QStringLiteral("Schule auswählen"));
            knopf->setFixedWidth(32);
            h->addWidget(knopf);
            connect(knopf, &QPushButton::clicked, this, [this, key] { SchuleAuswaehlen(key); });
            form->addRow(gaAnzeigeCaption(f), zeile);
        } else if (!qobject_cast<QCheckBox *>(w)) {
            form->addRow(gaAnzeigeCaption(f), w);
        }
        // The map, not the object name, is what Eingabe and Werte work with. Adresse_ID never gets
        // here because it has no widget.
        m_eingaben[seite].insert(key, w);
    }
    // Has to run after the loop, since it looks up the finished boxes through Eingabe.
    if (seite == TGaSeite::Schulbesuch)
        schulbesuchListen();

    if (seite == TGaSeite::Lernabschnitte) {
        auto *btn = new QPushButton(QStringLiteral("Aktuellen Abschnitt eintragen"), inhalt);
        btn->setObjectName(QStringLiteral("btnAktAbschnitt"));
        // After the loop form points to the last box created, so the layout of the term box is
        // fetched again by name.
        form = qobject_cast<QFormLayout *>(
            inhalt->findChild<QGroupBox *>(QStringLiteral("boxSchuljahr"))->layout());
        // The box begins with the term field in row 0, so row 1 places the button directly below
        // it.
        form->insertRow(1, QString(), btn);
        auto *sja = qobject_cast<QComboBox *>(Eingabe(seite, QStringLiteral("Schuljahr")));
        auto *klasse = dynamic_cast<dialoghilfe::TOeffnenBox *>(Eingabe(seite, QStringLiteral("Klassen_ID")));
        connect(btn, &QPushButton::clicked, this, [sja] {
            if (EigeneSchuleObj)
                dialoghilfe::SchluesselSetzen(sja, EigeneSchuleObj->AktAbschnittID());
        });
        // currentIndexChanged also fires when the term is set by code, for example by the button
        // above, so the class list follows in both cases.
        connect(sja, &QComboBox::currentIndexChanged, this, [this, sja, klasse] {
            if (klasse)
                klassenFuellen(klasse, dialoghilfe::Schluessel(sja).toInt());
        });
        // Classes belong to a term, so this hook answers false after a message until a term is
        // chosen. A term whose key is valid lets the list open.
        if (klasse)
            klasse->VorOeffnen = [sja] {
                if (dialoghilfe::Schluessel(sja).isValid())
                    return true;
                ui::MessageDialog(
                    QStringLiteral("Bitte wählen Sie ein Schuljahr aus, auf das sich die Änderungen "
                                   "beziehen sollen"),
                    ui::mtInformation, ui::mbOK);
                return false;
            };
    }
    if (seite == TGaSeite::IndividualI) {
        auto *sja = qobject_cast<QComboBox *>(Eingabe(seite, QStringLiteral("Schuljahr")));
        auto *klasse = qobject_cast<QComboBox *>(Eingabe(seite, QStringLiteral("Klassen_ID")));
        connect(sja, &QComboBox::currentIndexChanged, this, [this, sja, klasse] {
            const int id = dialoghilfe::Schluessel(sja).toInt();
            // Without a chosen term this page offers the classes of the current one. The section
            // page differs: there the missing key becomes 0 and is passed on as it is.
            klassenFuellen(klasse, id > 0 ? id : (EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0));
            folgeklassenFuellen();
        });
        // activated fires on a user's choice only. Values set by EingabeSetzen or a reset
        // therefore do not bring up the question about class defaults.
        connect(klasse, &QComboBox::activated, this, &TFrm_GruppenAendern::klasseGewaehlt);
    }
    // The loop runs its body for at most one page, the one being built; it spares writing the same
    // wiring twice.
    for (TGaSeite s : {TGaSeite::IndividualI, TGaSeite::Lernabschnitte}) {
        if (s != seite)
            continue;
        // A grade level brings its branch.
        auto *jg = qobject_cast<QComboBox *>(Eingabe(seite, QStringLiteral("Jahrgang_ID")));
        auto *sgl = qobject_cast<QComboBox *>(Eingabe(seite, QStringLiteral("ASDSchulgliederung")));
        // Only a user's choice triggers the lookup. When klasseGewaehlt sets the grade level by
        // code, the branch taken from the class is not replaced by the branch of the grade level.
        if (jg && sgl)
            connect(jg, &QComboBox::activated, this, [this, jg, sgl] {
                if (db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr)
                    dialoghilfe::SchluesselSetzen(
                        sgl, c->scalar(QStringLiteral("select SGL from EigeneSchule_Jahrgaenge where ID=?"),
                                       {dialoghilfe::Schluessel(jg)}));
            });
    }
    if (seite == TGaSeite::Adressen) {
        auto *box = new QGroupBox(QStringLiteral("Adresse"), inhalt);
        auto *form2 = new QFormLayout(box);
        m_adresse1 = new QLabel(box);
        m_adresse1->setObjectName(QStringLiteral("edAdresse1"));
        m_adresse2 = new QLabel(box);
        m_adresse2->setObjectName(QStringLiteral("edAdresse2"));
        m_suchen = new QPushButton(QStringLiteral("Suchen"), box);
        m_suchen->setObjectName(QStringLiteral("btnSuchen"));
        auto *zurueck = new QPushButton(QStringLiteral("Zurücksetzen"), box);
        zurueck->setObjectName(QStringLiteral("btnAdresseZuruecksetzen"));
        form2->addRow(m_adresse1);
        form2->addRow(m_adresse2);
        form2->addRow(m_suchen, zurueck);
        // kaesten now holds the number of field boxes, which is the first free grid row, so the
        // address box comes below them.
        raster->addWidget(box, kaesten, 0, Qt::AlignTop);
        // The address search belongs to the address dialogs; until it registers, "Suchen" stays hidden.
        connect(m_suchen, &QPushButton::clicked, this, [this] {
            // The dialog answers through the shared map; the arguments themselves are read-only.
            auto ergebnis = QSharedPointer<QVariantMap>::create();
            const QVariantMap args{{QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
            // The stored address changes only if the hook is set and reports success; after a
            // cancelled search the previous one stays. A result without Adresse_ID becomes 0,
            // which counts as no address.
            if (GruppenHooks().dialogAufrufen &&
                GruppenHooks().dialogAufrufen(QStringLiteral("TFrm_AdresseSuchen"), args)) {
                FAdr_ID = ergebnis->value(QStringLiteral("Adresse_ID")).toLongLong();
                m_adresse1->setText(ergebnis->value(QStringLiteral("AdressE1")).toString());
                m_adresse2->setText(ergebnis->value(QStringLiteral("AdressE2")).toString());
            }
        });
        connect(zurueck, &QPushButton::clicked, this, [this] {
            FAdr_ID = 0;
            m_adresse1->clear();
            m_adresse2->clear();
        });
    }
}

// Lets the user pick a school for one of the two school fields of the Schulbesuch page. The dialog
// works on the local query, and the chosen row is read from that query's current record
// afterwards. The result is true only when a choice was accepted; with no box, no connection, a
// failed query or a cancelled dialog the fields stay as they were.
bool TFrm_GruppenAendern::SchuleAuswaehlen(const QString &schluessel)
{
    auto *box = qobject_cast<QComboBox *>(Eingabe(TGaSeite::Schulbesuch, schluessel));
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    if (!box || !c)
        return false;
    db::Query schulen(c);
    schulen.setSql(QStringLiteral("select * from K_Schule order by Name"));
    if (!schulen.open())
        return false;
    TFrm_AuswahlAusListe dlg(this);
    dlg.setWindowTitle(QStringLiteral("Schule auswählen"));
    // Limits the dialog to half the usable screen height; without a primary screen its own default
    // stays.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dlg.MaxHeight = screen->availableGeometry().height() / 2;
    dlg.setDataset(&schulen);
    // Fields and titles are matched by position, so an added column needs an entry in both lists.
    dlg.GrIDFields = QStringLiteral("Name;Ort;Strassenname;SchulNr");
    dlg.GrIDTitles = QStringLiteral("Name;Ort;Straße;Schul-Nr.");
    // The second test covers an accepted dialog over an empty school table, where there would be
    // no record to read from.
    if (ui::execModal(&dlg) != QDialog::Accepted || schulen.isEmpty())
        return false;
    dialoghilfe::SchluesselSetzen(box, schulen.fieldByName(QStringLiteral("SchulNr"))->asString());
    // Only the last attended school has a form field to fill. The receiving school leaves the rest
    // of the page untouched.
    if (schluessel == QLatin1String("LSSchulNr")) {
        auto *form = qobject_cast<QComboBox *>(Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSSchulform")));
        const QString sf = schulen.fieldByName(QStringLiteral("SchulformKrz"))->asString().trimmed();
        if (form) {
            // A school without a form code puts the list back to its first entry, so that the form
            // of a previously chosen school does not remain beside the new one.
            if (sf.isEmpty())
                form->setCurrentIndex(0);
            else
                dialoghilfe::SchluesselSetzen(form, sf);
        }
    }
    return true;
}

void TFrm_GruppenAendern::schulbesuchListen()
{
    using R = rest::TDM_REST;
    // Key and display columns repeat those in listeFuellen for the same fields. They must stay the
    // same, because the boxes are refilled from here after a filter, and a different key column
    // would lose the choice.
    const struct
    {
        const char *key;
        db::MemTable *R::*tabelle;
        const char *schluessel, *anzeige;
    } listen[] = {{"LSJahrgang", &R::mtblASDZulJahrgaenge, "schluessel", "text"},
                  {"LSVersetzung", &R::mtblASDHerkunftsarten, "id", "kurzBezeichnung"},
                  {"LSEntlassArt", &R::mtblASDAbgangsarten, "kuerzel", "bezeichnung"},
                  {"Entlassart", &R::mtblASDAbgangsartenES, "kuerzel", "bezeichnung"}};
    for (const auto &l : listen) {
        const QString key = QString::fromLatin1(l.key);
        // A list that was empty during construction has become a line edit. The cast then fails
        // and the field stays without hooks.
        auto *box = dynamic_cast<dialoghilfe::TOeffnenBox *>(Eingabe(TGaSeite::Schulbesuch, key));
        if (!box)
            continue;
        // Copied into locals because the hooks run long after this function and its array are
        // gone.
        db::MemTable *R::*tabelle = l.tabelle;
        const QString schluessel = QString::fromLatin1(l.schluessel),
                      anzeige = QString::fromLatin1(l.anzeige);
        // refills the list from the table as it stands, keeping the choice
        auto neuFuellen = [box, tabelle, schluessel, anzeige] {
            // The choice is remembered by key and not by index, since filtering moves the
            // positions.
            const QVariant wahl = dialoghilfe::Schluessel(box);
            dialoghilfe::ListeAusTabelle(box, gaKatalog(tabelle), schluessel, anzeige);
            dialoghilfe::SchluesselSetzen(box, wahl);
        };
        box->VorOeffnen = [this, box, key, tabelle, neuFuellen] {
            auto wert = [this](const char *k) {
                return dialoghilfe::Schluessel(
                           qobject_cast<QComboBox *>(Eingabe(TGaSeite::Schulbesuch, QString::fromLatin1(k))))
                    .toString();
            };
            // Filled for Entlassart only; the other lists pass it on empty. The page stores the
            // grade level's ID, while the filter works with its statistics code, hence the lookup
            // in the database.
            QString entlassASD;
            if (key == QLatin1String("Entlassart")) {
                const QVariant jg = dialoghilfe::Schluessel(qobject_cast<QComboBox *>(
                    Eingabe(TGaSeite::Schulbesuch, QStringLiteral("Entlassjahrgang_ID"))));
                db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
                if (jg.isValid() && c)
                    entlassASD = c->scalar(QStringLiteral(
                                               "select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                                           {jg})
                                     .toString();
                // a chosen grade level without statistics code still counts as chosen
                if (jg.isValid() && entlassASD.trimmed().isEmpty())
                    entlassASD = QStringLiteral("?");
            }
            const TGaListenFilter f =
                GaSchulbesuchFilter(key, wert("LSSchulform"), wert("LSJahrgang"), entlassASD);
            // Message, permission to open and filter are independent answers. A message may come
            // with an open list, so it is shown before the decision.
            if (!f.meldung.isEmpty())
                ui::MessageDialog(f.meldung, ui::MsgDlgType(f.meldungsTyp), ui::mbOK);
            if (!f.oeffnen)
                return false;
            db::Dataset *t = gaKatalog(tabelle);
            // The filter is switched on only if the table accepts its text. With no filter text,
            // or one that is rejected, the list opens with the content it already has.
            if (t && !f.filter.isEmpty() && t->setFilter(f.filter)) {
                t->setFiltered(true);
                neuFuellen();
            }
            return true;
        };
        box->NachSchliessen = [tabelle, neuFuellen] {
            // The table is shared through DM_REST, so the filter must not outlast the popup. The
            // refill brings all entries back and sets the chosen key again. If no filter was set,
            // nothing needs to be done.
            db::Dataset *t = gaKatalog(tabelle);
            if (!t || !t->isFiltered())
                return;
            t->setFiltered(false);
            t->setFilter(QString());
            neuFuellen();
        };
    }
}

// Fills a box according to its field key, for seiteBauen and again for PruefOrdnung in FormShow.
// SQL lists need the engine's connection and catalogue lists need DM_REST. An unknown key leaves
// the box empty on purpose, because seiteBauen takes that as the sign to create a line edit, so a
// new list field needs its own branch here.
void TFrm_GruppenAendern::listeFuellen(QComboBox *box, const QString &key, TGaSeite seite)
{
    using namespace dialoghilfe;
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    auto sql = [&](const char *text) { ListeAusSql(box, c, QString::fromLatin1(text)); };
    auto tab = [&](db::MemTable *rest::TDM_REST::*t, const char *k, const char *a) {
        ListeAusTabelle(box, gaKatalog(t), QString::fromLatin1(k), QString::fromLatin1(a));
    };
    using R = rest::TDM_REST;
    if (key == QLatin1String("Status")) {
        // The entry with the invalid key means no change: Werte turns it into an empty text and
        // drops it, and Zuruecksetzen looks for exactly this entry. The status numbers are stored
        // as text.
        box->addItem(QString(), QVariant());
        for (const auto &[k, t] : QList<QPair<int, QString>>{{0, QStringLiteral("Neuaufnahme")},
                                                             {1, QStringLiteral("Warteliste")},
                                                             {2, QStringLiteral("Aktiv")},
                                                             {3, QStringLiteral("Beurlaubt")},
                                                             {6, QStringLiteral("Extern")},
                                                             {8, QStringLiteral("Abschluss")},
                                                             {9, QStringLiteral("Abgang")}})
            box->addItem(t, QString::number(k));
    } else if (key == QLatin1String("Sportbefreiung_ID"))
        sql("select ID, Bezeichnung from K_Sportbefreiung order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Haltestelle_ID"))
        sql("select ID, Bezeichnung from K_Haltestelle order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Fahrschueler_ID"))
        sql("select ID, Bezeichnung from K_FahrschuelerArt order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Religion_ID"))
        sql("select ID, Bezeichnung from K_Religion order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("StaatKrz") || key.startsWith(QLatin1String("Geburtsland")))
        tab(&R::mtblStaat, "codeDEStatis", "bezeichnungSuche");
    else if (key == QLatin1String("ExterneSchulNr"))
        sql("select SchulNr, Kuerzel, Name from K_Schule where Kuerzel is not null and Kuerzel<>'' order by "
            "Kuerzel");
    else if (key == QLatin1String("EPJahre"))
        ListeAusTexten(box, {QStringLiteral("2"), QStringLiteral("3")});
    else if (key == QLatin1String("BKAZVO"))
        ListeAusTexten(
            box, {QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("18")});
    else if (key == QLatin1String("Fachklasse_ID"))
        sql("select ID, FKS_AP_SIM, Bezeichnung from EigeneSchule_Fachklassen order by Sortierung");
    else if (key == QLatin1String("Schuljahr")) {
        // The section page lists the terms in ascending order, while the individual page starts
        // with the newest.
        ListeAusSql(
            box, c,
            seite == TGaSeite::Lernabschnitte
                ? QStringLiteral(
                      "select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, Abschnitt")
                : QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, "
                                 "Abschnitt desc"));
        // Starts at 1 because entry 0 is the empty one. The item data keeps the term ID, from
        // which the school's own wording is made.
        for (int i = 1; i < box->count(); ++i)
            if (EigeneSchuleObj)
                box->setItemText(i, EigeneSchuleObj->SchuljahrAbschnittText(box->itemData(i).toInt()));
    } else if (key == QLatin1String("Jahrgang_ID") || key == QLatin1String("Entlassjahrgang_ID"))
        sql("select ID, InternKrz from EigeneSchule_Jahrgaenge order by Sortierung, InternKrz");
    else if (key == QLatin1String("Klassen_ID"))
        klassenFuellen(box, EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0);
    else if (key == QLatin1String("Folgeklasse_ID"))
        box->addItem(QString(), QVariant());
    else if (key == QLatin1String("ASDSchulgliederung"))
        sql("select SGL, SGL, Schulform from EigeneSchule_Schulformen order by Sortierung");
    else if (key == QLatin1String("PruefOrdnung"))
        tab(&R::mtblPruefOrdnungen, "PO_Krz", "PO_NameSF");
    else if (key == QLatin1String("OrgFormKrz"))
        tab(&R::mtblOrgForm, "schluessel", "text");
    else if (key == QLatin1String("Klassenart"))
        tab(&R::mtblKlassenart, "schluessel", "text");
    else if (key == QLatin1String("BilingualerZweig"))
        tab(&R::mtblBilingual, "schluessel", "text");
    else if (key == QLatin1String("VerkehrsspracheFamilie"))
        tab(&R::mtblVerkehrssprachen, "kuerzel", "bezeichnung");
    else if (key == QLatin1String("DauerKindergartenbesuch"))
        tab(&R::mtblASDDauerKindergartenbesuch, "schluessel", "text");
    else if (key == QLatin1String("Kindergarten_ID"))
        sql("select ID, Bezeichnung, Ort, Strassenname from K_Kindergarten order by Bezeichnung");
    else if (key == QLatin1String("EinschulungsartASD"))
        tab(&R::mtblEinschulungsart, "schluessel", "beschreibung");
    else if (key == QLatin1String("Einschulungsart_ID"))
        sql("select ID, Bezeichnung from K_EinschulungsArt order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Uebergangsempfehlung_JG5"))
        tab(&R::mtblASDUebergangsempfehlungJg5, "kuerzel", "text");
    else if (key == QLatin1String("ErsteSchulform_SI"))
        tab(&R::mtblASDErsteSchulformSI, "kuerzel", "text");
    else if (key.startsWith(QLatin1String("Foerderschwerpunkt")))
        sql("select ID, Bezeichnung from K_Foerderschwerpunkt order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Merkmal"))
        sql("select Kurztext, Langtext from EigeneSchule_Merkmale order by Kurztext");
    else if (key == QLatin1String("VersetzungKrz"))
        tab(&R::mtblVersVermerke, "Nr", "Klartext");
    else if (key == QLatin1String("Zeugnisart"))
        box->addItem(QString(), QVariant()); // filled by FormShow for the school form
    else if (key == QLatin1String("Sonderpaedagoge_ID"))
        sql("select ID, Nachname, Vorname from K_Lehrer where Sichtbar='+' order by Nachname, Vorname");
    else if (key == QLatin1String("RefPaed"))
        tab(&R::mtblASDRefPaed, "kuerzel", "bezeichnung");
    else if (key == QLatin1String("Vermerkart")) {
        // The kinds of note come from the catalogue alone, so typing into the box is switched off.
        sql("select ID, Bezeichnung from K_Vermerkart order by Sortierung, Bezeichnung");
        box->setEditable(false);
    } else if (key == QLatin1String("LSSchulNr") || key == QLatin1String("SchulwechselNr"))
        sql("select SchulNr, KurzBez, Ort from K_Schule order by KurzBez");
    else if (key == QLatin1String("LSSchulform"))
        tab(&R::mtblSchulformen, "kuerzel", "text");
    else if (key == QLatin1String("LSJahrgang"))
        tab(&R::mtblASDZulJahrgaenge, "schluessel", "text");
    else if (key == QLatin1String("LSSchulformSIM"))
        tab(&R::mtblASDHerkunftsschulformen, "kuerzel", "beschreibung");
    else if (key == QLatin1String("LSVersetzung"))
        tab(&R::mtblASDHerkunftsarten, "id", "kurzBezeichnung");
    else if (key == QLatin1String("LSEntlassgrund") || key == QLatin1String("Entlassgrund"))
        sql("select Bezeichnung, Bezeichnung from K_EntlassGrund order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("LSEntlassArt"))
        tab(&R::mtblASDAbgangsarten, "kuerzel", "bezeichnung");
    else if (key == QLatin1String("Entlassart"))
        tab(&R::mtblASDAbgangsartenES, "kuerzel", "bezeichnung");
    else if (key == QLatin1String("Vertragsart_ID"))
        sql("select ID, Bezeichnung from K_BeschaeftigungsArt order by Sortierung, Bezeichnung");
    else if (key == QLatin1String("Praktikum")) {
        // Three codes are possible here, plus for a general placement, B for a company placement
        // and minus for none, so a yes/no panel would not be enough.
        box->addItem(QString(), QVariant());
        box->addItem(QStringLiteral("Ja: allgemeines Praktikum"), QStringLiteral("+"));
        box->addItem(QStringLiteral("Ja: Betriebspraktikum"), QStringLiteral("B"));
        box->addItem(QStringLiteral("Nein"), QStringLiteral("-"));
    }
}

void TFrm_GruppenAendern::klassenFuellen(QComboBox *box, int sja)
{
    if (!box)
        return;
    // Offers only classes marked visible, in their sort order. A term ID that does not exist, such
    // as the -1 from folgeklassenFuellen, brings no classes.
    dialoghilfe::ListeAusSql(
        box, m_engine ? m_engine->Verbindung() : nullptr,
        QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? and "
                       "Sichtbar='+' order by Sortierung, Klasse"),
        {sja});
}

void TFrm_GruppenAendern::folgeklassenFuellen()
{
    auto *box = qobject_cast<QComboBox *>(Eingabe(TGaSeite::IndividualI, QStringLiteral("Folgeklasse_ID")));
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    if (!box || !c)
        return;
    // Uses the term chosen on the page and falls back to the current one when none is chosen, just
    // as the class list does.
    int sja = dialoghilfe::Schluessel(
                  qobject_cast<QComboBox *>(Eingabe(TGaSeite::IndividualI, QStringLiteral("Schuljahr"))))
                  .toInt();
    if (sja <= 0 && EigeneSchuleObj)
        sja = EigeneSchuleObj->AktAbschnittID();
    // The next term as it stands: a missing one gives an empty list and is not created here.
    const QVariant naechster = c->scalar(
        QStringLiteral(
            "select N.ID from Schuljahresabschnitte A, Schuljahresabschnitte N where A.ID=? and "
            "(N.Jahr>A.Jahr or (N.Jahr=A.Jahr and N.Abschnitt>A.Abschnitt)) order by N.Jahr, N.Abschnitt"),
        {sja});
    // The query sorts all later terms ascending, and scalar takes the first. From 2023 section 1
    // that is 2023 section 2 if it exists; from 2023 section 2 it is the earliest term of 2024. If
    // there is none, -1 matches no class.
    klassenFuellen(box, naechster.isValid() ? naechster.toInt() : -1);
}

void TFrm_GruppenAendern::klasseGewaehlt()
{
    auto *klasse = qobject_cast<QComboBox *>(Eingabe(TGaSeite::IndividualI, QStringLiteral("Klassen_ID")));
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    // Choosing the empty entry also fires activated; there are no defaults to offer then.
    if (!klasse || !c || !dialoghilfe::Schluessel(klasse).isValid())
        return;
    if (ui::MessageDialog(QStringLiteral("Standard-Einstellungen der Klasse übernehmen?"), ui::mtConfirmation,
                          ui::mbYesNo) == ui::mrNo)
        return;
    // The left join keeps classes without a grade level in the result; their other defaults can
    // still be taken over.
    db::ResultSet rs;
    if (!c->select(QStringLiteral(
                       "select K.Jahrgang_ID, K.ASDSchulformNr, K.PruefOrdnung, K.OrgFormKrz, K.Klassenart, "
                       "J.ASDJahrgang from Klassen K left join EigeneSchule_Jahrgaenge J on "
                       "J.ID=K.Jahrgang_ID where K.ID=?"),
                   rs, {dialoghilfe::Schluessel(klasse)}) ||
        rs.rows.isEmpty())
        return;
    const auto &z = rs.rows.at(0);
    // Empty class values are skipped, so they do not wipe out what the user has already entered.
    auto setzen = [this](const char *key, const QVariant &v) {
        if (!v.isNull() && !v.toString().isEmpty())
            dialoghilfe::SchluesselSetzen(
                qobject_cast<QComboBox *>(Eingabe(TGaSeite::IndividualI, QLatin1String(key))), v);
    };
    // The entry-phase grade level is no class default.
    if (z.value(5).toString() != QLatin1String("EP"))
        setzen("Jahrgang_ID", z.value(0));
    // The indices follow the column order of the select above, from 0 for Jahrgang_ID to 5 for
    // ASDJahrgang. A column added in the middle shifts them all.
    setzen("ASDSchulgliederung", z.value(1));
    setzen("PruefOrdnung", z.value(2));
    setzen("OrgFormKrz", z.value(3));
    setzen("Klassenart", z.value(4));
}

QWidget *TFrm_GruppenAendern::Eingabe(TGaSeite seite, const QString &schluessel) const
{
    // A missing page or key gives null, not an error, so callers test the pointer or cast it
    // first.
    return m_eingaben.value(seite).value(schluessel);
}

TGaSeite TFrm_GruppenAendern::AktiveSeite() const
{
    return m_seiten.key(Kartei->currentWidget(), TGaSeite::IndividualI);
}

void TFrm_GruppenAendern::SeiteWaehlen(TGaSeite seite)
{
    if (QWidget *w = m_seiten.value(seite))
        Kartei->setCurrentWidget(w);
}

// Sets an input from text, whatever kind of widget it is, and returns false if the page has no
// such field. This is the counterpart of Werte, which reduces the same widgets to text; a new kind
// of input needs a branch in both.
bool TFrm_GruppenAendern::EingabeSetzen(TGaSeite seite, const QString &schluessel, const QString &wert)
{
    QWidget *w = Eingabe(seite, schluessel);
    if (auto *yn = qobject_cast<TYesNoPanel *>(w)) {
        const QString s = wert.trimmed().toLower();
        // Empty text makes the panel undefined. A plus sign, "ja" or "1" means yes in any letter
        // case, and any other text, such as "nein", counts as a definite no.
        yn->setIsDefined(!s.isEmpty());
        yn->setIsChecked(s == QLatin1String("+") || s == QLatin1String("ja") || s == QLatin1String("1"));
    } else if (auto *box = qobject_cast<QComboBox *>(w)) {
        dialoghilfe::SchluesselSetzen(box, wert);
        if (!wert.isEmpty() && !dialoghilfe::Schluessel(box).isValid()) {
            // A key the list does not show (yet): keep it as the box's own entry.
            box->addItem(wert, wert);
            box->setCurrentIndex(box->count() - 1);
        }
    } else if (auto *d = qobject_cast<TDatumFeld *>(w)) {
        // The German form is tried first and the ISO form second, so 3.4.2012 and 2012-04-03 give
        // the same date. If neither fits, the field receives an invalid date.
        QDate datum = util::GermanDate(wert);
        if (!datum.isValid())
            datum = QDate::fromString(wert, Qt::ISODate);
        d->setDate(datum);
    } else if (auto *ed = qobject_cast<QLineEdit *>(w)) {
        ed->setText(wert);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->setPlainText(wert);
    } else if (auto *cb = qobject_cast<QCheckBox *>(w)) {
        // Any text except an empty one or a minus sign ticks the box.
        cb->setChecked(!wert.isEmpty() && wert != QLatin1String("-"));
    } else if (seite == TGaSeite::Adressen && schluessel == QLatin1String("Adresse_ID")) {
        // Reached because Adresse_ID has no widget: the pointer is null and all the casts above
        // fail. Only the number is set here; the two address labels keep their text.
        FAdr_ID = wert.toLongLong();
    } else {
        return false;
    }
    return true;
}

// Collects the page's filled inputs as text by field key. A key missing from the result means that
// the column is not touched, so an emptied field cannot clear stored data through this form.
QMap<QString, QString> TFrm_GruppenAendern::Werte(TGaSeite seite) const
{
    QMap<QString, QString> werte;
    // Kept in a local variable because value() returns a copy; begin and end taken from two calls
    // would come from separate temporaries.
    const auto eingaben = m_eingaben.value(seite);
    for (auto it = eingaben.cbegin(); it != eingaben.cend(); ++it) {
        // isHidden asks for the widget's own state, so inputs on a tab that is not in front still
        // count. A field in a hidden box is not hidden itself, which is why the parent box is
        // looked at as well.
        QWidget *w = it.value();
        // Inputs hidden at this school form write nothing.
        if (w->isHidden() || (qobject_cast<QGroupBox *>(w->parentWidget()) && w->parentWidget()->isHidden()))
            continue;
        QString t;
        // A switch or check box ends as plus, minus or nothing, and an unticked check box gives
        // nothing instead of a minus. A date that cannot be read is passed on as typed, so that
        // the plan's check sees it instead of the entry vanishing silently.
        if (auto *yn = qobject_cast<TYesNoPanel *>(w))
            t = yn->IsDefined() ? (yn->IsChecked() ? QStringLiteral("+") : QStringLiteral("-")) : QString();
        else if (auto *box = qobject_cast<QComboBox *>(w))
            t = dialoghilfe::Schluessel(box).toString();
        else if (auto *d = qobject_cast<TDatumFeld *>(w))
            t = d->date().isValid() ? d->date().toString(QStringLiteral("dd.MM.yyyy")) : d->text().trimmed();
        else if (auto *ed = qobject_cast<QLineEdit *>(w))
            t = ed->text();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            t = memo->toPlainText();
        else if (auto *cb = qobject_cast<QCheckBox *>(w))
            t = cb->isChecked() ? QStringLiteral("+") : QString();
        // Input made only of blanks counts as empty, but a text that is kept goes in with its
        // blanks.
        if (!t.trimmed().isEmpty())
            werte.insert(it.key(), t);
    }
    // 0 stands for no address, so the key appears only after a successful search or a value set by
    // code.
    if (seite == TGaSeite::Adressen && FAdr_ID > 0)
        werte.insert(QStringLiteral("Adresse_ID"), QString::number(FAdr_ID));
    if (seite == TGaSeite::Datenschutz && m_datenschutz)
        for (int r = 0; r < m_datenschutz->rowCount(); ++r) {
            // FormShow gives each row an item in column 0 that carries the catalogue ID, so the
            // item can be read without a test.
            const QString id = m_datenschutz->item(r, 0)->data(Qt::UserRole).toString();
            for (int col : {1, 2}) {
                auto *box = qobject_cast<QComboBox *>(m_datenschutz->cellWidget(r, col));
                // -1 is the ignore entry and is left out, while 0 is a real no and must be
                // written. For entry 7 with Ja and Ignorieren the only result is Abgefragt.7 with
                // the value 1.
                const int v = box ? box->currentData().toInt() : -1;
                if (v >= 0)
                    werte.insert((col == 1 ? QStringLiteral("Abgefragt.") : QStringLiteral("Zustimmung.")) +
                                     id,
                                 QString::number(v));
            }
        }
    return werte;
}

TGaKontext TFrm_GruppenAendern::kontext() const
{
    TGaKontext k;
    // Without a school object the context keeps the defaults of TGaKontext.
    if (EigeneSchuleObj) {
        k.sf = EigeneSchuleObj->SF();
        k.aktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        k.aktSchuljahr = EigeneSchuleObj->AktSchuljahr();
    }
    k.benutzer = MtnUser ? MtnUser->Loginname() : QString();
    // A rights function set on the engine takes precedence over the signed-in user. The fallback
    // names just 13 and 14, the two codes asked for below; a further right would have to be listed
    // there as well.
    const TBenutzerRechte r = m_engine && m_engine->benutzerRechte ? m_engine->benutzerRechte()
                                                                   : BenutzerRechteVon(MtnUser, {13, 14});
    k.darfLoeschen = r.Darf(13);
    k.darfVermerke = r.Darf(14);
    return k;
}

// Adapts pages, boxes and single fields to the school form. What is hidden here is also skipped by
// Werte, so these rules decide what can be written and not just what is shown. FEigeneGliederungen
// must be filled beforehand, which FormShow does.
void TFrm_GruppenAendern::sichtbarkeit()
{
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    const bool bk = sf == sfBK || sf == sfSB;
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    // A column name cannot be bound as a parameter, so it is inserted into the text; the calls
    // below pass fixed names. Without a connection the switch counts as off.
    auto schalter = [c](const char *spalte) {
        return c && c->scalar(QStringLiteral("select %1 from EigeneSchule").arg(QLatin1String(spalte)))
                            .toString() == QLatin1String("+");
    };
    auto zeigen = [this](TGaSeite seite, const char *key, bool an) {
        QWidget *w = Eingabe(seite, QLatin1String(key));
        if (!w)
            return;
        // The label is a widget of its own and would stay behind alone. The field's layout is not
        // recorded, so all form layouts are asked for a matching label.
        w->setVisible(an);
        for (QFormLayout *form : Kartei->findChildren<QFormLayout *>())
            if (QWidget *l = form->labelForField(w))
                l->setVisible(an);
    };
    auto kasten = [this](const char *key, bool an) {
        // Hiding the box is enough for its fields, since Werte also checks the parent box.
        if (auto *box = Kartei->findChild<QGroupBox *>(QStringLiteral("box") + QLatin1String(key)))
            box->setVisible(an);
    };
    kasten("Fachklasse_ID", bk);
    zeigen(TGaSeite::IndividualI, "JVA", bk && schalter("JVAZeigen"));
    zeigen(TGaSeite::IndividualI, "BilingualerZweig",
           rest::DM_REST && rest::DM_REST->mtblBilingual && rest::DM_REST->mtblBilingual->recordCount() > 0);
    // The tab is found through the stored scroll area, so its position does not matter.
    Kartei->setTabVisible(Kartei->indexOf(m_seiten.value(TGaSeite::IndividualII)), sf != sfBA);
    kasten("DauerKindergartenbesuch", sf == sfG || sf == sfV || sf == sfS || sf == sfFW);
    // The box serves both groups of schools; its title and the field shown in it change with the
    // school form.
    if (auto *box = Kartei->findChild<QGroupBox *>(QStringLiteral("boxEinschulungsartASD")))
        box->setTitle(gaAllgemeinbildend(sf) ? QStringLiteral("Grundschulbereich")
                                             : QStringLiteral("Einschulung"));
    zeigen(TGaSeite::IndividualII, "EinschulungsartASD", gaAllgemeinbildend(sf));
    zeigen(TGaSeite::IndividualII, "Einschulungsart_ID", sf == sfWB);
    kasten("JahrWechsel_SI", gaAllgemeinbildend(sf));
    zeigen(TGaSeite::Lernabschnitte, "Klassenart", !bk);
    zeigen(TGaSeite::Lernabschnitte, "AbschlIstPrognose",
           sf == sfGE || sf == sfSK || sf == sfGM || sf == sfPS);
    zeigen(TGaSeite::Lernabschnitte, "RefPaed", schalter("RefPaedagogikZeigen"));
    zeigen(TGaSeite::Lernabschnitte, "meldungBAN", sf != sfG);
    zeigen(TGaSeite::Lernabschnitte, "Fachklasse_ID", bk);
    // Needs a vocational school and the exact entry A02 among the school's own branches; a longer
    // code that merely contains it does not count.
    zeigen(TGaSeite::Lernabschnitte, "DatumFHR",
           bk && FEigeneGliederungen.split(QLatin1Char(',')).contains(QStringLiteral("A02")));
    zeigen(TGaSeite::Schulbesuch, "HatBerufsausbildung", sf == sfWB || bk);
    if (sf == sfWB || bk)
        for (QFormLayout *form : Kartei->findChildren<QFormLayout *>())
            if (auto *l = qobject_cast<QLabel *>(
                    form->labelForField(Eingabe(TGaSeite::Schulbesuch, QStringLiteral("LSEntlassArt")))))
                l->setText(QStringLiteral("Höchster allgemeinbildender Abschluss"));
    // Asked again at each FormShow, so a search dialog registered after construction is noticed
    // the next time the form is shown.
    if (m_suchen)
        m_suchen->setVisible(GruppenHooks().dialogRegistriert &&
                             GruppenHooks().dialogRegistriert(QStringLiteral("TFrm_AdresseSuchen")));
}

// Prepares the form for use and can be called repeatedly. The order matters: the branches come
// first because the filter and sichtbarkeit use them, then the lists and the data-protection rows
// are filled, and the reset comes last so that the new boxes start neutral too.
void TFrm_GruppenAendern::FormShow()
{
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    FEigeneGliederungen.clear();
    // The quotation marks are removed so that the codes can be compared one by one: 'A01','A02'
    // becomes A01,A02. For other school forms the text stays empty.
    if ((sf == sfWB || sf == sfBK || sf == sfSB) && EigeneSchuleObj)
        FEigeneGliederungen = EigeneSchuleObj->Schulgliederungen().remove(QLatin1Char('\''));
    if (db::Dataset *po = gaKatalog(&rest::TDM_REST::mtblPruefOrdnungen)) {
        if (sf == sfWB || sf == sfBK || sf == sfSB) {
            // Empty parts are dropped because an empty code would search for two dashes in a row
            // in GaPruefOrdnungPasst.
            const QStringList codes = FEigeneGliederungen.split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The codes are captured by value because the callback stays on the shared table after
            // this function ends, until FormCloseQuery removes it.
            po->onFilterRecord = [codes](db::Dataset &t, bool &accept) {
                const db::Field *f = t.findField(QStringLiteral("PO_SGL"));
                accept = GaPruefOrdnungPasst(f ? f->asString() : QString(), codes);
            };
            // Switched off and on again so that a table still filtered from an earlier showing is
            // filtered anew with the codes just read.
            po->setFiltered(false);
            po->setFiltered(true);
        }
        // Both boxes were filled during construction, before this filter was set, so they are
        // filled once more from the narrowed table.
        for (TGaSeite s : {TGaSeite::IndividualI, TGaSeite::Lernabschnitte})
            if (auto *box = qobject_cast<QComboBox *>(Eingabe(s, QStringLiteral("PruefOrdnung"))))
                listeFuellen(box, QStringLiteral("PruefOrdnung"), s);
    }
    // Certificate kinds for the school form.
    if (auto *za =
            qobject_cast<QComboBox *>(Eingabe(TGaSeite::Lernabschnitte, QStringLiteral("Zeugnisart")))) {
        // The codes appear in the order in which they are appended. Vocational schools get eleven
        // kinds, including JAE and JANE, and the others get ten, with ÜZ at the end.
        const bool bk = sf == sfBK || sf == sfSB;
        QStringList codes{QStringLiteral("HJ"), QStringLiteral("JV"), QStringLiteral("JNV")};
        if (bk)
            codes << QStringLiteral("JAE") << QStringLiteral("JANE");
        codes << QStringLiteral("JFW") << QStringLiteral("JÜ") << QStringLiteral("JNP")
              << QStringLiteral("AZO") << QStringLiteral("AZV") << QStringLiteral("AB");
        if (!bk)
            codes << QStringLiteral("ÜZ");
        za->clear();
        za->addItem(QString(), QVariant());
        for (const QString &code : codes)
            za->addItem(ZeugnisartBezeichnung(code), code);
    }
    if (m_datenschutz) {
        // Emptying the table first keeps a second showing from listing the entries twice.
        m_datenschutz->setRowCount(0);
        db::ResultSet rs;
        db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
        if (c &&
            c->select(QStringLiteral("select ID, Bezeichnung from K_Datenschutz where PersonArt=? order by "
                                     "Sortierung, Bezeichnung"),
                      rs, {QStringLiteral("S")}))
            for (const auto &z : rs.rows) {
                const int r = m_datenschutz->rowCount();
                m_datenschutz->insertRow(r);
                auto *item = new QTableWidgetItem(z.value(1).toString());
                // The catalogue ID travels with the description cell, and Werte builds its keys
                // from it. The cell is made read-only because the description is only a label
                // here.
                item->setData(Qt::UserRole, z.value(0));
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_datenschutz->setItem(r, 0, item);
                // The ignore entry must stay first: Zuruecksetzen returns the boxes in this table
                // to index 0. The numbers behind the entries are what Werte reads, not their
                // texts.
                auto *abgefragt = new QComboBox(m_datenschutz);
                abgefragt->addItem(QStringLiteral("Ignorieren"), -1);
                abgefragt->addItem(QStringLiteral("Ja"), 1);
                abgefragt->addItem(QStringLiteral("Nein"), 0);
                m_datenschutz->setCellWidget(r, 1, abgefragt);
                auto *zustimmung = new QComboBox(m_datenschutz);
                zustimmung->addItem(QStringLiteral("Ignorieren"), -1);
                zustimmung->addItem(QStringLiteral("Zustimmung"), 1);
                zustimmung->addItem(QStringLiteral("Ablehnung"), 0);
                m_datenschutz->setCellWidget(r, 2, zustimmung);
            }
    }
    sichtbarkeit();
    FAdr_ID = 0;
    SeiteWaehlen(TGaSeite::IndividualI);
    Zuruecksetzen();
}

void TFrm_GruppenAendern::Zuruecksetzen()
{
    for (QComboBox *box : Kartei->findChildren<QComboBox *>()) {
        // The boxes in the data-protection table have no entry with an invalid key, so their
        // neutral state is index 0. The others return to their empty entry, or to no selection if
        // they have none.
        if (box->parent() == m_datenschutz || (m_datenschutz && m_datenschutz->isAncestorOf(box)))
            box->setCurrentIndex(0);
        else
            box->setCurrentIndex(box->findData(QVariant()) >= 0 ? box->findData(QVariant()) : -1);
    }
    // An editable combo box contains a line edit of its own, which this search finds too. It is
    // skipped because its text belongs to the box that was reset above.
    for (QLineEdit *ed : Kartei->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(ed->parentWidget()))
            ed->clear();
    for (QPlainTextEdit *memo : Kartei->findChildren<QPlainTextEdit *>())
        memo->clear();
    for (TYesNoPanel *yn : Kartei->findChildren<TYesNoPanel *>()) {
        // Undefined is the neutral state; a panel left at no would write a minus on the next run.
        yn->setIsDefined(false);
        yn->setIsChecked(false);
    }
    FAdr_ID = 0;
    if (m_adresse1)
        m_adresse1->clear();
    if (m_adresse2)
        m_adresse2->clear();
}

// Returns the shared data to its usual state: the class list to the current term, the query for
// the next term's classes to its parameter, and the examination table to unfiltered. Other users
// of these objects would otherwise see what this form left behind.
void TFrm_GruppenAendern::FormCloseQuery()
{
    const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    if (TSchulKlasse *klassen = KlassenObjekt())
        klassen->Filtern(akt, 0, true);
    if (DM1 && DM1->qryKlassenNA && EigeneSchuleObj) {
        // Closed before the parameter changes and opened again afterwards, so that the rows belong
        // to the newly set term.
        DM1->qryKlassenNA->close();
        // looked up, not created: the terms manager would make a second term at one-term schools
        DM1->qryKlassenNA->setParam(QStringLiteral("SJA"), EigeneSchuleObj->NextAbschnittIDOhneAnlegen());
        DM1->qryKlassenNA->open();
    }
    if (db::Dataset *po = gaKatalog(&rest::TDM_REST::mtblPruefOrdnungen)) {
        // The callback is removed along with the filter, so switching the filter on later
        // elsewhere does not apply this form's branch codes.
        po->onFilterRecord = nullptr;
        po->setFiltered(false);
    }
    if (DM1 && DM1->mtDatenschutzAuswahl)
        DM1->mtDatenschutzAuswahl->close();
}

void TFrm_GruppenAendern::closeEvent(QCloseEvent *e)
{
    // the engine closes the form when another action starts
    FormCloseQuery();
    QWidget::closeEvent(e);
}

// Tells whether an examination rule belongs to one of the given branches. Its text is expected to
// hold codes between dashes: -A01-A02- matches A01, while A0 does not, because the dashes are part
// of the search text. Without codes the answer is false, so the filter in FormShow then lets no
// rule through.
bool GaPruefOrdnungPasst(const QString &poSgl, const QStringList &gliederungen)
{
    for (const QString &g : gliederungen)
        if (poSgl.contains(QLatin1Char('-') + g.trimmed() + QLatin1Char('-')))
            return true;
    return false;
}

// Runs the changes of the active page in fixed steps: collect, ask, check, execute. Each step
// before the execution can end the method with nothing written and the inputs kept. After a
// successful run the whole form is reset, not just the active page.
void TFrm_GruppenAendern::btnGoClick()
{
    // Cleared first, so that an early return does not leave the result of the previous run in
    // place.
    m_ergebnis = TGaErgebnis{};
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    if (!c)
        return;
    TGruppenAendernPlan plan(*c, kontext());
    plan.seite = AktiveSeite();
    plan.werte = Werte(plan.seite);
    const QList<qint64> schueler = m_engine->SchuelerListe();
    // The term of the first page is read whichever page is active, because the plan's questions
    // take it into account.
    const int sjaSeiteI = Werte(TGaSeite::IndividualI).value(QStringLiteral("Schuljahr")).toInt();
    const bool markiert = m_engine->AuswahlArt == TAuswahlArt::aaMarkiert;
    const QStringList fragen = plan.Fragen(int(schueler.size()), markiert, sjaSeiteI);
    for (const QString &frage : fragen) {
        // The icon depends on how the question begins, so rewording these questions in the plan
        // also changes how they are shown. Any answer other than yes ends the run.
        const bool warnung = frage.startsWith(QStringLiteral("Die Änderungen betreffen")) ||
                             frage.startsWith(QLatin1String("Wirklich"));
        if (ui::MessageDialog(frage, warnung ? ui::mtWarning : ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
    }
    // Checked after the questions but before the first write; a date that could not be read and
    // was passed on as typed reaches the check here.
    const QString fehlt = plan.Pruefen();
    if (!fehlt.isEmpty()) {
        ui::MessageDialog(fehlt, ui::mtError, ui::mbOK);
        return;
    }
    if (plan.Leer())
        return;
    TGruppenAktion *engine = m_engine;
    // The right is asked student by student during the run, not once for the whole selection.
    const auto erlaubt = [engine](qint64 sid) { return engine->StammdatenAendernErlaubt(sid, -1); };
    ProgressBar->setMaximum(int(schueler.size()));
    ProgressBar->show();
    // The bar shows one more than the number reported, so with 30 students a report of 29 fills
    // it. repaint draws at once, because the run does not return to the event loop between
    // students.
    plan.Fortschritt = [this](int erledigt, int) {
        ProgressBar->setValue(erledigt + 1);
        ProgressBar->repaint();
    };
    m_ergebnis = plan.Ausfuehren(schueler, erlaubt);
    ProgressBar->setValue(0);
    ProgressBar->hide();
    // The inputs stay as they are after a failure, so the user can correct them and start again.
    if (!m_ergebnis.ok) {
        ui::MessageDialog(QStringLiteral("Es wurde nichts geändert.\n") + m_ergebnis.fehler, ui::mtError,
                          ui::mbOK);
        return;
    }
    // A successful run can still bring messages. They are shown one at a time, before the reset
    // clears the inputs they may refer to.
    for (const QString &m : m_ergebnis.meldungen)
        ui::MessageDialog(m, ui::mtError, ui::mbOK);
    Zuruecksetzen();
}

namespace {

// The last function lets the engine start the run from outside the form, which creates no start
// button of its own. The cast guards against a widget of another type.
TESSIL_GRUPPEN_DIALOG(
    gaIndivIDualDatenAEndern, TFrm_GruppenAendern,
    [](TGruppenAktion &engine) -> std::unique_ptr<QWidget> {
        return std::make_unique<TFrm_GruppenAendern>(&engine);
    },
    [](QWidget &dialog, TGruppenAktion &) {
        if (auto *f = qobject_cast<TFrm_GruppenAendern *>(&dialog))
            f->btnGoClick();
    });

} // namespace

} // namespace groups
