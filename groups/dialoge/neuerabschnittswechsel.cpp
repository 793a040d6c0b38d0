/*
 * Two-page wizard around TAbschnittswechselAssistent, which holds the state and does the work
 * while the form shows it and passes on input. The constructor connects the assistant's callbacks
 * to message boxes and global objects, and the first show loads its values into the widgets.
 * Clicks on the five steps go to the assistant, whose answer is then drawn for all steps. Before
 * each move forward the options are read back from page 1. When FJahrNeu is set the way leads
 * through the check grid on page 2, otherwise page 1 finishes directly.
 */
#include "groups/dialoge/neuerabschnittswechsel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/provider.h"
#include "core/school/eigeneschule.h"
#include "core/util/germanformat.h"
#include "core/util/messagedialog.h"
#include "groups/dialoge/abschnittswechselgrid.h"
#include "groups/gruppenaktion.h"
#include "masterdata/versetzer.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// The position is the step number used throughout: the same index 0 to 4 selects the description
// in awKTexte, the check box, its label and the assistant's entry in Schritte. Reordering one of
// them means reordering all.
const char *const awKSchritte[5] = {
    "1. Folgeklasse automatisch eintragen (falls leer)",
    "2. Basisdaten für Schuljahreswechsel oder Abschnittswechsel anlegen",
    "3. Lernabschnitte für Schüler und Schülerinnen anlegen/bearbeiten, die im neuen Abschnitt weiterhin den "
    "Status "
    "\"Aktiv\" haben werden ",
    "4. Schüler und Schülerinnen in das neue Schuljahr bzw. den neuen Abschnitt übertragen",
    "5. Schule \"als Organisation\" in den neuen Abschnitt übertragen"};

const char *const awKTexte[5] = {
    "Es wird bei allen Schülern und Schülerinnen, bei denen im aktuellen Lernabschnitt keine Folgeklasse "
    "eingetragen "
    "ist, ein solcher Eintrag gemacht (basierend auf der Angabe bei der jeweiligen Klasse). Danach müssen "
    "Sie evtl. das "
    "Fenster schließen und erneut aufrufen.",
    "Es wird ein neuer Eintrag in der Liste der Schuljahresabschnitte (z.B. neues Halbjahr) angelegt und die "
    " "
    "Klassenliste für den neuen Schuljahresabschnitt angelegt. Dies ist z.B. Voraussetzung, um Neuaufnahmen "
    "einzugeben.",
    "Es werden neue Lernabschnitte (optional mit Übernahme der aktuellen Fächerbelegungen) für den neuen "
    "Abschnitt "
    "angelegt (sofern noch nicht vorhanden). Dabei werden nur die Schüler und Schülerinnen berücksichtigt, "
    "die "
    "aufgrund der Angaben zu Folgejahrgang und Folgeklasse auch im neuen Abschnitt den Status \"Aktiv\" "
    "haben werden. "
    "Es wird aber keine \"Versetzung im eigentlichen Sinne\" durchgeführt. Diese Option kann auch dazu "
    "verwendet "
    "werden, um Planungsarbeiten für den neuen Abschnitt vorzubereiten.",
    "Dies ist die Versetzung \"im eigentlichen Sinne\", d.h. die Schüler und Schülerinnen werden dem neuen "
    "Schuljahr/Abschnitt zugewiesen. Dabei werden wieder die zu diesem Zeitpunkt gültigen Angaben zu "
    "Versetzungsvermerk, Folgejahrgang und Folgeklasse berücksichtigt. Diese Option kann nur ausgewählt "
    "werden, wenn "
    "auch Option 3)  ausgewählt ist oder schon zuvor ausgeführt wurde.",
    "Zum Abschluss wird bei den Schuldaten die Angaben zum neuen Schuljahr/Abschnitt eingetragen. Dieser "
    "Vorgang kann "
    "nur dann ausgeführt werden, wenn auch Option 4) ausgewählt ist oder zuvor für alle Schüler und "
    "Schülerinnen "
    "ausgeführt wurde."};

QLineEdit *awNurLesen(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// An empty text is no date; anything else must be a German date.
bool awDatumLesen(QLineEdit *e, QDate &datum)
{
    // Surrounding spaces are ignored, so a field holding only spaces is accepted and yields a null
    // date. The target is cleared first, which means a previous date never survives an empty
    // field.
    const QString t = e->text().trimmed();
    datum = QDate();
    if (t.isEmpty())
        return true;
    datum = util::GermanDate(t);
    return datum.isValid();
}

// Reopens the class and term queries so that they show newly created rows. Queries that are closed
// stay closed, and the casts give the three members one common type for the loop.
void awKlassenNeuOeffnen()
{
    if (!DM1)
        return;
    for (db::Query *q :
         {static_cast<db::Query *>(DM1->qryKlassen), static_cast<db::Query *>(DM1->qryAlleKlassen),
          static_cast<db::Query *>(DM1->qrySchuljahresabschnitte)})
        if (q && q->isActive())
            QueryNeuOeffnen(q);
}

} // namespace

TFrm_NeuerAbschnittswechsel::TFrm_NeuerAbschnittswechsel(db::Connection *connection, bool istGruppenprozess,
                                                         const QList<qint64> &auswahl, QWidget *parent)
    : QDialog(parent),
      m_assistent(std::make_unique<TAbschnittswechselAssistent>(connection, istGruppenprozess))
{
    setObjectName(QStringLiteral("Frm_NeuerAbschnittswechsel"));
    TAbschnittswechselAssistent &a = *m_assistent;
    // Everything the assistant needs from outside is set here, before it is shown or run. It
    // reaches the user only through these callbacks, so the form decides how questions and
    // messages look.
    a.GruppenAuswahl = auswahl;
    a.frage = [this](const QString &t) {
        // Only OK counts as consent; Cancel and closing the box both answer no.
        return ui::MessageDialog(t, ui::mtInformation, ui::mbOKCancel) == ui::mrOk;
    };
    a.information = [](const QString &t) { ui::MessageDialog(t, ui::mtInformation, ui::mbOK); };
    a.meldungen = [](const QString &caption, const QStringList &zeilen) {
        util::ShowMessageList(zeilen, caption);
    };
    a.basisdatenGeaendert = &awKlassenNeuOeffnen;
    // The global school object holds its own copy of the school's data, so it is read again once
    // the assistant reports the change.
    a.schuleGewechselt = [] {
        if (EigeneSchuleObj)
            EigeneSchuleObj->Lese_Daten(true);
    };
    // The main window's progress bar shows the engine's and the grid's loops.
    a.Engine().ProgressBar = &AbschnittswechselFortschritt;
    // The check is made by the current student object and is silently skipped while there is none.
    a.Raster().schulpflichtPruefen = [](bool fuerAbgaenger, const QString &ids) {
        if (AktSchueler)
            AktSchueler->SchulpflichtPruefen(fuerAbgaenger, ids, true);
    };
    a.Raster().fortschritt = &AbschnittswechselFortschritt;
    setWindowTitle(a.Caption());
    const QScreen *bildschirm = QGuiApplication::primaryScreen();
    // Keeps the window within the screen, with 40 pixels left over: an available height of 768
    // gives 728, one of 1040 gives the full 880. Without a known screen 880 is used.
    resize(900, bildschirm ? std::min(880, bildschirm->availableGeometry().height() - 40) : 880);

    m_seiten = new QStackedWidget(this);
    // Page 1: the options.
    auto *s1 = new QWidget(m_seiten);
    auto *l1 = new QVBoxLayout(s1);
    lblTitel = new QLabel(QStringLiteral("Optionen für Schuljahreswechsel/Abschnittswechsel"), s1);
    // A bold copy of the label's font at 1.3 times the size, so 10 points become 13. The same font
    // is used again for the heading of page 2.
    QFont f = lblTitel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lblTitel->setFont(f);
    lblUntertitel = new QLabel(QStringLiteral("Wählen Sie hier die Optionen für den Wechsel aus"), s1);
    lblInfo = new QLabel(s1);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    l1->addWidget(lblTitel);
    l1->addWidget(lblUntertitel);
    l1->addWidget(lblInfo);

    auto *jahre = new QHBoxLayout;
    auto *gAlt = new QGroupBox(QStringLiteral("Angaben zu altem Schuljahr und Abschnitt"), s1);
    auto *fa = new QGridLayout(gAlt);
    // Years and sections are read-only because the assistant determines them; only the three dates
    // in these two boxes can be typed.
    edJahrVon = awNurLesen(gAlt);
    edAbschnVon = awNurLesen(gAlt);
    edEntlassdatum = new QLineEdit(gAlt);
    edEntlassdatum->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    fa->addWidget(new QLabel(QStringLiteral("Jahr"), gAlt), 0, 0);
    fa->addWidget(edJahrVon, 0, 1);
    fa->addWidget(new QLabel(QStringLiteral("Abschnitt"), gAlt), 1, 0);
    fa->addWidget(edAbschnVon, 1, 1);
    fa->addWidget(new QLabel(QStringLiteral("Entlassdatum (bei Abschluss)"), gAlt), 2, 0);
    fa->addWidget(edEntlassdatum, 2, 1);
    auto *gNeu = new QGroupBox(QStringLiteral("Angaben zu neuem Schuljahr und Abschnitt"), s1);
    auto *fn = new QGridLayout(gNeu);
    edJahrNach = awNurLesen(gNeu);
    edAbschnNach = awNurLesen(gNeu);
    edNeuerAbschnittVon = new QLineEdit(gNeu);
    edNeuerAbschnittBis = new QLineEdit(gNeu);
    edNeuerAbschnittVon->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    edNeuerAbschnittBis->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    fn->addWidget(new QLabel(QStringLiteral("Jahr"), gNeu), 0, 0);
    fn->addWidget(edJahrNach, 0, 1);
    fn->addWidget(new QLabel(QStringLiteral("Abschnitt"), gNeu), 1, 0);
    fn->addWidget(edAbschnNach, 1, 1);
    fn->addWidget(new QLabel(QStringLiteral("Beginn"), gNeu), 2, 0);
    fn->addWidget(edNeuerAbschnittVon, 2, 1);
    fn->addWidget(new QLabel(QStringLiteral("Ende"), gNeu), 3, 0);
    fn->addWidget(edNeuerAbschnittBis, 3, 1);
    // With the vertical policy Minimum the boxes are not squeezed below the height their fields
    // need when the long step texts compete for space.
    for (QGroupBox *g : {gAlt, gNeu})
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    jahre->addWidget(gAlt);
    jahre->addWidget(gNeu);
    l1->addLayout(jahre);

    // The steps, each with its description beneath (a layout keeps them stacked).
    for (int i = 0; i < 5; ++i) {
        auto *c = new QCheckBox(QString::fromUtf8(awKSchritte[i]), s1);
        c->setObjectName(QStringLiteral("chbx%1").arg(i));
        auto *t = new QLabel(QString::fromUtf8(awKTexte[i]), s1);
        t->setObjectName(QStringLiteral("lbl%1").arg(i));
        t->setWordWrap(true);
        t->setContentsMargins(20, 0, 0, 4);
        l1->addWidget(c);
        l1->addWidget(t);
        // Appended in loop order, so the list index equals the step number that klick and
        // zustandZeigen use.
        m_schritte << c;
        m_texte << t;
        // Only the user's clicks cascade, never a programmatic change.
        connect(c, &QCheckBox::clicked, this, [this, i] { klick(i); });
    }
    // Named aliases for the same widgets held in the lists, not further ones.
    chbx0 = m_schritte[0], chbx1 = m_schritte[1], chbx2 = m_schritte[2], chbx3 = m_schritte[3],
    chbx4 = m_schritte[4];
    lbl0 = m_texte[0], lbl1 = m_texte[1], lbl2 = m_texte[2], lbl3 = m_texte[3], lbl4 = m_texte[4];

    auto *optionen = new QGridLayout;
    chbxFaecherKopieren = new QCheckBox(QStringLiteral("Fächer ohne Kurseintrag übertragen"), s1);
    chbxKurseKopieren = new QCheckBox(QStringLiteral("Fächer mit Kurseintrag übertragen"), s1);
    chbxKursartNichtUebernehmen = new QCheckBox(
        QStringLiteral("Kursangaben nicht übertragen, wenn Kursart aufgrund von Zuweisung wechselt"), s1);
    chbxBenutzeKlassenDaten =
        new QCheckBox(QStringLiteral("Angaben zu Gliederung und Jahrgang aus Folgeklasse übernehmen"), s1);
    // This option and the one for copying subjects only into an empty section start switched on
    // here. Neither is taken from the assistant, which receives them in optionenLesen.
    chbxBenutzeKlassenDaten->setChecked(true);
    chbxFaecherKopierenNurWennLeer = new QCheckBox(
        QStringLiteral("Fächer nur kopieren, wenn im Folgeabschnitt noch keine vorhanden sind"), s1);
    chbxFaecherKopierenNurWennLeer->setChecked(true);
    optionen->addWidget(chbxFaecherKopieren, 0, 0);
    optionen->addWidget(chbxKurseKopieren, 0, 1);
    optionen->addWidget(chbxKursartNichtUebernehmen, 1, 0, 1, 2);
    optionen->addWidget(chbxBenutzeKlassenDaten, 2, 0, 1, 2);
    optionen->addWidget(chbxFaecherKopierenNurWennLeer, 3, 0, 1, 2);
    l1->addLayout(optionen);
    l1->addStretch(1);
    // Page 1 scrolls on a screen lower than its steps and texts.
    auto *rollen = new QScrollArea(m_seiten);
    rollen->setObjectName(QStringLiteral("scrSeite1"));
    // Lets the page follow the width of the scroll area, so the long descriptions wrap to the
    // window and do not run out of view sideways.
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    rollen->setWidget(s1);
    m_seiten->addWidget(rollen);

    // Page 2: the check grid.
    auto *s2 = new QWidget(m_seiten);
    auto *l2 = new QVBoxLayout(s2);
    auto *t2 = new QLabel(QStringLiteral("Daten prüfen"), s2);
    t2->setFont(f);
    l2->addWidget(t2);
    // The widget is a view on the grid data owned by the assistant, so what is changed in the grid
    // is what the assistant works with on finishing.
    Raster = new TAbschnittswechselGrid(a.Raster(), s2);
    l2->addWidget(Raster, 1);
    // The order of adding fixes the page indexes, 0 for the options and 1 for the grid. The button
    // logic and btnFertigClick compare against them.
    m_seiten->addWidget(s2);

    btnZurueck = new QPushButton(QStringLiteral("< &Zurück"), this);
    btnWeiter = new QPushButton(QStringLiteral("&Weiter >"), this);
    btnFertig = new QPushButton(QStringLiteral("&Fertigstellen"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnZurueck->setObjectName(QStringLiteral("btnZurueck"));
    btnWeiter->setObjectName(QStringLiteral("btnWeiter"));
    btnFertig->setObjectName(QStringLiteral("btnFertig"));
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    connect(btnZurueck, &QPushButton::clicked, this, &TFrm_NeuerAbschnittswechsel::btnZurueckClick);
    connect(btnWeiter, &QPushButton::clicked, this, &TFrm_NeuerAbschnittswechsel::btnWeiterClick);
    connect(btnFertig, &QPushButton::clicked, this, &TFrm_NeuerAbschnittswechsel::btnFertigClick);
    // Cancelling only closes the dialog with a rejected result; it undoes nothing that an earlier
    // step has carried out.
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    for (QPushButton *b : {btnZurueck, btnWeiter, btnFertig, btnAbbrechen})
        unten->addWidget(b);
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(m_seiten, 1);
    haupt->addLayout(unten);

    // These two options start from the assistant's own values, unlike the ones preset above.
    chbxFaecherKopieren->setChecked(a.FaecherKopieren);
    chbxKurseKopieren->setChecked(a.KurseKopieren);
    knoepfe();
}

TFrm_NeuerAbschnittswechsel::~TFrm_NeuerAbschnittswechsel() = default;

// Counts from 1, so the stack's index 0 is reported as page 1.
int TFrm_NeuerAbschnittswechsel::Seite() const
{
    return m_seiten->currentIndex() + 1;
}

// Loads the data on the first show only. A later show, for instance after the window was hidden,
// must not overwrite what the user has entered. It runs before the base handler, so the widgets
// are filled by the time the window appears.
void TFrm_NeuerAbschnittswechsel::showEvent(QShowEvent *event)
{
    if (!m_gezeigt)
        FormShow();
    QDialog::showEvent(event);
}

void TFrm_NeuerAbschnittswechsel::FormShow()
{
    // Set here and not in showEvent, so a direct call of this method also prevents a second
    // loading.
    m_gezeigt = true;
    TAbschnittswechselAssistent &a = *m_assistent;
    // Has to come first, since the texts and flags read below are taken from the assistant after
    // this call.
    a.Anzeigen();
    lblInfo->setText(a.Info);
    edJahrVon->setText(a.JahrVon);
    edAbschnVon->setText(a.AbschnVon);
    edJahrNach->setText(a.JahrNach);
    edAbschnNach->setText(a.AbschnNach);
    chbxKursartNichtUebernehmen->setEnabled(a.KursartOptionAktiv);
    // Starts unchecked on loading, even where the assistant allows the option.
    chbxKursartNichtUebernehmen->setChecked(false);
    Raster->SpaltenEinrichten(true);
    Raster->PopupAktiv(a.FJahrNeu);
    zustandZeigen();
}

// Copies the assistant's state to all five steps, with each description greyed out along with its
// box. Setting a check mark in code does not emit clicked, so this does not lead back into klick.
void TFrm_NeuerAbschnittswechsel::zustandZeigen()
{
    const TAbschnittswechselAssistent &a = *m_assistent;
    for (int i = 0; i < 5; ++i) {
        m_schritte[i]->setEnabled(a.Schritte[size_t(i)].aktiv);
        m_schritte[i]->setChecked(a.Schritte[size_t(i)].markiert);
        m_texte[i]->setEnabled(a.Schritte[size_t(i)].aktiv);
    }
    knoepfe();
}

// Three layouts result: page 1 with FJahrNeu offers Weiter, page 1 without it offers
// Fertigstellen, and page 2 offers Zurück and Fertigstellen. On page 1 the assistant decides
// whether the forward button is enabled; on page 2 Fertigstellen is always enabled. It must be
// called after every page change and every change of the steps.
void TFrm_NeuerAbschnittswechsel::knoepfe()
{
    const TAbschnittswechselAssistent &a = *m_assistent;
    const bool seite1 = m_seiten->currentIndex() == 0;
    btnZurueck->setVisible(!seite1);
    btnWeiter->setVisible(seite1 && a.FJahrNeu);
    btnFertig->setVisible(!seite1 || !a.FJahrNeu);
    const bool aktiv = a.SeiteEinsKnopfAktiv();
    btnWeiter->setEnabled(aktiv);
    btnFertig->setEnabled(!seite1 || aktiv);
}

// The signal arrives after the box has toggled, so isChecked() is already the new state. All steps
// are redrawn afterwards because one click can change others, and the assistant's state replaces
// whatever the box shows.
void TFrm_NeuerAbschnittswechsel::klick(int schritt)
{
    m_assistent->Klick(schritt, m_schritte[schritt]->isChecked());
    zustandZeigen();
}

bool TFrm_NeuerAbschnittswechsel::optionenLesen()
{
    TAbschnittswechselAssistent &a = *m_assistent;
    TRasterOptionen &o = a.Raster().Optionen;
    // All three dates are checked before anything is stored. If the end date is wrong, the other
    // two have not yet changed the options either; the faulty field gets the focus and the caller
    // stops.
    for (QLineEdit *e : {edEntlassdatum, edNeuerAbschnittVon, edNeuerAbschnittBis}) {
        QDate d;
        if (!awDatumLesen(e, d)) {
            ui::MessageDialog(QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(e->text()),
                              ui::mtError, ui::mbOK);
            e->setFocus();
            return false;
        }
    }
    // The return values are not needed now, as the same texts have just been accepted. Empty
    // fields store a null date.
    awDatumLesen(edEntlassdatum, o.Entlassdatum);
    awDatumLesen(edNeuerAbschnittVon, o.NeuerAbschnittVon);
    awDatumLesen(edNeuerAbschnittBis, o.NeuerAbschnittBis);
    o.BenutzeKlassenDaten = chbxBenutzeKlassenDaten->isChecked();
    o.FaecherKopierenNurWennLeer = chbxFaecherKopierenNurWennLeer->isChecked();
    a.FaecherKopieren = chbxFaecherKopieren->isChecked();
    a.KurseKopieren = chbxKurseKopieren->isChecked();
    a.KursartNichtUebernehmen = chbxKursartNichtUebernehmen->isChecked();
    return true;
}

// The assistant's answer decides what follows: an error keeps page 1 open with its input,
// Schliessen ends the wizard successfully without the grid, and only SeiteZwei shows page 2.
void TFrm_NeuerAbschnittswechsel::btnWeiterClick()
{
    if (!optionenLesen())
        return;
    switch (m_assistent->SchuljahrWeiter()) {
    case TAbschnittswechselAssistent::TWeiter::Fehler:
        return;
    case TAbschnittswechselAssistent::TWeiter::Schliessen:
        accept();
        return;
    case TAbschnittswechselAssistent::TWeiter::SeiteZwei:
        m_seiten->setCurrentIndex(1);
        knoepfe();
        return;
    }
}

void TFrm_NeuerAbschnittswechsel::btnZurueckClick()
{
    // Changes the page and nothing else. Options altered on page 1 take effect when Weiter is
    // pressed again and they are read anew.
    m_seiten->setCurrentIndex(0);
    knoepfe();
}

void TFrm_NeuerAbschnittswechsel::btnFertigClick()
{
    // Read here as well, because without FJahrNeu this button is pressed on page 1 and
    // btnWeiterClick has never run.
    if (!optionenLesen())
        return;
    // The short way applies only if both conditions hold, page 1 and no FJahrNeu; from page 2 it
    // is always SchuljahrFertigstellen. If either reports failure the dialog stays open on its
    // page.
    const bool ok = m_seiten->currentIndex() == 0 && !m_assistent->FJahrNeu
                        ? m_assistent->AbschnittswechselFertigstellen()
                        : m_assistent->SchuljahrFertigstellen();
    if (ok)
        accept();
}

} // namespace groups
