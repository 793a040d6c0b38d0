/*
 * Builds and runs the editor for the school's own master data. The constructor only creates
 * widgets; FormShow reads the database, binds the school row through m_quelle and m_binder, hands
 * the other tables to grids and then applies locks and visibility. The queries live in members
 * that are refilled by neueAbfrage, so grids and helper methods look at the same rows.
 * FormCloseQuery stores pending edits and may refuse to close, and FormClose detaches the widgets
 * from the data. Logos take a separate path: they are read, stored and deleted directly on the
 * connection and then drawn by logoZeigen.
 */
#include "masterdata/eigeneschulebearbeiten.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Accepts a null dataset and answers false for it, so callers can pass queries that were not
// created yet. A freshly inserted row counts as being edited just like a changed one.
bool esInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

QGroupBox *esBox(const QString &titel, QWidget *parent, const char *name)
{
    auto *b = new QGroupBox(titel, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *esLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Labels of statistics fields are drawn in green.
void esStatistikFeld(QLabel *l)
{
    // Setting the colour by role alone applies it to the active, inactive and disabled groups, so
    // the label stays green when its field is locked. The dynamic property marks the label
    // independently of the colour.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 128, 0));
    l->setPalette(p);
    l->setProperty("statistikFeld", true);
}

} // namespace

// No data is read here. The binder takes the data source in its constructor, so m_quelle must
// exist first, and both must exist before the page builders, which create their editors through
// the binder. The base data page is added first and therefore has index 0 in pcSeiten, which
// FormShow relies on.
TFrm_EigeneSchule::TFrm_EigeneSchule(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_EigeneSchule"), parent), layMainRO2(new QWidget(this))
{
    setWindowTitle(QStringLiteral("Eigene Schule bearbeiten"));
    layMainRO2->setObjectName(QStringLiteral("layMainRO2"));
    layMainRO2->hide();
    m_quelle = std::make_unique<db::DataSource>();
    m_binder = new TFeldBinder(m_quelle.get(), this);
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    pcSeiten = new QStackedWidget(layMain);
    pcSeiten->setObjectName(QStringLiteral("pcSeiten"));
    lay->addWidget(pcSeiten);
    aufbauBasisdaten();
    aufbauZusatzdaten();
    aufbauUebersicht();
}

TFrm_EigeneSchule::~TFrm_EigeneSchule() = default;

void TFrm_EigeneSchule::aufbauBasisdaten()
{
    auto *scroll = new QScrollArea(pcSeiten);
    scroll->setWidgetResizable(true);
    pnlBasisdaten = new QWidget(scroll);
    pnlBasisdaten->setObjectName(QStringLiteral("pnlBasisdaten"));
    scroll->setWidget(pnlBasisdaten);
    pcSeiten->addWidget(scroll);
    auto *grid = new QGridLayout(pnlBasisdaten);

    // Creates one bound line edit per row and names it after its field, so "PLZ" gives the object
    // name "edPLZ". The label is built by hand instead of by addRow so that it can be coloured for
    // statistics fields. The form layout must already be installed on its box, because
    // parentWidget() supplies the parent of both widgets.
    const auto zeile = [this](QFormLayout *f, const QString &titel, const QString &feld,
                              bool statistik = false) {
        QLineEdit *e = m_binder->text(feld, f->parentWidget());
        e->setObjectName(QStringLiteral("ed") + feld);
        auto *l = new QLabel(titel, f->parentWidget());
        if (statistik)
            esStatistikFeld(l);
        f->addRow(l, e);
        return e;
    };

    auto *gbSchule = esBox(QStringLiteral("Schule"), pnlBasisdaten, "gbSchule");
    auto *fs = new QFormLayout(gbSchule);
    edBezeichnung1 = zeile(fs, QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung1"), true);
    // The second and third name lines have an empty caption, so the three edits read as one block
    // under "Bezeichnung".
    edBezeichnung2 = zeile(fs, QString(), QStringLiteral("Bezeichnung2"));
    edBezeichnung3 = zeile(fs, QString(), QStringLiteral("Bezeichnung3"));
    edSchulNr = zeile(fs, QStringLiteral("Schulnummer"), QStringLiteral("SchulNr"), true);
    chbxIstHauptsitz = m_binder->check(
        QStringLiteral("IstHauptsitz"),
        QStringLiteral("Aktuelle Datenbank ist am Hauptsitz der Schule installiert"), gbSchule);
    chbxIstHauptsitz->setObjectName(QStringLiteral("chbxIstHauptsitz"));
    fs->addRow(chbxIstHauptsitz);
    grid->addWidget(gbSchule, 0, 0);

    auto *gbAdresse = esBox(QStringLiteral("Adresse und Kontakt"), pnlBasisdaten, "gbAdresse");
    auto *fa = new QFormLayout(gbAdresse);
    zeile(fa, QStringLiteral("Straße"), QStringLiteral("Strassenname"), true);
    zeile(fa, QStringLiteral("Hausnummer"), QStringLiteral("HausNr"), true);
    zeile(fa, QStringLiteral("PLZ"), QStringLiteral("PLZ"), true);
    edOrt = zeile(fa, QStringLiteral("Ort"), QStringLiteral("Ort"), true);
    // The edit is kept in a member because boxenAnwenden hides the country row, label included,
    // depending on the school.
    edLand = zeile(fa, QStringLiteral("Land"), QStringLiteral("Land"));
    zeile(fa, QStringLiteral("Telefon"), QStringLiteral("Telefon"), true);
    zeile(fa, QStringLiteral("Fax"), QStringLiteral("Fax"));
    zeile(fa, QStringLiteral("E-Mail"), QStringLiteral("Email"), true);
    zeile(fa, QStringLiteral("Webseite"), QStringLiteral("WebAdresse"));
    grid->addWidget(gbAdresse, 0, 1);

    auto *gbSchuljahr = esBox(QStringLiteral("Schuljahr und Unterricht"), pnlBasisdaten, "gbSchuljahr");
    auto *fj = new QFormLayout(gbSchuljahr);
    // The terms are filled in at show, newest first.
    lcbxSchuljahresabschnitt = m_binder->auswahl(QStringLiteral("Schuljahresabschnitts_ID"), {}, gbSchuljahr);
    lcbxSchuljahresabschnitt->setObjectName(QStringLiteral("lcbxSchuljahresabschnitt"));
    fj->addRow(QStringLiteral("Aktueller Abschnitt"), lcbxSchuljahresabschnitt);
    zeile(fj, QStringLiteral("Dauer einer Unterrichtseinheit (Minuten)"),
          QStringLiteral("DauerUnterrichtseinheit"));
    // The stored value and the shown text are the same word here, unlike the term list above,
    // where the stored value is an ID.
    auto *bez = m_binder->auswahl(QStringLiteral("AbschnittBez"),
                                  {{QStringLiteral("Halbjahr"), QStringLiteral("Halbjahr")},
                                   {QStringLiteral("Semester"), QStringLiteral("Semester")},
                                   {QStringLiteral("Abschnitt"), QStringLiteral("Abschnitt")}},
                                  gbSchuljahr);
    bez->setObjectName(QStringLiteral("cbxAbschnittBez"));
    fj->addRow(QStringLiteral("Bezeichnung der Abschnitte"), bez);
    zeile(fj, QStringLiteral("Kurzbezeichnung 1. Abschnitt"), QStringLiteral("BezAbschnitt1"));
    zeile(fj, QStringLiteral("Kurzbezeichnung 2. Abschnitt"), QStringLiteral("BezAbschnitt2"));
    zeile(fj, QStringLiteral("Anz. Jahrgangsstufen pro Jahr"), QStringLiteral("AnzJGS_Jahr"));
    grid->addWidget(gbSchuljahr, 1, 0);

    auto *gbLogo = esBox(QStringLiteral("Logo"), pnlBasisdaten, "gbLogo");
    auto *fl = new QVBoxLayout(gbLogo);
    imgLogo = esLabel(gbLogo, "imgLogo");
    imgLogo->setFixedSize(260, 130);
    imgLogo->setAlignment(Qt::AlignCenter);
    lblLogo = new QLabel(QStringLiteral("Schullogo"), gbLogo);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    fl->addWidget(lblLogo);
    fl->addWidget(imgLogo);
    lblMSWText = new QLabel(
        QStringLiteral("Bei Änderung Ihrer Schuldaten klicken Sie bitte auf den folgenden Link"), gbLogo);
    lblMSWText->setWordWrap(true);
    lblMSWLink = esLabel(gbLogo, "lblMSWLink");
    lblMSWLink->setTextFormat(Qt::RichText);
    // The label only reports the click and does not open the address itself. lblMSWLinkClick does
    // that, and works the link out again from the setting instead of taking the text of the label.
    lblMSWLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblMSWLink, &QLabel::linkActivated, this, [this] { lblMSWLinkClick(); });
    fl->addWidget(lblMSWText);
    fl->addWidget(lblMSWLink);
    fl->addStretch(1);
    grid->addWidget(gbLogo, 1, 1);

    auto *gbGliederungen = esBox(QStringLiteral("Schulgliederungen"), pnlBasisdaten, "gbGliederungen");
    auto *fg = new QVBoxLayout(gbGliederungen);
    grdSchulformen = new DataGrid(gbGliederungen);
    grdSchulformen->setObjectName(QStringLiteral("grdSchulformen"));
    grdSchulformen->setMinimumHeight(140);
    auto *gliederungPanel = new QWidget(grdSchulformen);
    auto *gp = new QFormLayout(gliederungPanel);
    auto *offiziell = new QLabel(gliederungPanel);
    offiziell->setObjectName(QStringLiteral("lblSchulformOffiziell"));
    gp->addRow(QStringLiteral("Offizielle Bezeichnung (z.B. für Zeugnis)"), offiziell);
    grdSchulformen->setRowDetailPanel(gliederungPanel);
    // The row number is ignored; the text comes from the current record. The check runs first
    // because it may post a pending edit. It can succeed while m_gliederungen is still null, since
    // a missing dataset counts as nothing to save, hence the null test on the next step.
    grdSchulformen->OnRowDetailPanelShow = [this, offiziell](int) {
        if (!grdSchulformenRowDetailPanelShow())
            return false;
        db::Field *f = m_gliederungen ? m_gliederungen->findField(QStringLiteral("Schulform")) : nullptr;
        offiziell->setText(f ? f->asString() : QString());
        return true;
    };
    // Paints the SGL cells in the button colour, which matches gliederungenLesen making that field
    // read-only.
    grdSchulformen->OnGetCellParams = [this](int, int column, QStyleOptionViewItem &option) {
        db::Field *f = grdSchulformen->fieldForColumn(column);
        if (f && f->fieldName().compare(QLatin1String("SGL"), Qt::CaseInsensitive) == 0)
            option.backgroundBrush = palette().color(QPalette::Button);
    };
    fg->addWidget(grdSchulformen);
    grid->addWidget(gbGliederungen, 2, 0);

    auto *gbLeitung = esBox(QStringLiteral("Schulleitung"), pnlBasisdaten, "gbSchulleitung");
    auto *fle = new QVBoxLayout(gbLeitung);
    grdSchulleitung = new DataGrid(gbLeitung);
    grdSchulleitung->setObjectName(QStringLiteral("grdSchulleitung"));
    grdSchulleitung->setMinimumHeight(140);
    auto *leitungPanel = new QWidget(grdSchulleitung);
    auto *lp = new QFormLayout(leitungPanel);
    auto *funktionstext = new QLabel(leitungPanel);
    lp->addRow(QStringLiteral("interne Bezeichnung (z.B. für Ausgabe auf Zeugnis)"), funktionstext);
    grdSchulleitung->setRowDetailPanel(leitungPanel);
    grdSchulleitung->OnRowDetailPanelShow = [this, funktionstext](int) {
        if (!grdSchulleitungRowDetailPanelShow())
            return false;
        // m_leitung needs no null test at this point: grdSchulleitungRowDetailPanelShow returns
        // true only when the query exists and has rows.
        db::Field *f = m_leitung->findField(QStringLiteral("Funktionstext"));
        funktionstext->setText(f ? f->asString() : QString());
        return true;
    };
    fle->addWidget(grdSchulleitung);
    grid->addWidget(gbLeitung, 2, 1);
    // Row 3 holds no box; giving it the stretch lets it take the spare height, so the three rows
    // of boxes stay together at the top.
    grid->setRowStretch(3, 1);
}

// Builds the second page. The number fields are bound to the same school row as the base data, so
// they are stored together with it. The attribute and part-site grids get their datasets only in
// FormShow, and which of the right-hand boxes are visible is decided in boxenAnwenden.
void TFrm_EigeneSchule::aufbauZusatzdaten()
{
    pnlZusatzdaten = new QWidget(pcSeiten);
    pnlZusatzdaten->setObjectName(QStringLiteral("pnlZusatzdaten"));
    pcSeiten->addWidget(pnlZusatzdaten);
    auto *grid = new QGridLayout(pnlZusatzdaten);
    const auto zahl = [this](QFormLayout *f, const QString &titel, const QString &feld) {
        QLineEdit *e = m_binder->text(feld, f->parentWidget());
        e->setObjectName(QStringLiteral("ed") + feld);
        e->setMaximumWidth(80);
        f->addRow(titel, e);
        return e;
    };

    gbMerkmale = esBox(QStringLiteral("Merkmale"), pnlZusatzdaten, "gbMerkmale");
    auto *fm = new QVBoxLayout(gbMerkmale);
    grdMerkmale = new DataGrid(gbMerkmale);
    grdMerkmale->setObjectName(QStringLiteral("grdMerkmale"));
    fm->addWidget(grdMerkmale);
    grid->addWidget(gbMerkmale, 0, 0);

    gbTeilstandorte = esBox(QStringLiteral("Teilstandorte"), pnlZusatzdaten, "gbTeilstandorte");
    auto *ft = new QVBoxLayout(gbTeilstandorte);
    grdTeilstandorte = new DataGrid(gbTeilstandorte);
    grdTeilstandorte->setObjectName(QStringLiteral("grdTeilstandorte"));
    ft->addWidget(grdTeilstandorte);
    grid->addWidget(gbTeilstandorte, 1, 0);

    auto *rechts = new QVBoxLayout;
    gbZurueckgestellt = esBox(QStringLiteral("Zurückgestellte Kinder"), pnlZusatzdaten, "gbZurueckgestellt");
    auto *fz = new QFormLayout(gbZurueckgestellt);
    zahl(fz, QStringLiteral("Anzahl"), QStringLiteral("ZurueckgestelltAnzahl"));
    zahl(fz, QStringLiteral("davon weiblich"), QStringLiteral("ZurueckgestelltWeibl"));
    zahl(fz, QStringLiteral("Ausländer"), QStringLiteral("ZurueckgestelltAuslaender"));
    zahl(fz, QStringLiteral("davon weiblich"), QStringLiteral("ZurueckgestelltAuslaenderWeibl"));
    zahl(fz, QStringLiteral("Aussiedler"), QStringLiteral("ZurueckgestelltAussiedler"));
    zahl(fz, QStringLiteral("davon weiblich"), QStringLiteral("ZurueckgestelltAussiedlerWeibl"));
    rechts->addWidget(gbZurueckgestellt);

    gbInternat = esBox(QStringLiteral("Internatsplätze"), pnlZusatzdaten, "gbInternat");
    auto *fi = new QFormLayout(gbInternat);
    zahl(fi, QStringLiteral("männlich"), QStringLiteral("InternatsplaetzeM"));
    zahl(fi, QStringLiteral("weiblich"), QStringLiteral("InternatsplaetzeW"));
    zahl(fi, QStringLiteral("neutral"), QStringLiteral("InternatsplaetzeNeutral"));
    rechts->addWidget(gbInternat);

    gbGruppen = esBox(QStringLiteral("Anzahl Gruppen"), pnlZusatzdaten, "gbGruppen");
    auto *fgr = new QFormLayout(gbGruppen);
    // These two edits are kept in members because boxenAnwenden shows them one by one and may
    // change their order. The other number fields are only shown or hidden with their whole box.
    edGruppen8Bis1 = zahl(fgr, QStringLiteral("8 bis 1"), QStringLiteral("Gruppen8Bis1"));
    edGruppen13Plus = zahl(fgr, QStringLiteral("13 +"), QStringLiteral("Gruppen13Plus"));
    rechts->addWidget(gbGruppen);
    rechts->addStretch(1);
    // The right-hand column spans both grid rows, so its boxes stack independently of the heights
    // of the attribute and part-site boxes.
    grid->addLayout(rechts, 0, 1, 2, 1);
}

// Builds the read-only overview on layMainRO2, outside the page stack. The object names given here
// are the keys by which uebersichtFuellen and UebersichtText find the labels, so a renamed label
// must be changed in those places too.
void TFrm_EigeneSchule::aufbauUebersicht()
{
    auto *lay = new QHBoxLayout(layMainRO2);
    auto *texte = new QVBoxLayout;
    for (const char *name :
         {"lblName", "lblStrasse", "lblOrt", "lblSchulnummer", "lblWebseite", "lblEMail", "lblSchuljahr",
          "lblAbschnitt", "lblVersion", "lblDatenbanksystem", "lblDatenbank"}) {
        QLabel *l = esLabel(layMainRO2, name);
        if (qstrcmp(name, "lblName") == 0) {
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * 1.4);
            f.setBold(true);
            l->setFont(f);
        }
        texte->addWidget(l);
    }
    texte->addStretch(1);
    lay->addLayout(texte, 1);
    imgLogoKlein = esLabel(layMainRO2, "imgLogoKlein");
    imgLogoKlein->setFixedSize(200, 100);
    imgLogoKlein->setAlignment(Qt::AlignCenter);
    lay->addWidget(imgLogoKlein, 0, Qt::AlignTop);
}

// The editor has no connection of its own but borrows that of the school query. The result is null
// without a school object or without its query, and callers have to test for that.
db::Connection *TFrm_EigeneSchule::verbindung() const
{
    db::Query *q = EigeneSchuleObj ? EigeneSchuleObj->Datenquelle() : nullptr;
    return q ? q->connection() : nullptr;
}

// Creates the query on first use and afterwards reuses the same object with new SQL, so pointers
// already handed to grids stay valid across a reload. The caller's unique_ptr keeps ownership. The
// result is never null: a failed open is reported through Fehler and the query is returned all the
// same.
db::Query *TFrm_EigeneSchule::neueAbfrage(std::unique_ptr<db::Query> &q, const QString &sql,
                                          const QString &tabelle, const QString &schluessel)
{
    if (!q)
        q = std::make_unique<db::Query>();
    q->close();
    q->setConnection(verbindung());
    q->setSql(sql);
    // Only queries with a table name get an update table and key. Pure lookups such as the terms
    // and the teacher names pass empty strings and leave both unset.
    if (!tabelle.isEmpty()) {
        q->setUpdateTable(tabelle);
        q->setKeyFields(schluessel);
    }
    if (!q->open())
        Fehler(q->lastError());
    return q.get();
}

// Without a school object the answer is read-only, so logo changes and the default branch are
// refused in that state as well.
bool TFrm_EigeneSchule::SchuleNurLesen() const
{
    return !EigeneSchuleObj || EigeneSchuleObj->NURLesen();
}

// Returns 0 both for an empty branch list and for one that is missing or not open. The count is
// that of the loaded rows, so it is current only after gliederungenLesen.
int TFrm_EigeneSchule::anzahlGliederungen() const
{
    return m_gliederungen && m_gliederungen->isActive() ? m_gliederungen->recordCount() : 0;
}

// Loads the branches and sets up their grid. FormShow calls it a second time after adding the
// default branch, so everything done here must be repeatable. Read-only state, titles and hidden
// columns are set again on each call because the query was reopened.
void TFrm_EigeneSchule::gliederungenLesen()
{
    db::Query *g =
        neueAbfrage(m_gliederungen,
                    QStringLiteral("select ID, SGL, DoppelQualifikation, Schulform, SF_SGL, Sichtbar, "
                                   "Sortierung from EigeneSchule_Schulformen order by Sortierung, SGL"),
                    QStringLiteral("EigeneSchule_Schulformen"), QStringLiteral("ID"));
    grdSchulformen->setDataset(g);
    if (db::Field *f = g->findField(QStringLiteral("SGL")))
        f->setReadOnly(true);
    grdSchulformen->setColumnTitle(QStringLiteral("SGL"), QStringLiteral("Kürzel"));
    grdSchulformen->setColumnTitle(QStringLiteral("Schulform"), QStringLiteral("Bezeichnung"));
    grdSchulformen->setColumnTitle(QStringLiteral("DoppelQualifikation"),
                                   QStringLiteral("Doppelqualifikation"));
    // These columns are not for the user but must stay in the select: ID is the key for updates,
    // and Sortierung gives the order of the rows.
    for (const char *verborgen : {"ID", "SF_SGL", "Sortierung"})
        grdSchulformen->setColumnHidden(g->fieldIndex(QLatin1String(verborgen)), true);
    grdSchulformen->setCheckBoxColumn(QStringLiteral("Sichtbar"));
}

// Fills the whole form, and the order matters. The school row comes first because the school form
// and the connection depend on it; branches are loaded before they are counted, attributes before
// boxenAnwenden reads them, and the binder shows its values only after the lists are filled.
// Without a school object or connection it returns early and the base class step is skipped too.
void TFrm_EigeneSchule::FormShow()
{
    if (!EigeneSchuleObj || !verbindung())
        return;
    // When no callback is set, the editor opens on the base data.
    const TEigeneSchuleAnsicht ansicht =
        AktuelleAnsicht ? AktuelleAnsicht() : TEigeneSchuleAnsicht::Basisdaten;
    // 1. the school row, the branch catalogue of the school form, the management
    EigeneSchuleObj->Lese_Daten(true);
    db::Query *schule = EigeneSchuleObj->Datenquelle();
    // The school query belongs to EigeneSchuleObj, not to this form. Table and key are set only if
    // it has none yet, so an existing setting is left as it is.
    if (schule->updateTable().isEmpty()) {
        schule->setUpdateTable(QStringLiteral("EigeneSchule"));
        schule->setKeyFields(QStringLiteral("ID"));
    }
    const QString sfKrz = EigeneSchuleObj->SchulformKrz().trimmed();
    const TSchulForm sf = EigeneSchuleObj->SF();
    // The REST module is optional. FormClose takes the filter off mtblASDSchulgl again, so other
    // users of that catalogue see all its rows once the form is closed.
    if (rest::DM_REST)
        rest::DM_REST->FilterGliederungen(sfKrz);
    neueAbfrage(
        m_abschnitte,
        QStringLiteral(
            "select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, Abschnitt desc"),
        QString(), QString());
    // The list is emptied first because FormShow can run again on the same widgets. Columns 0, 1
    // and 2 follow the select: ID, Jahr, Abschnitt. The ID goes in as text as the entry's data,
    // while the user sees year and term.
    lcbxSchuljahresabschnitt->clear();
    for (int r = 0; r < m_abschnitte->recordCount(); ++r)
        lcbxSchuljahresabschnitt->addItem(
            ui::SchuljahrAlsText(m_abschnitte->rowValue(r, 1).toInt(), m_abschnitte->rowValue(r, 2).toInt()),
            m_abschnitte->rowValue(r, 0).toString());
    m_quelle->setDataset(schule);
    db::Query *leitung = neueAbfrage(
        m_leitung,
        QStringLiteral(
            "select ID, LeitungsfunktionID, LehrerID, Funktionstext, Von, Bis from Schulleitung order by "
            "Von desc"),
        QStringLiteral("Schulleitung"), QStringLiteral("ID"));
    grdSchulleitung->setDataset(leitung);
    grdSchulleitung->setColumnHidden(leitung->fieldIndex(QStringLiteral("ID")), true);
    grdSchulleitung->setColumnHidden(leitung->fieldIndex(QStringLiteral("Funktionstext")), true);
    grdSchulleitung->setColumnTitle(QStringLiteral("LeitungsfunktionID"), QStringLiteral("Funktion"));
    grdSchulleitung->setColumnTitle(QStringLiteral("LehrerID"), QStringLiteral("Lehrkraft"));
    neueAbfrage(m_lehrer,
                QStringLiteral("select ID, Nachname, Vorname from K_Lehrer order by Nachname, Vorname"),
                QString(), QString());
    DataGrid::ValueList lehrer;
    // Pairs each teacher ID with "Nachname, Vorname", so the grid can show a name where the row
    // stores only LehrerID. The order of the query, by name, becomes the order of the list.
    for (int r = 0; r < m_lehrer->recordCount(); ++r)
        lehrer.append({m_lehrer->rowValue(r, 0).toString(), m_lehrer->rowValue(r, 1).toString() +
                                                                QStringLiteral(", ") +
                                                                m_lehrer->rowValue(r, 2).toString()});
    grdSchulleitung->setValueList(QStringLiteral("LehrerID"), lehrer);
    if (db::MemTable *fkt = rest::DM_REST ? rest::DM_REST->mtblLeitungsfunktionen : nullptr;
        fkt && fkt->isActive()) {
        const int id = fkt->fieldIndex(QStringLiteral("id"));
        const int text = fkt->fieldIndex(QStringLiteral("text"));
        DataGrid::ValueList funktionen;
        // A missing "id" or "text" column gives a negative index. The loop condition tests both,
        // so the list then stays empty and no row is read with a bad index.
        for (int r = 0; id >= 0 && text >= 0 && r < fkt->recordCount(); ++r)
            funktionen.append({fkt->rowValue(r, id).toString(), fkt->rowValue(r, text).toString()});
        grdSchulleitung->setValueList(QStringLiteral("LeitungsfunktionID"), funktionen);
    }
    gliederungenLesen();

    // 2. the main-site box; the default branch of a school without any
    const TEigeneSchuleSperren sperren =
        EigeneSchuleSperren(!sfKrz.isEmpty(), EigeneSchuleObj->Optionen.IstZentral);
    // This test needs the branches to be loaded already, since anzahlGliederungen would report 0
    // otherwise. A read-only school is never given a default branch. After the insert the list is
    // read again so that the grid and the later check on closing see the new row.
    if (EigeneSchuleBrauchtStandardGliederung(sf, !sfKrz.isEmpty(), anzahlGliederungen()) &&
        !SchuleNurLesen()) {
        // A refused insert leaves the school without a branch; closing says so.
        EigeneSchuleStandardGliederungAnlegen(*verbindung(), sfKrz);
        gliederungenLesen();
    }

    // 3. read-only school, central installation
    const bool nurLesen = SchuleNurLesen() || ansicht == TEigeneSchuleAnsicht::Uebersicht;
    m_binder->setReadOnly(nurLesen);
    for (DataGrid *g : {grdSchulformen, grdMerkmale, grdTeilstandorte, grdSchulleitung})
        g->setReadOnly(nurLesen);
    chbxIstHauptsitz->setEnabled(sperren.hauptsitzAenderbar && !nurLesen);
    // Names and school number have an extra lock on top of the general one. They are bound fields
    // too, so this comes after the binder's own read-only setting. The background turns to the
    // window colour only for the extra lock: with nurLesen true and namenNurLesen false the fields
    // are locked but keep their normal colour.
    for (QLineEdit *e : {edBezeichnung1, edBezeichnung2, edBezeichnung3, edSchulNr}) {
        const bool zu = nurLesen || sperren.namenNurLesen;
        e->setReadOnly(zu);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, zu && sperren.namenNurLesen ? palette().color(QPalette::Window)
                                                               : palette().color(QPalette::Base));
        e->setPalette(p);
    }

    // 4. boxes by school form and attributes
    db::Query *merkmale =
        neueAbfrage(m_merkmale,
                    QStringLiteral("select ID, Kurztext, Langtext from EigeneSchule_Merkmale order by "
                                   "Langtext"),
                    QStringLiteral("EigeneSchule_Merkmale"), QStringLiteral("ID"));
    grdMerkmale->setDataset(merkmale);
    grdMerkmale->setColumnHidden(merkmale->fieldIndex(QStringLiteral("ID")), true);
    db::Query *teil = neueAbfrage(
        m_teilstandorte,
        QStringLiteral("select AdrMerkmal, Kuerzel, PLZ, Ort, Strassenname, HausNr, Bemerkung from "
                       "EigeneSchule_Teilstandorte order by AdrMerkmal"),
        QStringLiteral("EigeneSchule_Teilstandorte"), QStringLiteral("AdrMerkmal"));
    grdTeilstandorte->setDataset(teil);
    DataGrid::ValueList merkmal;
    // Offers the letters A to H for the part-site mark, with the stored value and the shown text
    // alike. The mark is also the key column of this table.
    for (const char *c : {"A", "B", "C", "D", "E", "F", "G", "H"})
        merkmal.append({QLatin1String(c), QLatin1String(c)});
    grdTeilstandorte->setValueList(QStringLiteral("AdrMerkmal"), merkmal);
    boxenAnwenden();
    // The base data panel sits inside a scroll area, and it is that area which is the page of the
    // stack. For this reason it is addressed as widget(0), while pnlZusatzdaten is a page itself.
    // The overview also leaves the stack on page 0.
    pcSeiten->setCurrentWidget(ansicht == TEigeneSchuleAnsicht::Zusatzdaten ? pnlZusatzdaten
                                                                            : pcSeiten->widget(0));

    // 5. logo, 6. overview
    SetLogo();
    const QUrl link = EigeneSchuleMinisteriumsLink(EigeneSchuleMinisteriumsLinkEinstellung());
    // The address is escaped because it is inserted into rich text, where a bare "&" or quote
    // would be read as markup. Without a link, the explaining text is hidden together with the
    // label.
    lblMSWLink->setText(link.isEmpty()
                            ? QString()
                            : QStringLiteral("<a href=\"%1\">%1</a>").arg(link.toString().toHtmlEscaped()));
    lblMSWLink->setVisible(!link.isEmpty());
    lblMSWText->setVisible(!link.isEmpty());
    uebersichtFuellen();
    m_binder->anzeigen();
    TStammdatenEditor::FormShow();
}

// Shows or hides boxes, rows and columns according to the school form and the short texts of the
// attributes. It expects EigeneSchuleObj to exist and m_merkmale to be loaded; if the attributes
// are not open, the decision is made with an empty list.
void TFrm_EigeneSchule::boxenAnwenden()
{
    QStringList kurz;
    if (m_merkmale && m_merkmale->isActive())
        for (int r = 0; r < m_merkmale->recordCount(); ++r)
            kurz << m_merkmale->rowValue(r, m_merkmale->fieldIndex(QStringLiteral("Kurztext"))).toString();
    const QString sfKrz = EigeneSchuleObj->SchulformKrz().trimmed();
    // The result is kept in a member because grdSchulformenRowDetailPanelShow asks for
    // gliederungDetails later, when the user opens a row.
    m_boxen = EigeneSchuleBoxen(EigeneSchuleObj->SF(), !sfKrz.isEmpty(), kurz);
    gbZurueckgestellt->setVisible(m_boxen.zurueckgestellt);
    if (m_gliederungen)
        grdSchulformen->setColumnHidden(m_gliederungen->fieldIndex(QStringLiteral("DoppelQualifikation")),
                                        !m_boxen.gliederungDetails);
    // A panel left open from an earlier show has to be closed here, because the check when opening
    // a panel does not affect one that is already visible.
    if (!m_boxen.gliederungDetails)
        grdSchulformen->hideRowDetailPanel();
    edLand->setVisible(m_boxen.land);
    // Hiding a field does not hide its label in a QFormLayout, so the label is looked up and
    // switched separately. The same is done for the group edits below.
    if (auto *f = qobject_cast<QFormLayout *>(edLand->parentWidget()->layout()))
        if (QWidget *l = f->labelForField(edLand))
            l->setVisible(m_boxen.land);
    gbInternat->setVisible(m_boxen.internat);
    gbGruppen->setVisible(m_boxen.gruppen);
    auto *fg = qobject_cast<QFormLayout *>(gbGruppen->layout());
    for (QWidget *e : {edGruppen8Bis1, edGruppen13Plus}) {
        const bool zeigen = e == edGruppen8Bis1 ? m_boxen.gruppen8Bis1 : m_boxen.gruppen13Plus;
        e->setVisible(zeigen);
        if (QWidget *l = fg ? fg->labelForField(e) : nullptr)
            l->setVisible(zeigen);
    }
    if (fg && m_boxen.gruppen13PlusZuerst) {
        // "13 +" alone moves to the first place.
        QWidget *l = fg->labelForField(edGruppen13Plus);
        fg->takeRow(edGruppen13Plus);
        fg->insertRow(0, l, edGruppen13Plus);
    }
    if (m_zusatzErstmals && !m_boxen.zurueckgestellt) {
        // The attribute and part-site boxes take the whole width.
        if (auto *g = qobject_cast<QGridLayout *>(pnlZusatzdaten->layout()))
            g->setColumnStretch(0, 1);
        // Clearing the flag keeps later calls from setting the stretch again.
        m_zusatzErstmals = false;
    }
}

// Writes the overview labels from the loaded school row and the school object, so it must run
// after Lese_Daten. It is filled in every view, not only when the overview is the one on display.
void TFrm_EigeneSchule::uebersichtFuellen()
{
    db::Query *s = EigeneSchuleObj->Datenquelle();
    // A missing field or query yields an empty text, so a column absent from the database leaves
    // only the caption in its label.
    const auto feld = [s](const char *name) {
        db::Field *f = s ? s->findField(QLatin1String(name)) : nullptr;
        return f ? f->asString().trimmed() : QString();
    };
    // An unknown label name is ignored without a message.
    const auto setze = [this](const char *name, const QString &text) {
        if (auto *l = layMainRO2->findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    QStringList namen;
    // Empty name lines are left out: with the first and third filled, the label shows two lines
    // and no gap.
    for (const char *n : {"Bezeichnung1", "Bezeichnung2", "Bezeichnung3"})
        if (!feld(n).isEmpty())
            namen << feld(n);
    setze("lblName", namen.join(QLatin1Char('\n')));
    // The trim removes the space left over when the street or the house number is empty.
    setze("lblStrasse", (feld("Strassenname") + QLatin1Char(' ') + feld("HausNr")).trimmed());
    setze("lblOrt", feld("PLZ") + QLatin1Char(' ') + feld("Ort"));
    setze("lblSchulnummer", QStringLiteral("Schulnummer: ") + feld("SchulNr"));
    setze("lblWebseite", QStringLiteral("Webseite: ") + feld("WebAdresse"));
    setze("lblEMail", QStringLiteral("EMail: ") + feld("Email"));
    setze("lblSchuljahr", QStringLiteral("Schuljahr: ") +
                              EigeneSchuleObj->SchuljahrAbschnittText(EigeneSchuleObj->AktSchuljahr(), 0));
    setze("lblAbschnitt",
          EigeneSchuleAbschnittText(EigeneSchuleObj->SF(), EigeneSchuleObj->AktAbschnitt(),
                                    EigeneSchuleObj->AbschnittBez(), EigeneSchuleObj->BezAbschnitt1(),
                                    EigeneSchuleObj->BezAbschnitt2()));
    setze("lblVersion", QStringLiteral("Tessil-Kelv-Version: ") + util::GetExeVersionString());
    db::Connection *c = verbindung();
    QString art, beschreibung;
    if (c) {
        const db::ConnectionParams &p = c->params();
        switch (c->kind()) {
        case db::DriverKind::SQLite:
            art = QStringLiteral("SQLite");
            break;
        case db::DriverKind::MariaDB:
            art = QStringLiteral("MariaDB");
            break;
        case db::DriverKind::ODBC:
            art = QStringLiteral("ODBC");
            break;
        case db::DriverKind::None:
            break;
        }
        // A connection without a server, such as a database file, shows just the database; server
        // "srv" with database "schule" is shown as "srv/schule".
        beschreibung = p.server.isEmpty() ? p.database : p.server + QLatin1Char('/') + p.database;
    }
    setze("lblDatenbanksystem", QStringLiteral("Datenbanksystem: ") + art);
    setze("lblDatenbank", QStringLiteral("Datenbank: ") + beschreibung);
}

QString TFrm_EigeneSchule::UebersichtText(const QString &label) const
{
    auto *l = layMainRO2->findChild<QLabel *>(label);
    return l ? l->text() : QString();
}

// Draws the logo in both places, the base data page and the overview. A text that gives no picture
// hides both images and the caption. OnLogoAktionen is told the outcome each time, so whatever
// depends on a logo being there can follow.
void TFrm_EigeneSchule::logoZeigen(const QString &wert)
{
    const QImage bild = LogoBild(wert);
    const bool da = !bild.isNull();
    for (QLabel *l : {imgLogo, imgLogoKlein}) {
        l->setVisible(da);
        if (!da) {
            l->clear();
            continue;
        }
        // Wider than the picture: scaled to fit; otherwise shown at its size, centred.
        const bool zuBreit = bild.width() > l->width() || bild.height() > l->height();
        // Each label decides for itself. A 240 x 90 picture fits the large 260 x 130 label and is
        // shown unscaled, but is wider than the small 200 x 100 one and is reduced there to 200 x
        // 75. Small pictures are not enlarged.
        l->setPixmap(QPixmap::fromImage(
            zuBreit ? bild.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : bild));
    }
    lblLogo->setVisible(da);
    if (OnLogoAktionen)
        OnLogoAktionen(da);
}

// Reads the logo from the database again and shows it. Without a connection or an ID field,
// logoZeigen gets an empty text instead.
void TFrm_EigeneSchule::SetLogo()
{
    db::Connection *c = verbindung();
    db::Query *s = EigeneSchuleObj ? EigeneSchuleObj->Datenquelle() : nullptr;
    db::Field *id = s ? s->findField(QStringLiteral("ID")) : nullptr;
    logoZeigen(c && id ? LogoLesen(*c, id->value().toInt()) : QString());
}

// Returns false without a message when there is no connection, no ID field or the school is
// read-only. Failures in reading the file or storing the logo are shown to the user, and the
// displayed logo then stays as it was.
bool TFrm_EigeneSchule::LogoAusDateiLaden(const QString &pfad)
{
    db::Connection *c = verbindung();
    db::Query *s = EigeneSchuleObj ? EigeneSchuleObj->Datenquelle() : nullptr;
    db::Field *id = s ? s->findField(QStringLiteral("ID")) : nullptr;
    if (!c || !id || SchuleNurLesen())
        return false;
    QString wert, fehler;
    // The short circuit keeps the order: storing is tried only after the file has been read into
    // wert. Both steps report through the same fehler text, so one message box serves either
    // failure.
    if (!LogoAusDatei(pfad, wert, fehler) || !LogoSpeichern(*c, id->value().toInt(), wert, fehler)) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return false;
    }
    // The view follows every stored logo, SVG included.
    logoZeigen(wert);
    return true;
}

bool TFrm_EigeneSchule::LoadLogo()
{
    if (SchuleNurLesen())
        return false;
    const QString pfad =
        ui::askOpenFileName(this, QStringLiteral("Logo laden"), QString(), LogoDateiFilter());
    // A cancelled dialog gives an empty path, which ends here quietly with false.
    return !pfad.isEmpty() && LogoAusDateiLaden(pfad);
}

bool TFrm_EigeneSchule::LogoLoeschen()
{
    db::Connection *c = verbindung();
    db::Query *s = EigeneSchuleObj ? EigeneSchuleObj->Datenquelle() : nullptr;
    db::Field *id = s ? s->findField(QStringLiteral("ID")) : nullptr;
    if (!c || !id || SchuleNurLesen())
        return false;
    if (util::MessageDialog(QStringLiteral("Logo löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return false;
    QString fehler;
    // The leading :: is needed. Inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function of the same name.
    if (!::LogoLoeschen(*c, id->value().toInt(), fehler)) {
        util::MessageDialog(fehler, util::mtError, util::mbOK);
        return false;
    }
    // The display is refreshed from the database, so it shows what is really stored after the
    // deletion.
    SetLogo();
    return true;
}

void TFrm_EigeneSchule::lblMSWLinkClick()
{
    const QUrl link = EigeneSchuleMinisteriumsLink(EigeneSchuleMinisteriumsLinkEinstellung());
    if (!link.isEmpty())
        QDesktopServices::openUrl(link);
}

// Posts a pending edit. True means there is nothing left to save, which includes a null dataset
// and one that is not being edited. On failure the edit is not cancelled here, so the caller
// decides whether to stop or to discard it.
bool TFrm_EigeneSchule::ausstehendSpeichern(db::Dataset *q)
{
    if (!esInBearbeitung(q) || q->post())
        return true;
    // An empty text: the posting rules have shown the failure already.
    if (!q->lastError().isEmpty())
        util::MessageDialog(QStringLiteral("Fehler: ") + q->lastError(), util::mtError, util::mbOK);
    return false;
}

// Lets the detail panel open only for a row that has both a function and a teacher, and stores the
// row before that. An empty list is refused silently, while an incomplete row gets a message.
bool TFrm_EigeneSchule::grdSchulleitungRowDetailPanelShow()
{
    db::Query *q = m_leitung.get();
    if (!q || q->isEmpty())
        return false;
    db::Field *fkt = q->findField(QStringLiteral("LeitungsfunktionID"));
    db::Field *lehrer = q->findField(QStringLiteral("LehrerID"));
    if (!fkt || !lehrer || fkt->isNull() || lehrer->isNull()) {
        util::MessageDialog(QStringLiteral("Bitte tragen Sie eine Funktion und eine Lehrkraft ein"),
                            util::mtError, util::mbOK);
        return false;
    }
    return ausstehendSpeichern(q);
}

// Where the school has no branch details the answer is false straight away, and a pending edit is
// not posted by this call.
bool TFrm_EigeneSchule::grdSchulformenRowDetailPanelShow()
{
    return m_boxen.gliederungDetails && ausstehendSpeichern(m_gliederungen.get());
}

// Checks and stores everything before the form closes; false keeps it open. The branches are
// posted first, because the check that follows uses their count. The remaining datasets are posted
// one after another, and the first failure stops the closing, with those before it already stored.
bool TFrm_EigeneSchule::FormCloseQuery()
{
    if (!EigeneSchuleObj)
        return true;
    const TSchulForm sf = EigeneSchuleObj->SF();
    db::Query *schule = EigeneSchuleObj->Datenquelle();
    db::Field *anz = schule ? schule->findField(QStringLiteral("AnzJGS_Jahr")) : nullptr;
    // If the query has no such field, 1 is assumed for the year levels per year.
    const int anzJgs = anz ? anz->value().toInt() : 1;
    if (!ausstehendSpeichern(m_gliederungen.get()))
        return false;
    switch (EigeneSchuleSchliessenPruefen(sf, anzJgs, anzahlGliederungen())) {
    case TEigeneSchuleSchliessen::KeineGliederung:
        util::MessageDialog(EigeneSchuleSchliessenText(sf, anzJgs, 0), util::mtWarning, util::mbOK);
        return false;
    // This case is only a question: answering yes continues with saving, any other answer returns
    // to the form.
    case TEigeneSchuleSchliessen::AnzJgsFrage:
        if (util::MessageDialog(EigeneSchuleSchliessenText(sf, anzJgs, 1), util::mtConfirmation,
                                util::mbYesNo) != util::mrYes)
            return false;
        break;
    case TEigeneSchuleSchliessen::Ok:
        break;
    }
    // Must be noted before the loop below, since posting ends the editing state and the change
    // could no longer be seen afterwards.
    const bool geaendert = esInBearbeitung(schule);
    for (db::Dataset *q : {static_cast<db::Dataset *>(schule), static_cast<db::Dataset *>(m_leitung.get()),
                           static_cast<db::Dataset *>(m_merkmale.get())})
        if (!ausstehendSpeichern(q))
            return false;
    // The part sites are treated differently from the other tables: a failed post is reported,
    // then the edit is discarded and the form closes anyway.
    if (esInBearbeitung(m_teilstandorte.get()) && !m_teilstandorte->post()) {
        if (!m_teilstandorte->lastError().isEmpty())
            util::MessageDialog(QStringLiteral("Fehler: ") + m_teilstandorte->lastError(), util::mtError,
                                util::mbOK);
        m_teilstandorte->cancel();
    }
    // Reloading the school object and renewing the title happen only if the school row itself was
    // being edited. Changes to management, attributes or part sites alone do not trigger them.
    if (geaendert) {
        EigeneSchuleObj->Lese_Daten(true);
        if (OnTitelErneuern)
            OnTitelErneuern();
    }
    return true;
}

// Releases the data when the form closes. The binder's source and the grids are detached, but the
// query objects stay in their members and are reused by the next FormShow.
void TFrm_EigeneSchule::FormClose()
{
    TStammdatenEditor::FormClose();
    if (rest::DM_REST && rest::DM_REST->mtblASDSchulgl)
        rest::DM_REST->mtblASDSchulgl->setFiltered(false);
    m_quelle->setDataset(nullptr);
    for (DataGrid *g : {grdSchulformen, grdMerkmale, grdTeilstandorte, grdSchulleitung})
        g->setDataset(nullptr);
    // The program's branch list sees a default branch added here.
    if (db::Query *g = SchulgliederungObj ? SchulgliederungObj->Datenquelle() : nullptr; g && g->isActive()) {
        // Closing and opening runs the query again. A branch list that was not open is left
        // closed.
        g->close();
        g->open();
    }
}

// True means that the action belonged to this editor, not that it succeeded: a cancelled file
// dialog or a declined deletion also returns true. Other actions are passed on to the base class.
bool TFrm_EigeneSchule::AktionAusfuehren(const QString &aktion)
{
    if (aktion == QLatin1String("Act_Schulverwaltung_LogoLaden")) {
        LoadLogo();
        return true;
    }
    if (aktion == QLatin1String("Act_Schulverwaltung_LogoLoeschen")) {
        LogoLoeschen();
        return true;
    }
    return TStammdatenEditor::AktionAusfuehren(aktion);
}
