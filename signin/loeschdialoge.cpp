/*
 * Builds the two windows for deleting expired personal data: a notice that offers a check, and a
 * dialog that lists what is due and deletes it. Both work on the shared LoeschChecker, which does
 * the counting and deleting and uses their progress bar and label only while a step runs. The
 * notice runs the check and opens the dialog when something is due and the user agrees. The dialog
 * fills its lists on first show, turns the ticked boxes into a fixed sequence of runs and collects
 * their messages. The checker has to be obtained before use and released once the window's work is
 * finished.
 */
#include "signin/loeschdialoge.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util/messagedialog.h"
#include "signin/loeschchecker.h"
#include "ui/modalhook.h"

// Sets the document folder on every call, not just on creation, so a checker that another window
// created first also works with this context's folder.
void LoeschCheckerSicherstellen(const TLoeschKontext &k)
{
    LoeschCheckerAnlegen(k.DBFormat, k.Schuljahr, k.UserID, k.Connection)
        ->setDokumentenHauptverzeichnis(k.DokumentenHauptverzeichnis);
}

namespace {

// Unsets the checker's bar and label however the step ends.
struct AnzeigeLoesen
{
    ~AnzeigeLoesen()
    {
        // The checker is a shared global that can already have been released when the guard goes
        // out of scope, so it is tested before its pointers are reset.
        if (LoeschChecker) {
            LoeschChecker->setProgressBar(nullptr);
            LoeschChecker->setMSGLabel(nullptr);
        }
    }
};

QLabel *ueberschrift(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

// The list is display only: no selection and no focus, because what gets deleted is decided by the
// check box above it. Long rule texts wrap since horizontal scrolling is off.
QListWidget *liste(const char *name, QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setWordWrap(true);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setMinimumHeight(80);
    return l;
}

QCheckBox *schalter(const char *name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

// ---------------------------------------------------------------- notice

TFrmLoeschHinweis::TFrmLoeschHinweis(const TLoeschKontext &k, QWidget *parent) : QDialog(parent), m_kontext(k)
{
    setObjectName(QStringLiteral("FrmLoeschHinweis"));
    setWindowTitle(QStringLiteral("Prüfen, ob Aufbewahrungsfristen abgelaufen sind"));
    auto *lay = new QVBoxLayout(this);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setPlainText(QStringLiteral(
        "Personenbezogene Daten von Schülerinnen, Schülern, Erziehungsberechtigten und Lehrkräften dürfen "
        "nur "
        "so lange aufbewahrt werden, wie es die Vorschriften des Landes über die Verarbeitung dieser Daten "
        "erlauben. Danach sind sie zu löschen.\n\n"
        "Tessil-Kelv kann jetzt prüfen, ob Daten vorhanden sind, deren Aufbewahrungsfristen abgelaufen sind. "
        "Die Prüfung kann einige Zeit dauern.\n\n"
        "Dieselbe Funktion erreichen Sie jederzeit über den Menüpunkt \"Daten gemäß Löschfristen löschen\" "
        "in den Verwaltungswerkzeugen."));
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setFixedHeight(170);
    lay->addWidget(Memo2, 0, Qt::AlignTop);
    chbxNichtMehrZeigen = schalter(
        "chbxNichtMehrZeigen",
        QStringLiteral(
            "Diese Meldung nicht mehr zeigen (Aktivierung nur mit Administrator-Berechtigung möglich)"),
        this);
    lay->addWidget(chbxNichtMehrZeigen);
    btnPruefen = new QPushButton(
        QStringLiteral("Prüfen, ob Daten, deren Aufbewahrungsfristen abgelaufen sind, vorhanden sind"), this);
    btnPruefen->setObjectName(QStringLiteral("btnPruefen"));
    lay->addWidget(btnPruefen);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    lay->addWidget(Progress);
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->hide();
    lay->addWidget(lblMsg);
    lay->addStretch();
    // The signal clicked reacts to the user only. With toggled, a setChecked from code would also
    // write the notice setting.
    connect(chbxNichtMehrZeigen, &QCheckBox::clicked, this, &TFrmLoeschHinweis::chbxNichtMehrZeigenClick);
    connect(btnPruefen, &QPushButton::clicked, this, &TFrmLoeschHinweis::btnPruefenClick);
    resize(600, 300);
}

TFrmLoeschHinweis::~TFrmLoeschHinweis() = default;

void TFrmLoeschHinweis::showEvent(QShowEvent *e)
{
    // Runs on each show event, so DeAktivierenMoeglich and IsAdmin have to be set before the
    // window is shown; a change made while it is open has no effect on the box until the next
    // show.
    FormShow();
    QDialog::showEvent(e);
}

void TFrmLoeschHinweis::FormShow()
{
    chbxNichtMehrZeigen->setVisible(DeAktivierenMoeglich);
    // Without administrator rights the box stays visible but greyed out, so the user can still
    // read that the notice can be switched off. It disappears entirely only when
    // DeAktivierenMoeglich is false.
    chbxNichtMehrZeigen->setEnabled(DeAktivierenMoeglich && IsAdmin);
}

void TFrmLoeschHinweis::chbxNichtMehrZeigenClick()
{
    // Switching off is an administrator's decision, also when the box is reached otherwise.
    if (!IsAdmin)
        return;
    // No check has to have run before this point, so the checker may not exist yet.
    LoeschCheckerSicherstellen(m_kontext);
    if (chbxNichtMehrZeigen->isChecked())
        LoeschChecker->LoeschHinweisDeAktivieren();
    else
        LoeschChecker->NeuInitialisieren();
}

void TFrmLoeschHinweis::btnPruefenClick()
{
    // Stays disabled until the handler is through, so a second click cannot start another check on
    // the same shared checker.
    btnPruefen->setEnabled(false);
    {
        LoeschCheckerSicherstellen(m_kontext);
        bool etwas = false;
        {
            // The inner block ends the guard right after the count. Bar and label are therefore
            // detached before a message box opens and before the deletion dialog attaches its own.
            AnzeigeLoesen loesen;
            LoeschChecker->setProgressBar(Progress);
            LoeschChecker->setMSGLabel(lblMsg);
            etwas = LoeschChecker->IsSomethingToDelete();
        }
        if (!etwas) {
            util::MessageDialog(
                QStringLiteral("Es wurden keine Daten gefunden, deren Aufbewahrungsfristen abgelaufen sind"),
                util::mtInformation, util::mbOK);
            // The check counts as this year's deletion.
            LoeschChecker->LoeschDatumSetzen();
        } else if (util::MessageDialog(
                       QStringLiteral("Es wurden Daten gefunden, deren Aufbewahrungsfristen "
                                      "abgelaufen sind. Wollen Sie sich jetzt Details anzeigen "
                                      "lassen?"),
                       util::mtConfirmation, util::mbYesNo) == util::mrYes) {
            // The dialog finds the checker already present and reuses it, so the counts from this
            // check are still there when it fills its lists. Its destructor releases the checker
            // at the end of this branch.
            TFrmDatenLoeschen dlg(m_kontext, m_kontext.DokumentenVerwaltung, this);
            ui::execModal(&dlg);
        }
    }
    // Placed after the block so that the dialog, whose handlers use the global checker, is already
    // destroyed. On the paths without the dialog this is the release that ends the check.
    LoeschCheckerFreigeben();
    btnPruefen->setEnabled(true);
    // The notice closes after any outcome: nothing found, details declined, or deletion dialog
    // finished.
    accept();
}

// ---------------------------------------------------------------- deletion dialog

TFrmDatenLoeschen::TFrmDatenLoeschen(const TLoeschKontext &k, bool dokVerw, QWidget *parent)
    : QDialog(parent), FDokVerw(dokVerw)
{
    setObjectName(QStringLiteral("FrmDatenLoeschen"));
    setWindowTitle(QStringLiteral("Daten, deren Aufbewahrungsfristen abgelaufen sind"));
    auto *lay = new QVBoxLayout(this);
    auto *raster = new QGridLayout;
    raster->setColumnStretch(0, 1);
    raster->setColumnStretch(1, 1);
    // Next free grid row. The left cell of a section uses zeile and the right one zeile++, so both
    // share a row. The first section takes rows 0 (heading) and 1 (content), the second takes 2
    // (line), 3 (heading) and 4 (content).
    int zeile = 0;
    const auto abschnitt = [&](const QString &text) {
        if (zeile > 0) {
            auto *linie = new QFrame(this);
            linie->setFrameShape(QFrame::HLine);
            linie->setFrameShadow(QFrame::Sunken);
            raster->addWidget(linie, zeile++, 0, 1, 2);
        }
        raster->addWidget(ueberschrift(text, this), zeile++, 0, 1, 2);
    };
    // Stacks a check box, its list and further options in one grid cell. Adding them to the layout
    // moves the widgets from the dialog to the new container, which then owns them.
    const auto spalte = [&](QCheckBox *haupt, QListWidget *l, std::initializer_list<QWidget *> weitere) {
        auto *w = new QWidget(this);
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(haupt);
        v->addWidget(l);
        for (QWidget *x : weitere)
            v->addWidget(x);
        return w;
    };

    abschnitt(QStringLiteral("Aufbewahrungsfrist 5 Jahre*"));
    chbxS5 = schalter("chbxS5", QStringLiteral("Schülerdaten löschen"), this);
    lbxS5 = liste("lbxS5", this);
    chbxL5 = schalter("chbxL5", QStringLiteral("Lehrerdaten löschen"), this);
    lbxL5 = liste("lbxL5", this);
    chbxBasisDatenL = schalter("chbxBasisDatenL", QStringLiteral("Kürzel und Namen beibehalten"), this);
    chbxBasisDatenL->setChecked(true);
    raster->addWidget(spalte(chbxS5, lbxS5, {}), zeile, 0);
    raster->addWidget(spalte(chbxL5, lbxL5, {chbxBasisDatenL}), zeile++, 1);

    abschnitt(QStringLiteral("Aufbewahrungsfrist 10 Jahre*"));
    chbxS10 = schalter("chbxS10", QStringLiteral("Schülerdaten löschen"), this);
    lbxS10 = liste("lbxS10", this);
    // Starts unticked, unlike chbxDok20, and FormShow only enables or disables it. Removing
    // document folders after 10 years therefore needs a deliberate tick.
    chbxDok10 = schalter("chbxDok10", QStringLiteral("Auch Dateien in Dokumentenverwaltung löschen"), this);
    raster->addWidget(spalte(chbxS10, lbxS10, {}), zeile, 0);
    raster->addWidget(chbxDok10, zeile++, 1, Qt::AlignTop);

    abschnitt(QStringLiteral("Aufbewahrungsfrist 20 Jahre*"));
    chbxS20 = schalter("chbxS20", QStringLiteral("Schülerdaten löschen"), this);
    lbxS20 = liste("lbxS20", this);
    chbxBasisDatenS = schalter(
        "chbxBasisDatenS", QStringLiteral("Basisdaten für die \"Ehemaligen-Verwaltung\" beibehalten"), this);
    chbxDok20 = schalter("chbxDok20", QStringLiteral("Auch Dateien in Dokumentenverwaltung löschen"), this);
    chbxDok20->setChecked(true);
    auto *optionen20 = new QWidget(this);
    auto *o20 = new QVBoxLayout(optionen20);
    o20->setContentsMargins(0, 0, 0, 0);
    o20->addWidget(chbxBasisDatenS);
    o20->addWidget(chbxDok20);
    o20->addStretch();
    raster->addWidget(spalte(chbxS20, lbxS20, {}), zeile, 0);
    raster->addWidget(optionen20, zeile++, 1);

    abschnitt(QStringLiteral("Sonstiges"));
    chbxS1 = schalter("chbxS1", QStringLiteral("Sonstige Schüler/Schülerinnen"), this);
    lbxS1 = liste("lbxS1", this);
    btnNamenZeigen = new QPushButton(QStringLiteral("Namen anzeigen"), this);
    btnNamenZeigen->setObjectName(QStringLiteral("btnNamenZeigen"));
    raster->addWidget(spalte(chbxS1, lbxS1, {}), zeile, 0);
    raster->addWidget(btnNamenZeigen, zeile++, 1, Qt::AlignTop | Qt::AlignLeft);
    lay->addLayout(raster);

    lay->addWidget(new QLabel(QStringLiteral("*: Gerechnet nach dem Verlassen der Schule"), this));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    lay->addWidget(Progress);
    auto *knoepfe = new QHBoxLayout;
    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    knoepfe->addWidget(lblMsg, 1);
    btnDel = new QPushButton(QStringLiteral("Daten jetzt löschen"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    // Enabled only while btnDelClick is running, since there is no run to stop at other times.
    btnAbbrechen->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("Zurück"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    knoepfe->addWidget(btnDel);
    knoepfe->addWidget(btnAbbrechen);
    knoepfe->addWidget(Button1);
    lay->addLayout(knoepfe);

    connect(btnDel, &QPushButton::clicked, this, &TFrmDatenLoeschen::btnDelClick);
    connect(btnNamenZeigen, &QPushButton::clicked, this, &TFrmDatenLoeschen::btnNamenZeigenClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, [] {
        if (LoeschChecker)
            LoeschChecker->Abbrechen();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    lblMsg->clear();
    lblMsg->setVisible(true);
    // Pairs with the release in the destructor, so the checker is available for as long as the
    // dialog lives.
    LoeschCheckerSicherstellen(k);
    resize(860, 720);
}

TFrmDatenLoeschen::~TFrmDatenLoeschen()
{
    LoeschCheckerFreigeben();
}

void TFrmDatenLoeschen::showEvent(QShowEvent *e)
{
    // A window can receive several show events. Filling the lists again would reset the boxes and
    // options the user has already changed.
    if (!m_gezeigt) {
        m_gezeigt = true;
        FormShow();
    }
    QDialog::showEvent(e);
}

void TFrmDatenLoeschen::FormShow()
{
    if (!LoeschChecker)
        return;
    // Fills one list and returns whether it got any lines. The first call also triggers the
    // counting if no check has run yet, which is why bar and label are attached beforehand.
    const auto fuellen = [](QListWidget *l, const char *typ, int jahre) {
        QStringList zeilen;
        LoeschChecker->LoeschInfosHolen(QLatin1String(typ), jahre, zeilen);
        l->clear();
        l->addItems(zeilen);
        return l->count() > 0;
    };
    {
        AnzeigeLoesen loesen;
        LoeschChecker->setProgressBar(Progress);
        LoeschChecker->setMSGLabel(lblMsg);
        const std::pair<QCheckBox *, bool> faelle[] = {
            {chbxS1, fuellen(lbxS1, "S", 1)},    {chbxS5, fuellen(lbxS5, "S", 5)},
            {chbxL5, fuellen(lbxL5, "L", 5)},    {chbxS10, fuellen(lbxS10, "S", 10)},
            {chbxS20, fuellen(lbxS20, "S", 20)},
        };
        // A period without due rows gets a box that is both unticked and disabled. If the list for
        // "S" and 10 stays empty, chbxS10 cannot be ticked and btnDelClick skips its run.
        for (const auto &[box, zeilen] : faelle) {
            box->setEnabled(zeilen);
            box->setChecked(zeilen);
        }
    }
    lblMsg->setVisible(true);
    // Keeping the teachers' short codes and names is preselected whenever teacher rows are due;
    // keeping the students' basic data further down is not, so the 20-year run retains it only on
    // request.
    chbxBasisDatenL->setEnabled(chbxL5->isEnabled());
    chbxBasisDatenL->setChecked(chbxL5->isEnabled());
    // Needs both due rows in this period and document management in use.
    chbxDok10->setEnabled(lbxS10->count() > 0 && FDokVerw);
    chbxDok20->setEnabled(lbxS20->count() > 0 && FDokVerw);
    chbxDok20->setChecked(chbxDok20->isEnabled());
    chbxBasisDatenS->setEnabled(chbxS20->isEnabled());
    chbxBasisDatenS->setChecked(false);
}

void TFrmDatenLoeschen::btnDelClick()
{
    if (util::MessageDialog(QStringLiteral("Die markierten Daten werden jetzt endgültig gelöscht!"),
                            util::mtWarning, util::mbOKCancel) != util::mrOk)
        return;
    if (!LoeschChecker)
        return;
    // One call of DatenLoeschen per box. The longer periods include the shorter ones: chbxS10
    // passes {5, 10} and chbxS20 passes {5, 10, 20}, whether or not chbxS5 is ticked.
    struct Lauf
    {
        QCheckBox *box;
        const char *typ;
        TJahreZurueck jahre;
        bool behalten, dok;
    };
    // Document folders only where the options could be offered.
    const Lauf laeufe[] = {
        {chbxS5, "S", {5}, false, false},
        {chbxS10, "S", {5, 10}, false, chbxDok10->isEnabled() && chbxDok10->isChecked()},
        {chbxS20,
         "S",
         {5, 10, 20},
         chbxBasisDatenS->isChecked(),
         chbxDok20->isEnabled() && chbxDok20->isChecked()},
        {chbxS1, "S", {1, 5, 10}, false, false},
        {chbxL5, "L", {5}, chbxBasisDatenL->isChecked(), false},
    };
    QStringList fehler;
    bool abgebrochen = false;
    // Swaps the buttons for the duration of the runs: no second start and no way back through
    // Button1, only the cancel button stays usable.
    btnDel->setEnabled(false);
    Button1->setEnabled(false);
    btnAbbrechen->setEnabled(true);
    {
        AnzeigeLoesen loesen;
        LoeschChecker->setProgressBar(Progress);
        LoeschChecker->setMSGLabel(lblMsg);
        for (const Lauf &l : laeufe) {
            if (!l.box->isChecked() || !l.box->isEnabled())
                continue;
            LoeschChecker->DatenLoeschen(QLatin1String(l.typ), l.jahre, l.behalten, l.dok);
            // Fehler() holds the messages of the last run only, so they have to be collected
            // before the next one starts.
            fehler << LoeschChecker->Fehler();
            // Cancelling ends the whole sequence. Without the break, the next ticked box would
            // start a new run.
            if (LoeschChecker->Abgebrochen()) {
                abgebrochen = true;
                break;
            }
        }
    }
    btnAbbrechen->setEnabled(false);
    btnDel->setEnabled(true);
    Button1->setEnabled(true);
    lblMsg->clear();
    if (abgebrochen)
        fehler.prepend(
            QStringLiteral("Das Löschen wurde abgebrochen; die bis dahin bearbeiteten Personen sind "
                           "vollständig gelöscht."));
    if (!fehler.isEmpty())
        util::ShowMessageList(fehler, QStringLiteral("Nicht gelöschte Daten"));
    // Closes after errors or a cancelled run too, so the now outdated lists are not offered for
    // another deletion.
    accept();
}

// Independent of the ticked boxes: the list covers students and teachers who left 5 or more years
// ago, as the checker supplies them.
void TFrmDatenLoeschen::btnNamenZeigenClick()
{
    QStringList namen;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (LoeschChecker)
        LoeschChecker->NamenHolen(namen);
    // Restored before the message boxes open, otherwise they would appear under the wait cursor.
    // Each setOverrideCursor needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (namen.isEmpty())
        util::MessageDialog(QStringLiteral("Keine Daten gefunden"), util::mtInformation, util::mbOK);
    else
        util::ShowMessageList(namen,
                              QStringLiteral("Bei folgenden Schülern, Schülerinnen und Lehrkräften werden "
                                             "möglicherweise Daten gelöscht"));
}
