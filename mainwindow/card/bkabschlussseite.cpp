/*
 * Builds the exam page of the student card and keeps it in step with the current student. The
 * constructor creates all widgets once and ties the toolbar to the commands; Einrichten later
 * attaches the card and the grid's dataset. From then on BKAbschlussSeiteAnpassen does the main
 * work: it collects rights and exam values, lets the layout functions decide, and applies the
 * result to the widgets by object name. Commands report back through three callbacks, which lock
 * the actions, read the list again or adapt the page. m_layout and m_rechte hold the last result,
 * and the column code uses m_layout again whenever the grid's model is reset.
 */
#include "mainwindow/card/bkabschlussseite.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/pruefungsseiten.h"
#include "mainwindow/panesteuerung.h"
#include "mainwindow/schuelerkartei.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Looked up anew at each use and null without a student object; the functions that receive it cope
// with null.
db::Dataset *bksAbschluss()
{
    return AktSchueler && AktSchueler->BKAbschluss ? AktSchueler->BKAbschluss->Datenquelle() : nullptr;
}

db::Dataset *bksFaecher()
{
    return AktSchueler && AktSchueler->BKFaecher ? AktSchueler->BKFaecher->Datenquelle() : nullptr;
}

// Returns an empty text for a missing dataset, row, field or value, and trims the rest, so
// comparisons with "+" are not upset by padding.
QString bksWert(db::Dataset *d, const QString &feld)
{
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(feld) : nullptr;
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// Flags as words, grades as they are stored.
QString bksAnzeige(const QString &wert)
{
    // "+" becomes "ja" and "-" becomes "nein", while a grade such as "2" passes unchanged.
    if (wert == QLatin1String("+"))
        return QStringLiteral("ja");
    if (wert == QLatin1String("-"))
        return QStringLiteral("nein");
    return wert;
}

} // namespace

// Creates every widget that any branch may need; which of them show is decided later for each
// student. The callbacks are set last, when all the widgets they touch exist.
TBKAbschlussSeite::TBKAbschlussSeite(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlAbschlBK"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    m_leiste = new QToolBar(this);
    m_leiste->setObjectName(QStringLiteral("tbBKAbschluss"));
    m_leiste->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action calls its command through a member pointer on m_befehle. The object name doubles
    // as the key in m_aktionen, so it must equal the name that the layout and the rights use.
    auto aktion = [this](const char *name, const QString &text, void (TBKAbschlussBefehle::*f)()) {
        QAction *a = m_leiste->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, f] { (m_befehle.*f)(); });
        m_aktionen[a->objectName()] = a;
    };
    aktion("Act_BKA_LeistungsDatenHolen", QStringLiteral("Leistungsdaten holen"),
           &TBKAbschlussBefehle::LeistungsDatenHolen);
    aktion("Act_BKA_ZulassungPruefen", QStringLiteral("Zulassung prüfen"),
           &TBKAbschlussBefehle::ZulassungPruefen);
    aktion("Act_BKA_MuendlPruefungenFestlegen", QStringLiteral("Mündl. Prüfungen festlegen"),
           &TBKAbschlussBefehle::MuendlPruefungenFestlegen);
    aktion("Act_BKA_VorlAbschlussNotenBerechnen", QStringLiteral("vorl. Abschlussnoten berechnen"),
           &TBKAbschlussBefehle::VorlAbschlussNotenBerechnen);
    aktion("Act_BKA_AbschlussBerechnen", QStringLiteral("Abschluss berechnen"),
           &TBKAbschlussBefehle::AbschlussBerechnen);
    aktion("Act_BKA_AbschlussNotenInLeistungsDaten",
           QStringLiteral("Abschlussnoten in Leistungsdaten übertragen"),
           &TBKAbschlussBefehle::AbschlussNotenInLeistungsDaten);
    aktion("Act_BKA_AlleFaecherLoeschen", QStringLiteral("Alle Fächer löschen"),
           &TBKAbschlussBefehle::AlleFaecherLoeschen);
    lay->addWidget(m_leiste);

    spltBKA = new QSplitter(Qt::Horizontal, this);
    spltBKA->setObjectName(QStringLiteral("spltBKA"));
    auto *scroll = new QScrollArea(spltBKA);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *links = new QWidget(scroll);
    links->setObjectName(QStringLiteral("pnlBKAbschlLeft"));
    m_links = new QVBoxLayout(links);
    m_links->setContentsMargins(0, 0, 4, 0);
    scroll->setWidget(links);

    // Boxes and their panels in the order they stack, top to bottom.
    QGroupBox *b = box("gbBKAbschlVoraussetzung", QStringLiteral("Voraussetzungen"));
    panel("pnlNoteFachpraxis", "lblNoteFachpraxis", QStringLiteral("Note Fachpraxis"), "NoteFachpraxis", b);
    // Without a field this panel is a label alone and takes no part in werteZeigen.
    panel("pnlBKPraktischePruefung", "lblBKPraktischePruefung", QStringLiteral("Praktische Prüfung"), nullptr,
          b);
    panel("pnlBKPraktPrfNote", "lblBKPraktPrfNote", QStringLiteral("Note praktische Prüfung"), "PraktPrfNote",
          b);
    panel("pnlFachPraktAnteilAusr", "lblFachPraktAnteilAusr", QStringLiteral("Fachprakt. Anteil ausreichend"),
          "FachPraktAnteilAusr", b);
    QWidget *bap = panel("pnlBAP_Vorhanden", "lblBAP_Vorhanden",
                         QStringLiteral("Berufsabschlussprüfung vorhanden"), "BAP_Vorhanden", b);
    // Goes into the row that panel() built, behind the label and the value.
    auto *bapInfo = new QPushButton(QStringLiteral("?"), bap);
    bapInfo->setObjectName(QStringLiteral("btnBAP_VorhandenInfo"));
    bapInfo->setToolTip(QStringLiteral("Hinweis zur Berufsabschlussprüfung"));
    bapInfo->setFixedWidth(28);
    bap->layout()->addWidget(bapInfo);
    connect(bapInfo, &QPushButton::clicked, this, [] {
        ui::MessageDlg(
            QStringLiteral("Tragen Sie hier \"Ja\" ein, wenn ein Berufsabschlusszeugnis vorliegt und "
                           "mindestens 80 Stunden im Fach Englisch unterrichtet wurden.\nBitte beachten "
                           "Sie auch, dass in der Sprachenfolge das Referenznivieau eingetragen sein "
                           "muss."),
            ui::mtInformation, ui::mbOK);
    });
    b = box("gbBKAbschlZulassung", QStringLiteral("Zulassung"));
    panel("pnlZulassungBA", "lblZulassungBA", QStringLiteral("Zulassung BA"), "ZulassungBA", b);
    panel("pnlBKZulassung", "lblBKZulassung", QStringLiteral("Prüfung"), "Zulassung", b);
    b = box("gbBKAbschl", QStringLiteral("Abschluss"));
    panel("pnlBKBestanden", "lblBKBestanden", QStringLiteral("Bestanden"), "Bestanden", b);
    panel("pnlBKBestandenBA", "lblBKBestandenBA", QStringLiteral("Berufsabschluss"), "BestandenBA", b);
    panel("pnlZertifikatBK", "lblZertifikatBK", QStringLiteral("Zertifikat"), "ZertifikatBK", b);
    b = box("gbBKD03D04", QStringLiteral("Abschluss"));
    panel("pnlThemaAbschlussarbeit", "lblThemaAbschlussarbeit", QStringLiteral("Thema der Abschlussarbeit"),
          "ThemaAbschlussarbeit", b);
    panel("pnlNoteKolloquium", "lblNoteKolloquium", QStringLiteral("Note Kolloquium"), "NoteKolloquium", b);
    panel("pnlBestandenD03D04", "lblBestandenD03D04", QStringLiteral("Bestanden"), "Bestanden", b);
    b = box("gbBKAbschlNotenDurchschnitt", QStringLiteral("Notendurchschnitt"));
    // The prefix "S." marks a field of the student list instead of the exam record; werteZeigen
    // removes it before reading.
    panel("pnlBKAbschlussDurchschnitt", "lblBKAbschlussDurchschnitt", QStringLiteral("Berufsabschluss"),
          "S.DurchschnittsNote", b);
    panel("pnlBKAbschlussDurchschnittFHR", "lblBKAbschlussDurchschnittFHR", QStringLiteral("FHR"),
          "S.DurchschnittsnoteFHR", b);
    panel("pnlBKAbschluss", "lblBKAbschluss", QStringLiteral("Durchschnitt (Text)"), "S.DSN_Text", b);
    b = box("gbBKGesamtErgebnis", QStringLiteral("Abschlussart"));
    lcbxBKAbschluss = new QComboBox(b);
    lcbxBKAbschluss->setObjectName(QStringLiteral("lcbxBKAbschluss"));
    // the choice here changes nothing: the qualification is written by the computation
    b->layout()->addWidget(lcbxBKAbschluss);
    // Has to come after the last box: the stretch takes the spare height and keeps the boxes
    // together at the top.
    m_links->addStretch(1);

    gbBKFaecher = new QGroupBox(QStringLiteral("Fächer"), spltBKA);
    gbBKFaecher->setObjectName(QStringLiteral("gbBKFaecher"));
    auto *faecherLay = new QVBoxLayout(gbBKFaecher);
    faecherLay->setContentsMargins(4, 2, 4, 4);
    grdBKAbschl = new DataGrid(gbBKFaecher);
    grdBKAbschl->setObjectName(QStringLiteral("grdBKAbschl"));
    faecherLay->addWidget(grdBKAbschl);
    grdBKAbschl->setToggleOnClick(false);
    PruefungsGitterEinrichten(grdBKAbschl);
    grdBKAbschl->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    spltBKA->addWidget(scroll);
    spltBKA->addWidget(gbBKFaecher);
    // Extra width goes to the grid on the right, while the boxes keep theirs.
    spltBKA->setStretchFactor(1, 1);
    // the boxes on the left are never squeezed below 180 pixels, nor collapsed away
    scroll->setMinimumWidth(TPaneSteuerung::kBKAMindestGroesse);
    spltBKA->setChildrenCollapsible(false);
    spltBKA->setSizes({300, 600});
    lay->addWidget(spltBKA, 1);

    // The callbacks capture this page, and the command object that holds them is a member of it.
    // Sperren runs at the start and end of a command, the other two once the work is done.
    m_befehle.SeiteAnpassen = [this] { BKAbschlussSeiteAnpassen(); };
    m_befehle.ListeNeuLesen = [this](qint64 id) { listeNeuLesen(id); };
    m_befehle.Sperren = [this](bool laeuft) { sperren(laeuft); };
}

// Each call adds the box at the bottom of the left column, so the order of calls in the
// constructor is the order on the screen. The entry in m_boxen lets the page show or hide it by
// name.
QGroupBox *TBKAbschlussSeite::box(const char *name, const QString &titel)
{
    auto *g = new QGroupBox(titel, this);
    g->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(g);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(2);
    // A fixed height keeps a box as tall as its visible panels need.
    g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_links->addWidget(g);
    m_boxen[g->objectName()] = g;
    return g;
}

// Builds one row with a label and, when a field is given, a read-only value. The edit takes the
// panel's name without "pnl": "pnlNoteFachpraxis" gives "edNoteFachpraxis". The panel is returned
// so that the caller can add more to the row.
QWidget *TBKAbschlussSeite::panel(const char *name, const char *label, const QString &text, const char *feld,
                                  QWidget *box)
{
    auto *p = new QWidget(box);
    p->setObjectName(QString::fromLatin1(name));
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto *lbl = new QLabel(text, p);
    lbl->setObjectName(QString::fromLatin1(label));
    lbl->setMinimumWidth(150);
    l->addWidget(lbl);
    if (feld) {
        auto *ed = new QLineEdit(p);
        ed->setObjectName(QStringLiteral("ed") + QString::fromLatin1(name).mid(3));
        ed->setReadOnly(true);
        l->addWidget(ed, 1);
        // Registers the edit under its field name; werteZeigen fills it from there.
        m_werte.emplace(QString::fromLatin1(feld), ed);
    } else {
        l->addStretch(1);
    }
    box->layout()->addWidget(p);
    return p;
}

// Attaches the page to its card. The dataset is set first, because the checkbox columns and the
// column order refer to its fields.
void TBKAbschlussSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    grdBKAbschl->setDataset(bksFaecher());
    for (const char *f : {"FachSchriftlich", "FachSchriftlichBA", "MdlPruefung", "MdlPruefungFW"})
        grdBKAbschl->setCheckBoxColumn(QString::fromLatin1(f));
    // A reset can bring other columns, so order, titles and visibility are applied again from
    // m_layout. Without a model there is nothing to connect, and spaltenAnordnen returns at once.
    if (QAbstractItemModel *m = grdBKAbschl->model())
        connect(m, &QAbstractItemModel::modelReset, this, [this] { spaltenAnordnen(); });
    spaltenAnordnen();
}

void TBKAbschlussSeite::Zeigen()
{
    BKAbschlussSeiteAnpassen();
}

// Returns null for an unknown name.
QAction *TBKAbschlussSeite::Aktion(const QString &name) const
{
    const auto it = m_aktionen.find(name);
    return it == m_aktionen.end() ? nullptr : it->second;
}

// Brings the grid into the order of BKSpaltenFelder in three passes: move the known columns to the
// front, set title and visibility by position, then hide every field not in the list. Before the
// first layout all titles are empty, so no column shows yet.
void TBKAbschlussSeite::spaltenAnordnen()
{
    QAbstractItemModel *m = grdBKAbschl->model();
    if (!m)
        return;
    QHeaderView *kopf = grdBKAbschl->horizontalHeader();
    const auto &felder = BKSpaltenFelder();
    int ziel = 0;
    for (const char *feld : felder)
        for (int c = 0; c < m->columnCount(); ++c) {
            const db::Field *f = grdBKAbschl->fieldForColumn(c);
            if (f && f->fieldName().compare(QLatin1String(feld), Qt::CaseInsensitive) == 0) {
                // moveSection counts in visual positions, while c is the model's column, hence the
                // conversion. Example: moving column 5 to the front shifts column 2 to visual
                // position 3, and from there it is moved on. The target advances only when a field
                // is found, so a missing field leaves no gap.
                kopf->moveSection(kopf->visualIndex(c), ziel++);
                break;
            }
        }
    for (int i = 0; i < BKSpaltenAnzahl; ++i)
        BKSpalteSetzen(i, m_layout.Spalten[size_t(i)]);
    // the other fields of the row never show
    for (int c = 0; c < m->columnCount(); ++c) {
        const db::Field *f = grdBKAbschl->fieldForColumn(c);
        bool bekannt = false;
        for (const char *feld : felder)
            bekannt = bekannt || (f && f->fieldName().compare(QLatin1String(feld), Qt::CaseInsensitive) == 0);
        if (!bekannt)
            grdBKAbschl->setColumnHidden(c, true);
    }
}

// Finds the column by field name, since the position in the layout is not the model's column
// number. An empty title hides the column; otherwise it is shown, titled and sized. A field
// missing from the dataset is skipped without a message.
void TBKAbschlussSeite::BKSpalteSetzen(int spalte, const QString &titel)
{
    if (spalte < 0 || spalte >= BKSpaltenAnzahl || !grdBKAbschl->model())
        return;
    const QString feld = QString::fromLatin1(BKSpaltenFelder()[size_t(spalte)]);
    for (int c = 0; c < grdBKAbschl->model()->columnCount(); ++c) {
        const db::Field *f = grdBKAbschl->fieldForColumn(c);
        if (!f || f->fieldName().compare(feld, Qt::CaseInsensitive) != 0)
            continue;
        // Showing comes before sizing, because a hidden section reports a width of 0.
        grdBKAbschl->setColumnHidden(c, titel.isEmpty());
        if (titel.isEmpty())
            return;
        const QString kopfText = BKSpaltenTitel(titel);
        grdBKAbschl->setColumnTitle(f->fieldName(), kopfText);
        QHeaderView *kopf = grdBKAbschl->horizontalHeader();
        auto breite = m_kopfBreiten.find(kopfText);
        // The width is measured once for each header text and then reused, with 60 pixels as the
        // minimum: a hint of 45 gives 60, a hint of 85 stays. Since the key is the text, the final
        // and the provisional title each keep their own width.
        if (breite == m_kopfBreiten.end())
            breite = m_kopfBreiten.insert(kopfText, std::max(kopf->sectionSizeHint(c), 60));
        if (kopf->sectionSize(c) != *breite)
            kopf->resizeSection(c, *breite);
        return;
    }
}

void TBKAbschlussSeite::BKSpaltenAusblenden()
{
    for (int i = 0; i < BKSpaltenAnzahl; ++i)
        BKSpalteSetzen(i, QString());
}

// Brings this page to the front of the card. It is called on each adaptation, so a finished
// command also returns the user here. Before Einrichten there is no card, and nothing happens.
void TBKAbschlussSeite::aktiveSeite()
{
    if (!m_kartei || !m_kartei->Kartei)
        return;
    // the card's page stays the same widget, shown or hidden; a search walks the whole card
    if (!m_seite)
        m_seite = m_kartei->Seite(QStringLiteral("tsBKAbschluss"));
    QWidget *seite = m_seite;
    if (seite && m_kartei->Kartei->currentWidget() != seite)
        m_kartei->Kartei->setCurrentWidget(seite);
}

// Takes the page through one full update: read the student, work out rights and layout, then apply
// both to actions, grid, panels, labels and boxes. It may be called at any time and without a
// student; the values are then empty and the grade right is false.
void TBKAbschlussSeite::BKAbschlussSeiteAnpassen()
{
    aktiveSeite();
    const TBKSchueler s = TBKAbschlussBefehle::AktuellerSchueler();
    db::Dataset *schueler = DM1 ? DM1->qrySchueler : nullptr;
    db::Dataset *abschluss = bksAbschluss();

    TBKRechteEingabe r;
    r.IstAdmin = MtnUser && MtnUser->IsAdmin();
    r.Recht23 = MtnUser && MtnUser->Darf(23);
    r.NoteneingabeGesperrt = TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    r.NotenGesperrt = bksWert(schueler, QStringLiteral("NotenGesperrt")) == QLatin1String("+");
    // Asks the database again for the stored student, whereas the class lock above comes from the
    // loaded list row. An ID of 0 gives false.
    r.NotenAendernErlaubt = BKNotenAenderungErlaubt(s.ID);
    r.SchuelerAbschnitt = bksWert(schueler, QStringLiteral("Schuljahresabschnitts_ID")).toInt();
    r.AktuellerAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    r.SF = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfBK;
    r.Gliederung = s.Gliederung;
    m_rechte = BKAbschlussRechteSetzen(r);

    TBKSeitenEingabe e;
    e.Gliederung = s.Gliederung;
    e.Zulassung = bksWert(abschluss, QStringLiteral("Zulassung"));
    e.ZulassungBA = bksWert(abschluss, QStringLiteral("ZulassungBA"));
    e.Bestanden = bksWert(abschluss, QStringLiteral("Bestanden"));
    e.BestandenBA = bksWert(abschluss, QStringLiteral("BestandenBA"));
    e.Schuljahr = bksWert(schueler, QStringLiteral("AktSchuljahr")).toInt();
    // The qualifier is needed: inside the class the plain name would mean this method, not the
    // layout function.
    m_layout = mainwindow::BKAbschlussSeiteAnpassen(e);

    for (const auto &[name, a] : m_aktionen) {
        const auto sichtbar = m_layout.Aktionen.find(name);
        // An action without an entry stays visible, and in the same way enabled, so the maps need
        // to name only the actions they restrict.
        a->setVisible(sichtbar == m_layout.Aktionen.end() || sichtbar->second);
        const auto aktiv = m_rechte.AktionAktiv.find(name);
        // While a command runs everything stays disabled, whatever the rights say.
        a->setEnabled(!m_befehle.Laeuft() && (aktiv == m_rechte.AktionAktiv.end() || aktiv->second));
    }
    // All listed columns are hidden first, then those of the new branch are shown, so no column of
    // the previous student remains.
    BKSpaltenAusblenden();
    spaltenAnordnen();
    // Set on each pass in both directions, because the same field object serves the next student,
    // whose branch may allow editing.
    if (db::Dataset *f = bksFaecher())
        if (db::Field *mdl = f->findField(QStringLiteral("MdlPruefung")))
            mdl->setReadOnly(m_layout.MdlPruefungNurLesen);
    PruefungsNotenSetzen(grdBKAbschl, {"Vornote", "NoteSchriftlich", "NoteMuendlich", "NotePrfGesamt",
                                       "NoteAbschluss", "NoteAbschlussBA"});
    // Locks the whole grid when the rights forbid editing, independently of the single field
    // above.
    grdBKAbschl->setReadOnly(!m_rechte.Erlaubt);
    grdBKAbschl->setVisible(m_layout.GitterSichtbar);
    gbBKFaecher->setVisible(m_layout.GitterSichtbar);
    gbBKFaecher->setTitle(m_rechte.FaecherTitel);

    for (const auto &[name, sichtbar] : m_layout.Panels)
        if (QWidget *p = kind<QWidget>(name))
            p->setVisible(sichtbar);
    for (const auto &[name, text] : m_layout.Labels)
        if (auto *l = kind<QLabel>(name))
            l->setText(text);
    // Unlike the actions, a box that the layout does not name is hidden.
    for (const auto &[name, g] : m_boxen) {
        const auto it = m_layout.Boxen.find(name);
        g->setVisible(it != m_layout.Boxen.end() && it->second);
    }
    m_boxen[QStringLiteral("gbBKD03D04")]->setEnabled(m_rechte.D03D04Aktiv);
    // Comes last, so the values go into a page that already has the right shape.
    werteZeigen();
}

template <typename W> W *TBKAbschlussSeite::kind(const QString &name)
{
    // the page's own widgets by name, found once: the layout names the same ones for every student
    const QString schluessel = QLatin1String(W::staticMetaObject.className()) + QLatin1Char('/') + name;
    // The class name is part of the key, since the same object name may be asked for once as a
    // plain widget and once as a label.
    auto it = m_kinder.find(schluessel);
    // An empty entry is searched again, so a widget that was not found or no longer exists does
    // not leave a dead pointer in use.
    if (it == m_kinder.end() || !*it)
        it = m_kinder.insert(schluessel, findChild<W *>(name));
    // The cast holds because the entry was stored by findChild for the same class that is part of
    // the key.
    return static_cast<W *>(it->data());
}

// Fills the read-only edits from two sources. "S.DSN_Text" is read as DSN_Text from the student
// list, "Zulassung" from the exam record, where "+" appears as "ja".
void TBKAbschlussSeite::werteZeigen()
{
    db::Dataset *schueler = DM1 ? DM1->qrySchueler : nullptr;
    db::Dataset *abschluss = bksAbschluss();
    for (const auto &[feld, ed] : m_werte) {
        const bool ausListe = feld.startsWith(QLatin1String("S."));
        ed->setText(bksAnzeige(ausListe ? bksWert(schueler, feld.mid(2)) : bksWert(abschluss, feld)));
        // Shows the start of a text that is longer than its edit.
        ed->setCursorPosition(0);
    }
}

// At the start of a command all actions are switched off. At the end they are switched on only
// briefly, as the adaptation that follows sets them by the rights. For that to work the command
// must already have cleared its running flag.
void TBKAbschlussSeite::sperren(bool laeuft)
{
    for (const auto &[name, a] : m_aktionen)
        a->setEnabled(!laeuft);
    if (!laeuft)
        BKAbschlussSeiteAnpassen();
}

// Reloads the student list after the engine has written to it and returns to the same student.
// Reloading and locating happen with the controls held, so the bound widgets do not follow the
// rows in between.
void TBKAbschlussSeite::listeNeuLesen(qint64 id)
{
    if (!AktSchueler)
        return;
    db::Query *liste = AktSchueler->Datenquelle();
    if (!liste)
        return;
    liste->disableControls();
    AktSchueler->Lese_Daten();
    liste->locate(QStringLiteral("ID"), id);
    liste->enableControls();
    // with the list's controls held no student change reached the details: the page's are read here
    if (AktSchueler->BKAbschluss)
        AktSchueler->BKAbschluss->Lese_Daten(id);
    aktiveSeite();
}

} // namespace mainwindow

// Registers the page with the card under the name that aktiveSeite looks up; the two strings must
// stay equal, or the page can't be brought to the front.
TESSIL_KARTEI_SEITE("tsBKAbschluss", 10, mainwindow::TBKAbschlussSeite);
