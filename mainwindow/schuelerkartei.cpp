/*
 * Builds the student card, a tab control with one page per entry of KarteiSeiten, and keeps it in
 * step with the current row of DM1->qrySchueler. The constructor makes pages and contents without
 * data; Einrichten later stores the environment, swaps in data-bound fields and sets the hooks
 * through which DM1 reaches the card. A new student runs through SchuelerNameZeigen, a change of
 * tab through KarteiChange, and both end by telling the open contents to show themselves.
 * Visibility rules come as states keyed by widget name, so the object names set here are part of
 * the logic. Rights, options and calls to the window are all taken from m_umg.
 */
#include "mainwindow/schuelerkartei.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/card/zusatzangaben.h"
#include "mainwindow/dokumentenordner.h"
#include "mainwindow/karteiseiten.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "ui/reiterseiten.h"

namespace mainwindow {

namespace {

bool skIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

// The current row of the student list, or nullptr when there is none.
db::Query *skZeile()
{
    // An open query without rows also counts as no student, so callers need just one test for
    // nullptr.
    if (!DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return nullptr;
    return DM1->qrySchueler;
}

// No row, no such field and an empty field all give an empty text; a number read from it with
// toInt is then 0.
QString skText(db::Query *q, const char *feld)
{
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->asString() : QString();
}

const QString kSeiteAktHJ = QStringLiteral("tsAktHJ");

// These pages are filled from outside through m_umg.SeiteFuellen, both on a change of tab and on a
// change of student.
bool skQualifikationsSeite(const QString &seite)
{
    return seite == QLatin1String("tSFHR") || seite == QLatin1String("tsAbitur") ||
           seite == QLatin1String("tsBKAbschluss") || seite == QLatin1String("tsZP10");
}

// The layout belongs to the group from its construction; contents are added later through
// g->layout().
QGroupBox *skGruppe(const char *name, const QString &titel, QWidget *parent)
{
    auto *g = new QGroupBox(titel, parent);
    g->setObjectName(QString::fromLatin1(name));
    new QVBoxLayout(g);
    return g;
}

// Applies a state to the card's own controls first: a form docked elsewhere in the window may
// carry the same names (edName). What the card does not hold (menu entries, actions) goes to the
// window.
void skAnwenden(QWidget *karte, const TLayoutZustand &z, TWidgetNamen &namen)
{
    TLayoutZustand eigen, fenster;
    for (const auto &[name, zustand] : z) {
        // A dotted name is judged by its group: "gBGrundschulbesuch.edEPJahre" goes to the card
        // when the card has gBGrundschulbesuch. The full name is kept as key for LayoutAnwenden.
        const QString basis = name.section(QLatin1Char('.'), 0, 0);
        const bool hier = namen.Suchen(basis);
        (hier ? eigen : fenster)[name] = zustand;
    }
    LayoutAnwenden(karte, eigen, namen);
    // namen was built for a card, so the window is searched without it. A card that is its own
    // window has no other place to look, and the remaining entries are dropped.
    if (!fenster.empty() && karte->window() != karte)
        LayoutAnwenden(karte->window(), fenster);
}

// For a single application: the name lookup is built here and discarded afterwards. Callers that
// apply several states share one lookup through the other overload.
void skAnwenden(QWidget *karte, const TLayoutZustand &z)
{
    TWidgetNamen namen(karte);
    skAnwenden(karte, z, namen);
}

// Until the user moves the term's bar: the fields take at most two fifths of its height, so
// that a small screen leaves the grades more than a row or two. Applied after the bar has laid
// itself out anew (a new size, or fields that came or went with a student).
class TTeilungBisZumZiehen : public QObject
{
public:
    // The splitter is the parent and frees this object with itself, so the creator need not keep a
    // pointer.
    explicit TTeilungBisZumZiehen(QSplitter *s) : QObject(s), m_splitter(s)
    {
        s->installEventFilter(this);
        // setSizes does not emit splitterMoved, so only a moved handle ends the automatic
        // division. The flag is needed besides deleteLater, because a queued call of teilen may
        // still arrive before the deletion. A direct delete would destroy the object while its own
        // slot is running.
        connect(s, &QSplitter::splitterMoved, this, [this] {
            m_gezogen = true;
            deleteLater();
        });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A burst of events leads to one division: m_ansteht blocks further requests until teilen
        // has run. The queued call comes after the splitter has handled the event itself.
        if ((e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) && !m_ansteht) {
            m_ansteht = true;
            QMetaObject::invokeMethod(this, [this] { teilen(); }, Qt::QueuedConnection);
        }
        // The event is only watched; returning true would keep it from the splitter.
        return false;
    }

private:
    void teilen()
    {
        m_ansteht = false;
        QSplitter *s = m_splitter;
        // The term page first puts only the lower pane into the splitter. Until a second one
        // stands above it there is nothing to divide.
        if (m_gezogen || s->count() != 2)
            return;
        // With 500 pixels in all and fields that ask for 300, the top gets 200 and the grades 300;
        // fields that ask for 150 get just those and leave 350.
        const int summe = s->sizes().value(0) + s->sizes().value(1);
        const int oben = std::min(s->widget(0)->sizeHint().height(), summe * 2 / 5);
        // A sum of 0 means the bar has no layout yet. Comparing first avoids setting equal sizes,
        // which could start another round of layout events.
        if (summe > 0 && s->sizes().value(0) != oben)
            s->setSizes({oben, summe - oben});
    }
    QSplitter *m_splitter;
    bool m_ansteht = false;
    bool m_gezogen = false;
};

} // namespace

// Computes a state without touching a widget: school form and photo option go in, and entries by
// widget name come out for skAnwenden to apply. A name that is not entered keeps its present
// state.
TLayoutZustand IndividualdatenLayoutRegeln(TSchulForm sf, bool fotoZeigen)
{
    TLayoutZustand z;
    z[QStringLiteral("gbSchuelerInfo")].visible = false;
    z[QStringLiteral("grbxSchuelerFoto")].visible = fotoZeigen;
    z[QStringLiteral("gbVorSchuleentwicklung")].visible = skIn(sf, {sfG, sfV, sfS, sfFW, sfPS, sfBA});
    const bool schulbesuch = !skIn(sf, {sfWB, sfBK, sfSB, sfBF});
    // sfWB is among the forms without this box, yet keeps the next one under another caption.
    z[QStringLiteral("gbSekundarstufeI")].visible = schulbesuch;
    // evening schools keep the box for their school career, without the primary-school fields
    z[QStringLiteral("gBGrundschulbesuch")].visible = schulbesuch || sf == sfWB;
    if (sf == sfWB) {
        z[QStringLiteral("gBGrundschulbesuch")].caption = QStringLiteral("Schulbesuch");
        // The names are prefixed with their group, so only the fields inside this box are meant.
        for (const char *n :
             {"lblUebergangsempfehlungJG5", "lucbxUebergangsempfehlungJG5", "lblEPJahre", "edEPJahre"})
            z[QStringLiteral("gBGrundschulbesuch.") + QString::fromLatin1(n)].visible = false;
    }
    z[QStringLiteral("gbBerufskolleg")].visible = istBerufsbildend(sf);
    z[QStringLiteral("gbAktAllg_BK")].visible = istBerufsbildend(sf);
    z[QStringLiteral("laySchwerpunkt")].visible = skIn(sf, {sfR, sfSR});
    return z;
}

// The callbacks keep the bare user pointer, so the user object must outlive the environment and
// every copy of it, including the one the card stores. The settings are copied by value. Without a
// user the callbacks stay empty, which darf reads as no right at all.
TKarteiUmgebung KarteiUmgebungAusSitzung(const TMtnUser *user, const TTessilSettings *settings)
{
    TKarteiUmgebung u;
    if (user) {
        u.IsAdmin = [user] { return user->IsAdmin(); };
        u.Darf = [user](int recht) { return user->Darf(recht); };
        u.IstKlassenlehrer = [user](qint64 klassenID) { return user->IstKlassenLehrerVon(int(klassenID)); };
    }
    if (settings)
        KarteiEinstellungenAus(*settings, u);
    return u;
}

// Overwrites the options only and leaves the callbacks as they are, so it can also refresh an
// environment already in use.
void KarteiEinstellungenAus(const TTessilSettings &settings, TKarteiUmgebung &u)
{
    u.AutoIndividual = settings.FAutoIndividual;
    u.FotoImHauptfenster = settings.FFotoOptionen.InHauptfensterZeigen;
    u.DokumentenVerwaltung = settings.FReportOptionen.DokumentenVerwaltung;
    u.DokumentenHauptverzeichnis = settings.FReportOptionen.DokumentenVerwaltung_Hauptverzeichnis;
    u.DokumentenDateimaske = settings.FReportOptionen.DokumentenVerwaltung_Dateimaske;
}

TSchuelerKartei::TSchuelerKartei(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("layKartei"));
    seitenAufbauen();
}

// The hooks in the data module capture this card and would otherwise be called on a destroyed
// object.
TSchuelerKartei::~TSchuelerKartei()
{
    hooksLoesen();
}

// An administrator passes without a look at the single right. A callback that is not set counts as
// a refusal.
bool TSchuelerKartei::darf(int recht) const
{
    return (m_umg.IsAdmin && m_umg.IsAdmin()) || (m_umg.Darf && m_umg.Darf(recht));
}

// The tab bar is searched first, then the pages taken out of it. The second search goes by name
// through all descendants, so each hit must also be known to TReiterSeiten as a page; otherwise an
// inner widget of the same name could be returned. An unknown name gives nullptr.
QWidget *TSchuelerKartei::Seite(const QString &name) const
{
    for (int i = 0; i < Kartei->count(); ++i)
        if (Kartei->widget(i)->objectName() == name)
            return Kartei->widget(i);
    // a hidden page is out of the tab bar but still the card's, to be shown again
    for (QWidget *w : Kartei->findChildren<QWidget *>(name))
        if (TReiterSeiten::von(Kartei)->enthaelt(w))
            return w;
    return nullptr;
}

QString TSchuelerKartei::OffeneSeite() const
{
    QWidget *w = Kartei->currentWidget();
    return w ? w->objectName() : QString();
}

// The order counts: the pages are made and some hidden, the first is selected, and only then are
// the tab signals connected. Connected earlier, adding and hiding tabs would call KarteiChange on
// a card only half built.
void TSchuelerKartei::seitenAufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(0, 0, 0, 0);
    Kartei = new QTabWidget(this);
    Kartei->setObjectName(QStringLiteral("Kartei"));
    haupt->addWidget(Kartei);

    // The name of a page selects its builder. A page without a branch here gets only an empty
    // vertical layout, which inhalteAufbauen can fill.
    for (const TKarteiSeite &s : KarteiSeiten()) {
        auto *seite = new QWidget;
        seite->setObjectName(s.name);
        auto *lay = new QVBoxLayout(seite);
        lay->setContentsMargins(4, 4, 4, 4);
        if (s.name == QLatin1String("tsIndivIDual")) {
            scrlbxIndiv1 = new QScrollArea(seite);
            scrlbxIndiv1->setObjectName(QStringLiteral("scrlbxIndiv1"));
            scrlbxIndiv1->setWidgetResizable(true);
            scrlbxIndiv1->setWidget(individual1Aufbauen());
            lay->addWidget(scrlbxIndiv1);
        } else if (s.name == QLatin1String("tsIndivIDual2")) {
            scrlbxIndiv2 = new QScrollArea(seite);
            scrlbxIndiv2->setObjectName(QStringLiteral("scrlbxIndiv2"));
            scrlbxIndiv2->setWidgetResizable(true);
            auto *inhalt = new QWidget;
            inhalt->setObjectName(QStringLiteral("pnlIndiv2"));
            auto *l2 = new QVBoxLayout(inhalt);
            // This stretch stays at the end: inhalteAufbauen recognises a trailing spacer and
            // inserts the contents before it.
            l2->addStretch(1);
            scrlbxIndiv2->setWidget(inhalt);
            lay->addWidget(scrlbxIndiv2);
        } else if (s.name == QLatin1String("tsSchulbesuch")) {
            // the last school on the left, the own school's leaving and the receiving school on
            // the right, the list of all schools below both
            auto *oben = new QWidget(seite);
            oben->setObjectName(QStringLiteral("pnlSchulbesuchOben"));
            auto *spalten = new QHBoxLayout(oben);
            spalten->setContentsMargins(0, 0, 0, 0);
            // the last school has the most fields and the longest names
            for (const auto &[n, breite] :
                 {std::pair{"pnlSchulbesuchLinks", 3}, std::pair{"pnlSchulbesuchRechts", 2}}) {
                auto *spalte = new QWidget(oben);
                spalte->setObjectName(QString::fromLatin1(n));
                auto *sl = new QVBoxLayout(spalte);
                sl->setContentsMargins(0, 0, 0, 0);
                sl->addStretch(1);
                // breite is a stretch factor, not a size in pixels: 3 to 2 gives about 600 and 400
                // of a width of 1000, as far as the minimum sizes allow.
                spalten->addWidget(spalte, breite);
            }
            lay->addWidget(oben);
        } else if (s.name == kSeiteAktHJ) {
            aktHJAufbauen(seite);
        } else if (s.name == QLatin1String("tsGesamtUebersicht")) {
            uebersichtAufbauen(seite);
        } else if (s.name == QLatin1String("tsDokuVerw")) {
            dokumenteAufbauen(seite);
        }
        Kartei->addTab(seite, s.caption);
    }
    // never shown here; the vocational-exam and ZP10 tabs only for a student who has them
    for (const char *n : {"tsBWDaten", "tsBKAbschluss", "tsZP10"})
        TReiterSeiten::von(Kartei)->setSichtbar(Seite(QString::fromLatin1(n)), false);
    Kartei->setCurrentIndex(0);
    connect(Kartei, &QTabWidget::currentChanged, this, [this] { KarteiChange(); });
    // pgLD is created by aktHJAufbauen in the loop above, so this connection depends on the term
    // page being in the list. Its tabs lie inside the card page, so Kartei does not signal their
    // change.
    connect(pgLD, &QTabWidget::currentChanged, this, [this] { inhalteZeigen(); });
    // Comes last because each content looks for its page by name, and all pages must exist by
    // then.
    inhalteAufbauen();
}

// Puts the registered contents on their pages. An entry whose page does not exist is logged and
// passed over, and a factory may return nothing; neither stops the remaining entries.
void TSchuelerKartei::inhalteAufbauen()
{
    for (const TKarteiSeitenEintrag &e : KarteiSeitenInhalte()) {
        QWidget *seite = Kartei->findChild<QWidget *>(e.seite);
        if (!seite) {
            qWarning() << "Schülerkartei: keine Seite" << e.seite;
            continue;
        }
        TKarteiSeitenInhalt *inhalt = e.fabrik(seite);
        if (!inhalt)
            continue;
        // This mark is how Inhalte finds the contents of a page later; the parent alone would not
        // do, since contents may lie on nested tabs.
        inhalt->setProperty("karteiSeite", e.seite);
        if (!seite->layout())
            new QVBoxLayout(seite);
        auto *box = qobject_cast<QBoxLayout *>(seite->layout());
        // a page ending in a stretch keeps it below its contents
        const int n = box ? box->count() : 0;
        // Position n-1 lies just before the trailing stretch, which keeps the order of
        // registration: from [stretch] the page grows to [A, stretch] and then to [A, B, stretch].
        if (box && n > 0 && box->itemAt(n - 1)->spacerItem())
            box->insertWidget(n - 1, inhalt, 1);
        else if (box)
            box->addWidget(inhalt, 1);
        else
            seite->layout()->addWidget(inhalt);
    }
}

// Searches the whole card and compares the mark set when the contents were placed. A name without
// contents gives an empty list.
QList<TKarteiSeitenInhalt *> TSchuelerKartei::Inhalte(const QString &seite) const
{
    QList<TKarteiSeitenInhalt *> r;
    for (TKarteiSeitenInhalt *i : Kartei->findChildren<TKarteiSeitenInhalt *>())
        if (i->property("karteiSeite").toString() == seite)
            r.append(i);
    return r;
}

// Calls Zeigen on each open content, also on one that was open before, so a change of student
// reaches it as well as a change of tab.
void TSchuelerKartei::inhalteZeigen()
{
    // A content is open when each tab control above it shows the tab it lies on. A page taken out
    // of its tab bar (hidden) stays in the control's stack, and is not open either.
    const auto offen = [](QWidget *w) {
        // Qt keeps tab pages in an inner QStackedWidget, so a page's parent is the stack and the
        // parent of that is the tab control. A content on tsLD_Faecher is therefore checked twice
        // on the way up: pgLD must show tsLD_Faecher, and Kartei must show the term page.
        for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
            QWidget *stapel = p->parentWidget();
            auto *tabs = qobject_cast<QTabWidget *>(stapel->parentWidget());
            if (tabs && qobject_cast<QStackedWidget *>(stapel) && tabs->currentWidget() != p)
                return false;
        }
        return true;
    };
    for (TKarteiSeitenInhalt *i : Kartei->findChildren<TKarteiSeitenInhalt *>())
        if (offen(i))
            i->Zeigen();
}

// Builds the first page as a grid: row 0 the student box, row 1 the left and right halves, row 2
// the career, row 3 further data and photo. KarteiChange and BreitenAnpassen put widgets back by
// these same numbers, so a change of rows must be made there too. The input fields made here are
// plain ones that Einrichten replaces.
QWidget *TSchuelerKartei::individual1Aufbauen()
{
    auto *inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("pnlIndiv1"));
    auto *raster = new QGridLayout(inhalt);

    gbSchuelerInfo = new QGroupBox(QStringLiteral("Schüler"), inhalt);
    gbSchuelerInfo->setObjectName(QStringLiteral("gbSchuelerInfo"));
    auto *infoLay = new QVBoxLayout(gbSchuelerInfo);
    lblSchuelerInfo = new QLabel(gbSchuelerInfo);
    lblSchuelerInfo->setObjectName(QStringLiteral("lblSchuelerInfo"));
    infoLay->addWidget(lblSchuelerInfo);
    // Starts hidden like the photo box and the special groups below; the layout rules decide about
    // them by name.
    gbSchuelerInfo->hide();
    raster->addWidget(gbSchuelerInfo, 0, 0, 1, 2);

    pnlIndivL = new QWidget(inhalt);
    pnlIndivL->setObjectName(QStringLiteral("pnlIndivL"));
    auto *form = new QFormLayout(pnlIndivL);
    // says why typing does not start editing; the layout shows it with the user's option
    auto *lblAutoEditDisabled = new QLabel(QStringLiteral("Autoedit-Funktion deaktiviert"), pnlIndivL);
    lblAutoEditDisabled->setObjectName(QStringLiteral("lblAutoEditDisabled"));
    lblAutoEditDisabled->hide();
    form->addRow(lblAutoEditDisabled);
    edName = new QLineEdit(pnlIndivL);
    edName->setObjectName(QStringLiteral("edName"));
    edVorname = new QLineEdit(pnlIndivL);
    edVorname->setObjectName(QStringLiteral("edVorname"));
    chbxAuskunft = new QCheckBox(QStringLiteral("Keine Auskunft an Dritte"), pnlIndivL);
    chbxAuskunft->setObjectName(QStringLiteral("chbxAuskunft"));
    lblAusweiSNR = new QLabel(QStringLiteral("Ausweis-Nr.:"), pnlIndivL);
    lblAusweiSNR->setObjectName(QStringLiteral("lblAusweiSNR"));
    edAusweiSNR = new QLineEdit(pnlIndivL);
    edAusweiSNR->setObjectName(QStringLiteral("edAusweiSNR"));
    lblSchulNrSchueler = new QLabel(QStringLiteral("Stammschule:"), pnlIndivL);
    lblSchulNrSchueler->setObjectName(QStringLiteral("lblSchulNrSchueler"));
    lubxExterneSchulNr = new QComboBox(pnlIndivL);
    lubxExterneSchulNr->setObjectName(QStringLiteral("lubxExterneSchulNr"));
    btnAdrZusatz = new QPushButton(QStringLiteral("..."), pnlIndivL);
    btnAdrZusatz->setObjectName(QStringLiteral("btnAdrZusatz"));
    btnAdrZusatz->setToolTip(QStringLiteral("Adresszusatz"));
    btnAdrZusatz->setFixedWidth(32);
    form->addRow(QStringLiteral("Name:"), edName);
    form->addRow(QStringLiteral("Vorname:"), edVorname);
    form->addRow(QString(), chbxAuskunft);
    form->addRow(lblAusweiSNR, edAusweiSNR);
    form->addRow(lblSchulNrSchueler, lubxExterneSchulNr);
    form->addRow(QStringLiteral("Adresszusatz:"), btnAdrZusatz);
    // Both are hidden explicitly. Einrichten reads this flag from the combo and passes it on to
    // its replacement.
    lblSchulNrSchueler->hide();
    lubxExterneSchulNr->hide();
    raster->addWidget(pnlIndivL, 1, 0);

    pnlIndivR = new QWidget(inhalt);
    pnlIndivR->setObjectName(QStringLiteral("pnlIndivR"));
    auto *rechts = new QVBoxLayout(pnlIndivR);
    pnlSchweRPunktR = skGruppe("pnlSchweRPunktR", QStringLiteral("Schwerpunkt"), pnlIndivR);
    layLSBKDaten = skGruppe("layLSBKDaten", QStringLiteral("Letzte Schule (Berufskolleg)"), pnlIndivR);
    pnlSchweRPunktR->hide();
    layLSBKDaten->hide();
    rechts->addWidget(pnlSchweRPunktR);
    rechts->addWidget(layLSBKDaten);
    rechts->addStretch(1);
    raster->addWidget(pnlIndivR, 1, 1);

    pnlLaufbahn = new QWidget(inhalt);
    pnlLaufbahn->setObjectName(QStringLiteral("pnlLaufbahn"));
    new QVBoxLayout(pnlLaufbahn);
    raster->addWidget(pnlLaufbahn, 2, 0, 1, 2);

    // the photo stands beside the further data and takes their height
    gbxIndivIWeitere = skGruppe("gbxIndivIWeitere", QStringLiteral("Weitere Daten"), inhalt);
    raster->addWidget(gbxIndivIWeitere, 3, 0);
    grbxSchuelerFoto = new QGroupBox(QStringLiteral("Foto"), inhalt);
    grbxSchuelerFoto->setObjectName(QStringLiteral("grbxSchuelerFoto"));
    auto *fotoLay = new QVBoxLayout(grbxSchuelerFoto);
    imgSchuelerFoto = new QLabel(grbxSchuelerFoto);
    imgSchuelerFoto->setObjectName(QStringLiteral("imgSchuelerFoto"));
    // The fixed size is also the limit to which FotoSetzen scales a picture down.
    imgSchuelerFoto->setFixedSize(120, 160);
    imgSchuelerFoto->setAlignment(Qt::AlignCenter);
    imgSchuelerFoto->setFrameShape(QFrame::StyledPanel);
    btnFotoZeigen = new QPushButton(QStringLiteral("Foto zeigen"), grbxSchuelerFoto);
    btnFotoZeigen->setObjectName(QStringLiteral("btnFotoZeigen"));
    btnFotoZeigen->setEnabled(false);
    fotoLay->addWidget(imgSchuelerFoto, 0, Qt::AlignHCenter);
    fotoLay->addWidget(btnFotoZeigen);
    fotoLay->addStretch(1);
    grbxSchuelerFoto->hide();
    raster->addWidget(grbxSchuelerFoto, 3, 1);
    // Row 4 stays empty and takes the spare height, so the groups above are not pulled apart.
    raster->setRowStretch(4, 1);
    raster->setColumnStretch(0, 1);
    raster->setColumnStretch(1, 1);
    // AktSchueler is read at the time of the click, so the button serves whichever student is
    // current then, and does nothing without one.
    connect(btnFotoZeigen, &QPushButton::clicked, this, [] {
        if (AktSchueler)
            AktSchueler->FotoSeparatZeigen();
    });
    return inhalt;
}

QWidget *TSchuelerKartei::aktHJAufbauen(QWidget *seite)
{
    // the term's fields go above the term's tabs; on a small screen the user drags the bar up to
    // give the grades more rows
    auto *spltAktHjHorz = new QSplitter(Qt::Vertical, seite);
    spltAktHjHorz->setObjectName(QStringLiteral("spltAktHjHorz"));
    spltAktHjHorz->setChildrenCollapsible(false);
    // Installs itself on the splitter and is owned by it, hence no variable.
    new TTeilungBisZumZiehen(spltAktHjHorz);
    // below the bar: the term's commands (placed by the term's fields) and its tabs
    auto *unten = new QWidget(spltAktHjHorz);
    unten->setObjectName(QStringLiteral("pnlAktHjUnten"));
    auto *untenLay = new QVBoxLayout(unten);
    untenLay->setContentsMargins(0, 0, 0, 0);
    pgLD = new QTabWidget(unten);
    pgLD->setObjectName(QStringLiteral("pgLD"));
    auto *faecher = new QWidget;
    faecher->setObjectName(QStringLiteral("tsLD_Faecher"));
    auto *fl = new QVBoxLayout(faecher);
    auto *grid = new QTableView(faecher);
    grid->setObjectName(QStringLiteral("grdAktHj"));
    grdAktHj = grid;
    fl->addWidget(grid);
    auto *berechnung = new QWidget;
    berechnung->setObjectName(QStringLiteral("tsAbschlussBerechnung"));
    new QVBoxLayout(berechnung);
    pgLD->addTab(faecher, QStringLiteral("Leistungsdaten"));
    pgLD->addTab(berechnung, QStringLiteral("Ergebnis Versetzungs-/Abschluss-Berechnung"));
    pgLD->setCurrentIndex(0);
    untenLay->addWidget(pgLD, 1);
    spltAktHjHorz->addWidget(unten);
    // Index 0 is the lower pane at this moment. Qt stores the factor in the widget's size policy,
    // so it stays with this pane when another is later put above it.
    spltAktHjHorz->setStretchFactor(0, 1);
    // Relies on the box layout that seitenAufbauen gives each page before it calls this method.
    qobject_cast<QBoxLayout *>(seite->layout())->addWidget(spltAktHjHorz, 1);
    return pgLD;
}

void TSchuelerKartei::uebersichtAufbauen(QWidget *seite)
{
    auto *oben = new QHBoxLayout;
    cbxUebersichtSekStufe = new QComboBox(seite);
    cbxUebersichtSekStufe->setObjectName(QStringLiteral("cbxUebersichtSekStufe"));
    cbxUebersichtSekStufe->addItems(
        {QStringLiteral("Sek I und II"), QStringLiteral("Sek I"), QStringLiteral("Sek II")});
    cbxUebersichtNotePunkte = new QComboBox(seite);
    cbxUebersichtNotePunkte->setObjectName(QStringLiteral("cbxUebersichtNotePunkte"));
    cbxUebersichtNotePunkte->addItems({QStringLiteral("Noten"), QStringLiteral("Punkte")});
    cbxUebersichtKursartLehrer = new QComboBox(seite);
    cbxUebersichtKursartLehrer->setObjectName(QStringLiteral("cbxUebersichtKursartLehrer"));
    cbxUebersichtKursartLehrer->addItems(
        {QStringLiteral("Nichts"), QStringLiteral("Kursart"), QStringLiteral("Lehrer")});
    // first choices: both levels, grades, teachers
    cbxUebersichtSekStufe->setCurrentIndex(0);
    cbxUebersichtKursartLehrer->setCurrentIndex(2);
    cbxUebersichtNotePunkte->setCurrentIndex(0);
    // Hidden for a start; GesamtUebersichtAnpassen shows it where the choice applies.
    cbxUebersichtNotePunkte->hide();
    oben->addWidget(cbxUebersichtSekStufe);
    oben->addWidget(cbxUebersichtNotePunkte);
    oben->addWidget(cbxUebersichtKursartLehrer);
    oben->addStretch(1);
    // The cast is unchecked: it relies on seitenAufbauen having set a QVBoxLayout on the page.
    auto *seitenLay = static_cast<QVBoxLayout *>(seite->layout());
    seitenLay->addLayout(oben);
    // the grid needs the overview object, which exists only after the program start
    auto *gitterPlatz = new QWidget(seite);
    gitterPlatz->setObjectName(QStringLiteral("pnlGesamtUebersicht"));
    auto *gl = new QVBoxLayout(gitterPlatz);
    gl->setContentsMargins(0, 0, 0, 0);
    seitenLay->addWidget(gitterPlatz, 1);
    // activated fires only for a choice by the user. GesamtUebersichtAnpassen sets an index
    // itself, and with currentIndexChanged it would call itself again.
    for (QComboBox *cb : {cbxUebersichtSekStufe, cbxUebersichtNotePunkte, cbxUebersichtKursartLehrer})
        connect(cb, &QComboBox::activated, this, [this] { GesamtUebersichtAnpassen(); });
}

// Makes only the two groups. The tree follows on the first call of DokumentenVerwaltungZeigen, so
// opening the card does not read a folder.
void TSchuelerKartei::dokumenteAufbauen(QWidget *seite)
{
    gbDokVerwaltungTop = skGruppe("gbDokVerwaltungTop", QStringLiteral("Hinweis"), seite);
    auto *hinweis =
        new QLabel(QStringLiteral("Das gespeicherte Dokumentenverzeichnis des Schülers weicht von dem "
                                  "Verzeichnis ab, das die Dateimaske ergibt."),
                   gbDokVerwaltungTop);
    hinweis->setObjectName(QStringLiteral("lblDokVerwaltungHinweis"));
    hinweis->setWordWrap(true);
    gbDokVerwaltungTop->layout()->addWidget(hinweis);
    gbDokVerwaltungTop->hide();
    gbDokVerwaltungMain = skGruppe("gbDokVerwaltungMain", QStringLiteral("Verzeichnisstruktur"), seite);
    seite->layout()->addWidget(gbDokVerwaltungTop);
    seite->layout()->addWidget(gbDokVerwaltungMain);
}

// Can be called again with a new environment: the grid is made once, and fields and hooks are
// renewed only for another data module. Layout, contents and write protection are applied on every
// call.
void TSchuelerKartei::Einrichten(const TKarteiUmgebung &umgebung)
{
    m_umg = umgebung;
    // While the overview object is missing this is skipped and tried again on the next call.
    // GesamtUebersichtAnpassen therefore allows for a missing grid.
    if (!grdGesamtUebersicht && SchuelerGesamtUebersicht) {
        auto *platz = Seite(QStringLiteral("tsGesamtUebersicht"))
                          ->findChild<QWidget *>(QStringLiteral("pnlGesamtUebersicht"));
        grdGesamtUebersicht = new TSchuelerGesamtUebersichtGrid(SchuelerGesamtUebersicht, platz);
        grdGesamtUebersicht->setObjectName(QStringLiteral("grdGesamtUebersicht"));
        platz->layout()->addWidget(grdGesamtUebersicht);
    }
    if (DM1 && m_felderDM != DM1) {
        m_felderDM = DM1;
        // Deleting the old binder also ends the connection below, which has the binder as its
        // context object.
        delete m_felder;
        m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
        // a saved row shows its new change stamp ("letzte Änderung")
        connect(DM1->dataSource(QStringLiteral("dsSchueler")), &db::DataSource::stateChanged, m_felder,
                [this] {
                    // Only the return to browsing counts; the states while editing leave the
                    // status text alone.
                    db::Query *q = skZeile();
                    if (q && q->state() == db::DatasetState::Browse && m_umg.StatusText)
                        m_umg.StatusText(0, skText(q, "SchuelerInfo"));
                });
        // the binder makes its own controls: ours take their place in the form
        auto *form = static_cast<QFormLayout *>(pnlIndivL->layout());
        // replaceWidget returns the layout item of the old widget, which the caller must free; the
        // old widget itself is not deleted by it. The member variable still points to the deleted
        // widget after this, so each call is followed at once by the new assignment. Giving the
        // new widget the old name keeps the layout rules working.
        const auto ersetzen = [&](QWidget *alt, QWidget *neu, const QString &name) {
            neu->setObjectName(name);
            delete form->replaceWidget(alt, neu);
            delete alt;
        };
        QLineEdit *name = m_felder->text(QStringLiteral("Name"), pnlIndivL);
        ersetzen(edName, name, QStringLiteral("edName"));
        edName = name;
        QLineEdit *vorname = m_felder->text(QStringLiteral("Vorname"), pnlIndivL);
        ersetzen(edVorname, vorname, QStringLiteral("edVorname"));
        edVorname = vorname;
        QLineEdit *ausweis = m_felder->text(QStringLiteral("Ausweisnummer"), pnlIndivL);
        ersetzen(edAusweiSNR, ausweis, QStringLiteral("edAusweiSNR"));
        edAusweiSNR = ausweis;
        // Takes the caption from the old check box, so it must come before that box is deleted.
        QCheckBox *auskunft =
            m_felder->check(QStringLiteral("KeineAuskunft"), chbxAuskunft->text(), pnlIndivL);
        ersetzen(chbxAuskunft, auskunft, QStringLiteral("chbxAuskunft"));
        chbxAuskunft = auskunft;
        QComboBox *extern_ =
            m_felder->liste(QStringLiteral("ExterneSchulNr"), DM1->qrySchule, QStringLiteral("SchulNr"),
                            QStringLiteral("Name"), pnlIndivL, QStringLiteral(" "));
        // isHidden gives the flag set on the combo itself. isVisible would also be false merely
        // because the card is not on screen, and the new combo would then stay hidden.
        extern_->setVisible(!lubxExterneSchulNr->isHidden());
        ersetzen(lubxExterneSchulNr, extern_, QStringLiteral("lubxExterneSchulNr"));
        lubxExterneSchulNr = extern_;
        // Fills the fields once all five are bound, so they show the current row without waiting
        // for the next change.
        m_felder->anzeigen();
    }
    hooksSetzen();
    if (EigeneSchuleObj)
        IndividualdatenLayoutAnpassen(EigeneSchuleObj->SF(), m_umg.FotoImHauptfenster);
    // Comes before the loop over the binders, so that binders a content creates below the card
    // during its setup are covered by the write protection too.
    for (TKarteiSeitenInhalt *i : Kartei->findChildren<TKarteiSeitenInhalt *>())
        i->Einrichten(*this);
    // Without the right to edit students their master data only show: typing stores nothing.
    if (DM1) {
        const bool schreiben = SchuelerdatenBearbeitbar(*this);
        const db::DataSource *schueler = DM1->dataSource(QStringLiteral("dsSchueler"));
        // Only binders on the student source are switched; those on other sources keep their own
        // state.
        for (TFeldBinder *b : findChildren<TFeldBinder *>())
            if (b->quelle() == schueler)
                b->setReadOnly(!schreiben);
    }
}

// Nothing happens when the present data module already has the hooks. For another one the old
// hooks are removed first, so that only one module calls the card.
void TSchuelerKartei::hooksSetzen()
{
    if (!DM1 || m_hookDM == DM1)
        return;
    hooksLoesen();
    m_hookDM = DM1;
    TDM1Hooks &h = DM1->hooks;
    h.schuelerNameZeigen = [this] { SchuelerNameZeigen(); };
    // Changing the page emits currentChanged, so KarteiChange runs within this call unless the
    // page was already open.
    h.individualSeiteZeigen = [this] { Kartei->setCurrentWidget(Seite(QStringLiteral("tsIndivIDual"))); };
    h.abschnittSeiteSichtbar = [this] { return OffeneSeite() == kSeiteAktHJ; };
    h.uebersichtSeiteSichtbar = [this] { return OffeneSeite() == QLatin1String("tsGesamtUebersicht"); };
    h.gesamtUebersichtAnpassen = [this] { GesamtUebersichtAnpassen(); };
}

void TSchuelerKartei::hooksLoesen()
{
    if (!m_hookDM)
        return;
    // The reference is taken before m_hookDM is cleared, since the pointer is the only way to the
    // old hooks. DM1 may already be another module here.
    TDM1Hooks &h = m_hookDM->hooks;
    m_hookDM.clear();
    h.schuelerNameZeigen = nullptr;
    h.individualSeiteZeigen = nullptr;
    h.abschnittSeiteSichtbar = nullptr;
    h.uebersichtSeiteSichtbar = nullptr;
    h.gesamtUebersichtAnpassen = nullptr;
}

// Gathers what the rules need into one plain value, so they can decide without the database.
// Without a student only school, options and rights are filled, and the rest keeps its defaults.
// Without a school the form counts as sfG.
TKarteiEingabe TSchuelerKartei::Eingabe() const
{
    TKarteiEingabe e;
    e.SF = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    e.SchuleHatAbiturJahrgaenge = EigeneSchuleObj && EigeneSchuleObj->HatAbitur();
    e.DokumentenVerwaltung = m_umg.DokumentenVerwaltung;
    e.IsAdmin = m_umg.IsAdmin && m_umg.IsAdmin();
    e.Darf = m_umg.Darf;
    db::Query *q = skZeile();
    if (!q)
        return e;
    e.Status =
        q->findField(QStringLiteral("Status")) ? q->findField(QStringLiteral("Status"))->asInteger() : 0;
    e.ASDJahrgang = skText(q, "ASDJahrgang");
    e.ASDSchulgliederung = skText(q, "ASDSchulgliederung");
    e.LSSchulform = skText(q, "LSSchulform");
    // The table stores yes as "+"; any other content, also a missing field, reads as no.
    e.Geloescht = skText(q, "Geloescht") == QLatin1String("+");
    e.KeineAuskunft = skText(q, "KeineAuskunft") == QLatin1String("+");
    e.FotoVorhanden = skText(q, "FotoVorhanden") == QLatin1String("+");
    e.HausNrZusatz = !skText(q, "HausNrZusatz").trimmed().isEmpty();
    if (EigeneSchuleObj) {
        const QString abschnitt = skText(q, "AktAbschnitt");
        // With two sections a year, "2" is the last one and "1" is not. An empty field is ruled
        // out first, because toInt would make it 0.
        e.LetzterAbschnitt = !abschnitt.isEmpty() && abschnitt.toInt() == EigeneSchuleObj->AnzahlAbschnitte();
        e.KAoAZeigen = EigeneSchuleObj->KAoAZeigen(e.ASDJahrgang);
    }
    if (AktSchueler) {
        e.SekStufe = AktSchueler->SekStufe();
        e.SekStufeDetail = AktSchueler->SekStufeDetail();
        // The mere existence of these parts of the student object counts here; whether they hold
        // entries is not asked.
        e.HatBKAbschluss = AktSchueler->BKAbschluss != nullptr;
        e.HatZP10 = AktSchueler->ZP10 != nullptr;
    }
    const db::Field *klasse = q->findField(QStringLiteral("Klassen_ID"));
    // The class is asked for only when the row has one and the callback is set; otherwise the user
    // is not taken for the class teacher.
    e.IstKlassenlehrer =
        klasse && !klasse->isNull() && m_umg.IstKlassenlehrer && m_umg.IstKlassenlehrer(klasse->asLargeInt());
    return e;
}

// Entry point for a new current student. While the list is switched off or the window is not
// visible, the card stays exactly as it is.
void TSchuelerKartei::SchuelerNameZeigen()
{
    if ((m_umg.ListeDeaktiviert && m_umg.ListeDeaktiviert()) || !window()->isVisible())
        return;
    // Whatever happens below, the grade grid ends up as the rights and the tab open at the end
    // say (the steps may change the tab).
    grdAktHj->hide();
    // Stands outside the try block, so it also runs after an exception and the grid cannot stay
    // hidden by accident. Right and page are read when it runs, not here.
    const auto amEnde =
        qScopeGuard([this] { grdAktHj->setVisible(darf(21) && OffeneSeite() == kSeiteAktHJ); });
    try {
        schuelerNameZeigenIntern();
    } catch (const std::exception &ex) {
        qWarning() << "Schülerkartei:" << ex.what();
    } catch (...) {
        qWarning() << "Schülerkartei: unbekannter Fehler";
    }
}

// Order matters: first the page may change, then the input is gathered once and used for all
// rules. The head state is applied before the open page is checked, and the tab visibility follows
// last because it may move the user to another page.
void TSchuelerKartei::schuelerNameZeigenIntern()
{
    db::Query *q = skZeile();
    if (AktSchueler)
        AktSchueler->FotoZeigen();
    if (m_umg.StatusText)
        m_umg.StatusText(0, skText(q, "SchuelerInfo"));
    lblSchuelerInfo->setText(skText(q, "NameKlasse"));
    // A change of page here runs KarteiChange at once, for the new student already, before the
    // rules below are worked out.
    if (m_umg.AutoIndividual)
        Kartei->setCurrentWidget(Seite(QStringLiteral("tsIndivIDual")));

    const TKarteiEingabe e = Eingabe();
    std::map<QString, bool> bearbeitbar;
    TLayoutZustand kopf = SchuelerKopfAnpassen(e, OffeneSeite(), &bearbeitbar);
    kopf.erase(QStringLiteral("grdAktHj")); // the guard gives the grid its visibility at the end
    // The card's widgets by name, read again only where a step between builds, moves or frees some.
    TWidgetNamen namen(this);
    skAnwenden(this, kopf, namen);
    if (m_umg.BearbeitbarSetzen)
        m_umg.BearbeitbarSetzen(bearbeitbar);

    // Read only after the head state has been applied, which works on the same card and may affect
    // the page.
    const QString offen = OffeneSeite();
    switch (KarteiSeitePruefen(offen, e)) {
    case TSeitenPruefung::Bleibt:
        break;
    case TSeitenPruefung::NeuFuellen:
        if (offen == QLatin1String("tsGesamtUebersicht"))
            GesamtUebersichtAnpassen();
        break; // the qualification tabs are filled after the tab visibility below
    case TSeitenPruefung::ErsteSeite:
        ResetStandardPage();
        break;
    // The page change alone would let KarteiChange pick the details of that page; the empty set
    // afterwards takes them away again.
    case TSeitenPruefung::IndividualOhneDetails:
        Kartei->setCurrentWidget(Seite(QStringLiteral("tsIndivIDual")));
        if (AktSchueler)
            AktSchueler->setSichtbareDetails({});
        break;
    case TSeitenPruefung::DokumenteNeuAufbauen:
        DokumentenVerwaltungZeigen(false);
        break;
    }

    LayoutAnwenden(this, KarteiTabsAnpassen(e), namen);
    // Asked again because the tab rules may have hidden the page that was open. Filling waits
    // until now so that it reaches the page that is really shown.
    const QString jetzt = OffeneSeite();
    if (skQualifikationsSeite(jetzt) && m_umg.SeiteFuellen)
        m_umg.SeiteFuellen(jetzt);
    inhalteZeigen();
}

// The options are always taken over, but the layout is redone only when the photo option has
// changed. The others are read at their next use, such as the document folder when its page is
// opened.
void TSchuelerKartei::EinstellungenUebernehmen(const TTessilSettings &settings)
{
    const bool fotoVorher = m_umg.FotoImHauptfenster;
    KarteiEinstellungenAus(settings, m_umg);
    if (m_umg.FotoImHauptfenster == fotoVorher || !EigeneSchuleObj)
        return;
    IndividualdatenLayoutAnpassen(EigeneSchuleObj->SF(), m_umg.FotoImHauptfenster);
    if (const QScreen *bildschirm = screen())
        BreitenAnpassen(bildschirm->geometry().width(), m_umg.FotoImHauptfenster);
}

// Follows each change of tab: it releases the side windows, moves the student box, chooses the
// student's visible details, fills the page and applies its actions. Contents are shown last, when
// the page is ready.
void TSchuelerKartei::KarteiChange()
{
    // Steps below may change the tab and so emit the signal again; such a nested call returns at
    // once.
    if (m_imWechsel)
        return;
    m_imWechsel = true;
    try {
        if (m_umg.SeitenfensterFreigeben)
            m_umg.SeitenfensterFreigeben();
        const QString offen = OffeneSeite();
        if (m_umg.FotoImHauptfenster) {
            QScrollArea *ziel = offen == QLatin1String("tsIndivIDual")    ? scrlbxIndiv1
                                : offen == QLatin1String("tsIndivIDual2") ? scrlbxIndiv2
                                                                          : nullptr;
            // The two pages share one student box, which moves to the page being opened. If it
            // already lies there, nothing is done.
            if (ziel && gbSchuelerInfo->parentWidget() != ziel->widget()) {
                // Qt hides a widget that gets another parent, so its state is noted before the
                // move and set again after it. The second page has a box layout and takes the
                // widget at the top; the first has a grid and takes it at its original cell.
                const bool sichtbar = !gbSchuelerInfo->isHidden();
                QLayout *lay = ziel->widget()->layout();
                if (auto *box = qobject_cast<QVBoxLayout *>(lay))
                    box->insertWidget(0, gbSchuelerInfo);
                else if (auto *raster = qobject_cast<QGridLayout *>(lay))
                    raster->addWidget(gbSchuelerInfo, 0, 0, 1, 2);
                gbSchuelerInfo->setVisible(sichtbar);
            }
        }
        // Keine and Ohne differ: the first empties the student's visible details, the second
        // leaves those of the previous page in place. A page that is not in the list changes none.
        if (const TKarteiSeite *s = KarteiSeite(offen)) {
            switch (s->art) {
            case TKarteiDetail::Keine:
                if (AktSchueler)
                    AktSchueler->setSichtbareDetails({});
                break;
            case TKarteiDetail::Detail:
                if (AktSchueler)
                    AktSchueler->setSichtbareDetails({s->detail});
                break;
            case TKarteiDetail::AktAbschnitt: {
                // Named, and inside the braces of this case, so that it lives until both callbacks
                // are done and ends before the page is filled.
                TNotenGitterWaechter waechter(grdAktHj, true);
                if (m_umg.AktAbschnittSeitenUmschalten)
                    m_umg.AktAbschnittSeitenUmschalten();
                if (m_umg.SchuelerAbschnittAnpassen)
                    m_umg.SchuelerAbschnittAnpassen();
                break;
            }
            case TKarteiDetail::Ohne:
                break;
            }
        }
        // Runs after the details are chosen, so the page is filled with the student already
        // switched to it.
        if (offen == QLatin1String("tsGesamtUebersicht"))
            GesamtUebersichtAnpassen();
        else if (skQualifikationsSeite(offen) && m_umg.SeiteFuellen)
            m_umg.SeiteFuellen(offen);
        else if (offen == QLatin1String("tsDokuVerw"))
            DokumentenVerwaltungZeigen(false);
        skAnwenden(this, KarteiChangeAktionen(offen, EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG));
        inhalteZeigen();
    } catch (const std::exception &ex) {
        qWarning() << "Schülerkartei:" << ex.what();
    } catch (...) {
        qWarning() << "Schülerkartei: unbekannter Fehler";
    }
    // Reached after an error too, because both handlers swallow the exception. Left set, the flag
    // would turn every later change of tab into a no-op.
    m_imWechsel = false;
}

// Needs right 11; without it the page stays as it is.
void TSchuelerKartei::ResetStandardPage()
{
    if (!darf(11))
        return;
    QWidget *erste = Seite(QStringLiteral("tsIndivIDual"));
    // Selecting the page already open emits no signal, so KarteiChange is called directly. In the
    // other case the signal calls it. Both ways the details are emptied afterwards, which
    // overrides what KarteiChange chose.
    if (Kartei->currentWidget() == erste)
        KarteiChange();
    else
        Kartei->setCurrentWidget(erste);
    if (AktSchueler)
        AktSchueler->setSichtbareDetails({});
    if (m_umg.SeitenfensterFreigeben)
        m_umg.SeitenfensterFreigeben();
}

// Works in two stages. The choice boxes and the menu flag are adjusted even without a student or
// an overview object; options, loading and display follow only with both.
void TSchuelerKartei::GesamtUebersichtAnpassen()
{
    TSchuelerGesamtUebersicht *ue = SchuelerGesamtUebersicht;
    db::Query *q = skZeile();
    const TKarteiEingabe e = Eingabe();
    const TUebersichtEinstellung u = GesamtUebersichtEinstellen(e, cbxUebersichtSekStufe->currentIndex(),
                                                                cbxUebersichtNotePunkte->currentIndex());
    cbxUebersichtSekStufe->setVisible(u.StufenwahlSichtbar);
    cbxUebersichtNotePunkte->setVisible(u.NotePunkteSichtbar);
    // With the level choice hidden the rules dictate grades or points, so the box is set to match
    // although the user did not choose.
    if (!u.StufenwahlSichtbar)
        cbxUebersichtNotePunkte->setCurrentIndex(u.NotePunkteWahl);
    UebersichtKontextmenue = u.Kontextmenue;
    if (!ue || !q)
        return;
    TUebersichtOptionen &opt = ue->Optionen();
    // Only 2 and 3 select a single level; any other number, so also one added later, shows all.
    opt.SekStufe = u.Stufenoption == 2 ? stS1 : u.Stufenoption == 3 ? stS2 : stAlle;
    opt.NotenAnzeige = u.Punkte ? nAPunkte : naNote;
    // The cast relies on the enumeration having the order of the combo: nothing, course type,
    // teacher. qBound turns -1, which Qt gives for an empty selection, into 0.
    opt.WeitereAnzeige =
        static_cast<TWeitereAnzeige>(qBound(0, cbxUebersichtKursartLehrer->currentIndex(), 2));
    ue->setAbiFachSichtbar(u.AbiturSpalte);
    if (EigeneSchuleObj) {
        ue->setLaengeUnterrichtsstunde(EigeneSchuleObj->DauerUnterrichtseinheit());
        ue->setAbschnitteProJahr(EigeneSchuleObj->AnzahlAbschnitte());
    }
    ue->setIstBK(istBerufsbildend(e.SF));
    // Set once on first use; a connection the overview already has is kept.
    if (DM1 && !ue->connection())
        ue->setConnection(DM1->connection());
    const db::Field *id = q->findField(QStringLiteral("ID"));
    // All options are set by now, since loading comes after them. When it fails, the display is
    // not redrawn.
    if (!id || !ue->DatenHolen(id->asInteger(), e.ASDSchulgliederung, true))
        return;
    ue->DatenZeigen();
    if (grdGesamtUebersicht) {
        grdGesamtUebersicht->neuZeigen();
        grdGesamtUebersicht->setProperty("kontextmenue", u.Kontextmenue);
    }
}

// Shows the student's document folder. The tree is hidden first and shown again only at the very
// end, so each early return leaves no folder of another student on screen. aktualisieren forces
// the folder to be read again.
void TSchuelerKartei::DokumentenVerwaltungZeigen(bool aktualisieren)
{
    // Built on the first call and kept; later calls only set another root folder.
    if (!m_baum) {
        gbDokVerwaltungMain->setTitle(QStringLiteral("Bitte warten, die Ansicht wird aufgebaut"));
        tvDokumente = new QTreeView(gbDokVerwaltungMain);
        tvDokumente->setObjectName(QStringLiteral("tvDokumente"));
        gbDokVerwaltungMain->layout()->addWidget(tvDokumente);
        m_baum = new TDokumentenBaum(tvDokumente, this);
        tvDokumente->setColumnWidth(0, 320);
        connect(tvDokumente, &QTreeView::doubleClicked, this, [this] { DokumentOeffnen(); });
        gbDokVerwaltungMain->setTitle(QStringLiteral("Verzeichnisstruktur"));
    }
    tvDokumente->hide();
    db::Query *q = skZeile();
    if (!q || !DM1)
        return;
    // Without a callback from the window the text goes to the log, so no message is lost.
    const auto meldung = [this](const QString &text) {
        if (m_umg.Meldung)
            m_umg.Meldung(text);
        else
            qWarning() << text;
    };
    // a pending edit goes first, so the stored folder is not overwritten by it afterwards
    if (q->state() != db::DatasetState::Browse && !q->post()) {
        meldung(QStringLiteral("Die Änderungen des Schülers konnten nicht gespeichert werden."));
        return;
    }
    // Without an absolute main folder the mask's folder would land in the file system's root or
    // the working folder: nothing is stored or created then.
    const QString haupt = m_umg.DokumentenHauptverzeichnis.trimmed();
    // The slashes are converted only in a copy for this test, so a path typed with backslashes is
    // judged alike on each platform. A relative entry such as "Dokumente" is refused.
    if (haupt.isEmpty() ||
        !QDir::isAbsolutePath(QString(haupt).replace(QLatin1Char('\\'), QLatin1Char('/')))) {
        gbDokVerwaltungTop->hide();
        // Reported once for each card; later students are passed over silently, since the setting
        // concerns all of them and not the one shown.
        if (!m_ohneHauptverzeichnisGemeldet)
            meldung(
                QStringLiteral("Für die Dokumentenverwaltung ist kein gültiges Hauptverzeichnis eingestellt "
                               "(Reportoptionen)."));
        m_ohneHauptverzeichnisGemeldet = true;
        return;
    }
    TDokumentenSchueler s;
    s.ID = q->findField(QStringLiteral("ID"))->asInteger();
    s.Name = skText(q, "Name");
    s.Vorname = skText(q, "Vorname");
    s.Klasse = skText(q, "Klasse");
    s.Jahrgang = skText(q, "ASDJahrgang");
    if (const db::Field *g = q->findField(QStringLiteral("Geburtsdatum")))
        s.Geburtsdatum = g->asDate();
    s.Dokumentenverzeichnis = skText(q, "Dokumentenverzeichnis");
    s.Status = skText(q, "Status").toInt();
    s.Geloescht = skText(q, "Geloescht") == QLatin1String("+");
    const QString abschnitt = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktAbschnitt()) : QString();
    const QString jahr = EigeneSchuleObj ? QString::number(EigeneSchuleObj->AktSchuljahr()) : QString();

    const TDokumentenOrdner ordner(m_umg.DokumentenHauptverzeichnis, m_umg.DokumentenDateimaske);
    // This step may also store the folder in the student's record, which is why the pending edit
    // was posted above and the row is read again below.
    const TDokumentenOrdnerErgebnis r = ordner.Ermitteln(*DM1->connection(), s, abschnitt, jahr);
    if (!r.ok) {
        gbDokVerwaltungTop->hide();
        meldung(r.Meldung);
        return;
    }
    if (r.ohneOrdner)
        return;
    if (r.Gespeichert)
        q->refreshRecord(); // the row shows the folder just stored
    gbDokVerwaltungTop->setVisible(r.HinweisZeigen);
    // The determined folder need not exist on disk. In that case the tree stays hidden and the
    // hint alone is shown.
    if (QFileInfo(r.Ordner).isDir()) {
        if (aktualisieren && m_baum->model())
            m_baum->model()->setRootPath(QString()); // read the folder afresh
        m_baum->WurzelSetzen(r.Ordner);
        tvDokumente->show();
    }
}

// Before the document page was first opened there is no tree, and the call does nothing.
void TSchuelerKartei::DokumentOeffnen()
{
    if (m_baum && tvDokumente)
        m_baum->DokumentOeffnen(tvDokumente->currentIndex());
}

void TSchuelerKartei::IndividualdatenLayoutAnpassen(TSchulForm sf, bool fotoZeigen)
{
    // Rules may hide whole groups; starting at the top left keeps the view from standing on a
    // place that is gone.
    for (QScrollArea *s : {scrlbxIndiv1, scrlbxIndiv2}) {
        s->horizontalScrollBar()->setValue(0);
        s->verticalScrollBar()->setValue(0);
    }
    skAnwenden(this, IndividualdatenLayoutRegeln(sf, fotoZeigen));
}

// Acts only for the screen widths that BreitenAnpassenNoetig names.
void TSchuelerKartei::BreitenAnpassen(int bildschirmBreite, bool fotoZeigen)
{
    if (!BreitenAnpassenNoetig(bildschirmBreite))
        return;
    auto *raster = qobject_cast<QGridLayout *>(gbxIndivIWeitere->parentWidget()->layout());
    if (raster) {
        // Taken out before it is added again, so the grid holds a single entry for it. With the
        // photo it keeps column 0; without it, it spans both columns and fills the gap.
        raster->removeWidget(gbxIndivIWeitere);
        raster->addWidget(gbxIndivIWeitere, 3, 0, 1, fotoZeigen ? 1 : 2);
    }
    // the layouts keep the fields in their groups: a field that may grow fills the group
    for (QWidget *gruppe : {pnlLaufbahn, static_cast<QWidget *>(gbxIndivIWeitere),
                            findChild<QWidget *>(QStringLiteral("gbSondeRPaedagogik"))}) {
        if (!gruppe)
            continue;
        // Only widgets with an underscore in their name are widened, so the name of a new field
        // decides whether it grows. The height policy of each stays as it was.
        for (QWidget *w : gruppe->findChildren<QWidget *>())
            if (w->objectName().contains(QLatin1Char('_')))
                w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    }
}

// An empty image removes the picture of the previous student.
void TSchuelerKartei::FotoSetzen(const QImage &bild)
{
    if (bild.isNull()) {
        imgSchuelerFoto->clear();
        return;
    }
    const QSize platz = imgSchuelerFoto->size();
    QPixmap p = QPixmap::fromImage(bild);
    // Pictures are only made smaller, never larger: 600 by 600 becomes 120 by 120 in the 120 by
    // 160 frame, while 60 by 80 stays as it is and is centred.
    if (p.width() > platz.width() || p.height() > platz.height())
        p = p.scaled(platz, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgSchuelerFoto->setPixmap(p);
}

} // namespace mainwindow
