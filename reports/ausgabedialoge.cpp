/*
 * Lets the user pick an output device, and in the larger of two modal dialogs also a student set,
 * and writes the choice into a TDruckOptionen. Free functions hold the rules without touching a
 * widget: they build the item list, find the item to preselect for a device, and turn an item's
 * code into a device and flags. A radio button's id is the index of its item in FEintraege, and
 * the code stored there decides the result. The two entry functions at the end pass the options in
 * through SetDruckOptionen(), run the dialog and copy the result back only after OK.
 */
#include "reports/ausgabedialoge.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/modalhook.h"

namespace reports {

namespace {

const QString kScreen = QStringLiteral("Screen");
const QString kPrinter = QStringLiteral("Printer");
const QString kNurDrucker = QStringLiteral("NurDrucker");
const QString kPdf = QStringLiteral("PDF");
const QString kEMail = QStringLiteral("E-Mail");
const QString kSerienEMail = QStringLiteral("Serien-E-Mail");
const QString kVorgabe = QStringLiteral("Vorgabe");

// Optional items shift the positions, so a code has to be looked up: code 2 sits at index 1
// without archiving and at index 2 with it. A code that is not in the list gives -1.
int indexOfCode(const QList<AusgabeEintrag> &items, int code)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).code == code)
            return i;
    return -1;
}

// The factor is 1.0 at 96 dpi. At 144 dpi it is 1.5, so a box with four items gets a minimum
// height of 30 * 4 * 1.5 = 180 pixels.
double pixelScale(const QWidget *w)
{
    return w->logicalDpiY() / 96.0;
}

void centreOnScreen(QWidget *w)
{
    if (QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
        // For a window, frameGeometry() includes title bar and borders, and move() places that
        // same outer frame, so both must be used together for the window to be centred as a whole.
        QRect frame = w->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        w->move(frame.topLeft());
    }
}

// Rebuilds the radio buttons of a device group from the item list.
void radiosAufbauen(QWidget *owner, QVBoxLayout *layout, QButtonGroup *group,
                    const QList<AusgabeEintrag> &items)
{
    // buttons() returns its list by value, so the group may change inside the loop. Deleting a
    // button also removes it from the layout.
    for (QAbstractButton *b : group->buttons()) {
        group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i).text, owner);
        // The explicit id is the item's index, which the dialogs later pass to FEintraege.at().
        // Ids that Qt assigns itself are negative and would read as no choice.
        group->addButton(r, i);
        layout->addWidget(r);
    }
}

} // namespace

// The comparison is case-sensitive. "Vorgabe", the result of code 5, is not in the list, so
// options carrying it count as non-standard when they are set again.
bool IstStandardGeraet(const QString &device)
{
    return device == kScreen || device == kPdf || device == kPrinter || device == kNurDrucker ||
           device == kEMail || device == kSerienEMail;
}

// The codes carry the meaning, not the positions. Code 2 stands behind both printer texts, with
// and without archiving, so SelgrpErgebnis() does not need to know the flags. The device name is
// used only for the label of code 5.
QList<AusgabeEintrag> SelgrpEintraege(bool mitArchivierung, bool zeugnisArchivierung, bool normaleMail,
                                      bool serienmail, bool nonStdDevice, const QString &device)
{
    QList<AusgabeEintrag> items{{QStringLiteral("erst Vorschau"), 0}};
    if (mitArchivierung) {
        items.append({QStringLiteral("Drucker mit Archivierung"), 1});
        items.append({QStringLiteral("Drucker ohne Archivierung"), 2});
        items.append({QStringLiteral("nur Archivierung (in Dokumentenverwaltung)"), 4});
    } else {
        items.append({QStringLiteral("sofort zum Drucker senden"), 2});
    }
    if (zeugnisArchivierung)
        items.append({QStringLiteral("Archivierung in Zeugnisverzeichnis"), 7});
    if (normaleMail)
        items.append({QStringLiteral("als E-Mail versenden"), 3});
    if (serienmail)
        items.append({QStringLiteral("als Serien-E-Mail versenden"), 6});
    if (nonStdDevice)
        items.append({QStringLiteral("Report-Voreinstellung (%1)").arg(device), 5});
    return items;
}

// Chooses a code first and then looks up its position; nonStdDevice wins over the name. If the
// list lacks the code, the preview item is taken: "PDF" asks for code 4, which exists only with
// archiving, so without it the result is index 0.
int SelgrpVorauswahl(const QList<AusgabeEintrag> &items, const QString &device, bool nonStdDevice)
{
    int code = 1; // any other device
    if (nonStdDevice)
        code = 5;
    else if (device == kScreen)
        code = 0;
    else if (device == kPrinter)
        code = indexOfCode(items, 1) >= 0 ? 1 : 2;
    else if (device == kNurDrucker)
        code = 2;
    else if (device == kEMail)
        code = 3;
    else if (device == kPdf)
        code = 4;
    const int index = indexOfCode(items, code);
    return index >= 0 ? index : indexOfCode(items, 0);
}

// Both archive flags are cleared first because the options may still carry them from an earlier
// choice. Codes 4 and 7 both give "PDF" and differ only in InZeugnisDir. An unknown code keeps the
// device, but the flags and IsAborted are still reset.
void SelgrpErgebnis(int code, TDruckOptionen &options)
{
    options.InDokverw = false;
    options.InZeugnisDir = false;
    switch (code) {
    case 0:
        options.AusgabeGeraet = kScreen;
        break;
    case 1:
        options.AusgabeGeraet = kPrinter;
        options.InDokverw = true;
        break;
    case 2:
        options.AusgabeGeraet = kNurDrucker;
        break;
    case 3:
        options.AusgabeGeraet = kEMail;
        break;
    case 4:
        options.AusgabeGeraet = kPdf;
        options.InDokverw = true;
        break;
    // The result is this fixed word, not the device name that the item's label shows.
    case 5:
        options.AusgabeGeraet = kVorgabe;
        break;
    case 6:
        options.AusgabeGeraet = kSerienEMail;
        break;
    case 7:
        options.AusgabeGeraet = kPdf;
        options.InDokverw = true;
        options.InZeugnisDir = true;
        break;
    default:
        break;
    }
    options.IsAborted = false;
}

// The first two items are unconditional, which lets AusgabeDlgVorauswahl() return positions
// directly.
QList<AusgabeEintrag> AusgabeDlgEintraege(bool normaleMail, bool serienmail)
{
    QList<AusgabeEintrag> items{{QStringLiteral("erst Vorschau"), 0},
                                {QStringLiteral("sofort zum Drucker senden"), 2}};
    if (normaleMail)
        items.append({QStringLiteral("als E-Mail versenden"), 3});
    if (serienmail)
        items.append({QStringLiteral("als Serien-E-Mail versenden"), 6});
    return items;
}

// Returns positions, not codes: "Printer" gives index 1, and the item there has code 2.
// "NurDrucker" has no branch and gives -1.
int AusgabeDlgVorauswahl(const QList<AusgabeEintrag> &items, const QString &device)
{
    if (device == kScreen)
        return 0;
    if (device == kPrinter)
        return 1;
    // A third item exists only if a mail item was added. Index 2 is the single e-mail as long as
    // serial mail is not offered alone, which AusgabeGeraetWaehlen() ensures.
    if (device == kEMail && items.size() > 2)
        return 2;
    return -1;
}

// Unlike SelgrpErgebnis(), this leaves InDokverw and InZeugnisDir as they came in; the short
// dialog has no archive items.
void AusgabeDlgErgebnis(int code, TDruckOptionen &options)
{
    switch (code) {
    case 0:
        options.AusgabeGeraet = kScreen;
        break;
    case 2:
        options.AusgabeGeraet = kNurDrucker;
        break;
    case 3:
        options.AusgabeGeraet = kEMail;
        break;
    case 6:
        options.AusgabeGeraet = kSerienEMail;
        break;
    default:
        break;
    }
    options.IsAborted = false;
}

// ---------------------------------------------------------------------------------------------

TSelgrpDlg::TSelgrpDlg(bool mitArchivierung, bool zeugnisArchivierung, bool normaleMail, bool serienmail,
                       QWidget *parent)
    : QDialog(parent), FMitArchivierung(mitArchivierung), FZeugnisArchivierung(zeugnisArchivierung),
      FNormaleMail(normaleMail), FSerienmail(serienmail)
{
    setObjectName(QStringLiteral("SelgrpDlg"));
    setWindowTitle(QStringLiteral("Auswahl"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    m_geraetBox = new QGroupBox(QStringLiteral("Ausgabe..."), this);
    m_geraetLayout = new QVBoxLayout(m_geraetBox);
    m_geraete = new QButtonGroup(this);

    m_gruppeBox = new QGroupBox(QStringLiteral("Ausgabe für..."), this);
    auto *gruppeLayout = new QVBoxLayout(m_gruppeBox);
    m_gruppen = new QButtonGroup(this);
    // A text's position becomes its button id, and Ergebnis() casts that id to TSchuelerMenge. The
    // order here must therefore match the enum's values 0, 1 and 2.
    const QStringList gruppen{QStringLiteral("den ausgewählten Schüler"),
                              QStringLiteral("die Schüler, bei denen das Markierungshäkchen gesetzt ist"),
                              QStringLiteral("die ganze Gruppe")};
    for (int i = 0; i < gruppen.size(); ++i) {
        auto *r = new QRadioButton(gruppen.at(i), m_gruppeBox);
        m_gruppen->addButton(r, i);
        gruppeLayout->addWidget(r);
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAbbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_geraetBox);
    layout->addSpacing(10);
    layout->addWidget(m_gruppeBox);
    layout->addSpacing(10);
    layout->addWidget(buttons);
    // Gives the dialog a complete list even before SetDruckOptionen() is called; FNonStdDevice is
    // still false at this point.
    listeAufbauen();
}

// FNonStdDevice must be set before the rebuild, since it decides whether the item with code 5
// exists. For a device named "Fach2" the list ends with "Report-Voreinstellung (Fach2)", and that
// item is preselected.
void TSelgrpDlg::SetDruckOptionen(const TDruckOptionen &options)
{
    FDruckOptionen = options;
    FDruckOptionen.IsAborted = false;
    FNonStdDevice = !IstStandardGeraet(options.AusgabeGeraet);
    listeAufbauen();
}

// The preselection has to come last because rebuilding the device buttons drops the earlier
// choice. The student set buttons are not rebuilt, so a SchuelerMenge value without a button
// leaves the previous one checked.
void TSelgrpDlg::listeAufbauen()
{
    FEintraege = SelgrpEintraege(FMitArchivierung, FZeugnisArchivierung, FNormaleMail, FSerienmail,
                                 FNonStdDevice, FDruckOptionen.AusgabeGeraet);
    radiosAufbauen(m_geraetBox, m_geraetLayout, m_geraete, FEintraege);
    const double scale = pixelScale(this);
    m_geraetBox->setMinimumHeight(qRound(30 * FEintraege.size() * scale));
    m_gruppeBox->setMinimumHeight(qRound(3 * 30 * scale));
    GeraetWaehlen(SelgrpVorauswahl(FEintraege, FDruckOptionen.AusgabeGeraet, FNonStdDevice));
    GruppeWaehlen(static_cast<int>(FDruckOptionen.SchuelerMenge));
}

int TSelgrpDlg::GewaehltesGeraet() const
{
    return m_geraete->checkedId();
}

// An index without a button is ignored and the current choice stays.
void TSelgrpDlg::GeraetWaehlen(int index)
{
    if (QAbstractButton *b = m_geraete->button(index))
        b->setChecked(true);
}

int TSelgrpDlg::GewaehlteGruppe() const
{
    return m_gruppen->checkedId();
}

void TSelgrpDlg::GruppeWaehlen(int index)
{
    if (QAbstractButton *b = m_gruppen->button(index))
        b->setChecked(true);
}

// Works on a copy, so it can be called while the dialog is open without changing it. With no
// button checked, the stored student set or device is kept, but the archive flags are false even
// then. IsAborted is false here even after a cancel; only DruckOptionen() shows the cancel.
TDruckOptionen TSelgrpDlg::Ergebnis() const
{
    TDruckOptionen options = FDruckOptionen;
    if (GewaehlteGruppe() >= 0)
        options.SchuelerMenge = static_cast<TSchuelerMenge>(GewaehlteGruppe());
    options.InDokverw = false;
    options.InZeugnisDir = false;
    if (GewaehltesGeraet() >= 0)
        SelgrpErgebnis(FEintraege.at(GewaehltesGeraet()).code, options);
    options.IsAborted = false;
    return options;
}

// accept() and reject() both end here. The options are stored before QDialog::done() because that
// call emits the closing signals, and connected slots should already find the final values. A
// cancel changes nothing but IsAborted.
void TSelgrpDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        FDruckOptionen = Ergebnis();
    } else {
        FDruckOptionen.IsAborted = true;
    }
    QDialog::done(result);
}

// The size is fitted before centring, since the position depends on it. Both happen on showing
// because the list may have been rebuilt after construction.
void TSelgrpDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adjustSize();
    centreOnScreen(this);
}

// ---------------------------------------------------------------------------------------------

TfrmAusgabeDlg::TfrmAusgabeDlg(bool normaleMail, bool serienmail, QWidget *parent)
    : QDialog(parent), FNormaleMail(normaleMail), FSerienmail(serienmail)
{
    setObjectName(QStringLiteral("frmAusgabeDlg"));
    setWindowTitle(QStringLiteral("Auswahl"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *box = new QGroupBox(QStringLiteral("Ausgabe..."), this);
    m_geraetLayout = new QVBoxLayout(box);
    m_geraete = new QButtonGroup(this);
    // This list depends only on the two flags, so unlike in TSelgrpDlg it is built once and
    // SetDruckOptionen() leaves it alone.
    FEintraege = AusgabeDlgEintraege(FNormaleMail, FSerienmail);
    radiosAufbauen(box, m_geraetLayout, m_geraete, FEintraege);
    box->setMinimumHeight(qRound(30 * FEintraege.size() * pixelScale(this)));

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAbbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // idClicked is emitted for user clicks, not for setChecked(), which is why GeraetWaehlen()
    // enables the button itself.
    connect(m_geraete, &QButtonGroup::idClicked, this, [this] { m_ok->setEnabled(true); });
    m_ok->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

void TfrmAusgabeDlg::SetDruckOptionen(const TDruckOptionen &options)
{
    FDruckOptionen = options;
    FDruckOptionen.IsAborted = false;
    const int index = AusgabeDlgVorauswahl(FEintraege, options.AusgabeGeraet);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while an earlier choice is cleared and restored before the new one is set.
    m_geraete->setExclusive(false);
    for (QAbstractButton *b : m_geraete->buttons())
        b->setChecked(false);
    m_geraete->setExclusive(true);
    // Index -1 matches no button and changes nothing; the next line then disables "OK".
    GeraetWaehlen(index);
    m_ok->setEnabled(GewaehltesGeraet() >= 0);
}

int TfrmAusgabeDlg::GewaehltesGeraet() const
{
    return m_geraete->checkedId();
}

void TfrmAusgabeDlg::GeraetWaehlen(int index)
{
    if (QAbstractButton *b = m_geraete->button(index)) {
        b->setChecked(true);
        m_ok->setEnabled(true);
    }
}

bool TfrmAusgabeDlg::OkAktiv() const
{
    return m_ok->isEnabled();
}

// Without a chosen item this is a plain copy of the stored options, including their IsAborted
// value.
TDruckOptionen TfrmAusgabeDlg::Ergebnis() const
{
    TDruckOptionen options = FDruckOptionen;
    if (GewaehltesGeraet() >= 0)
        AusgabeDlgErgebnis(FEintraege.at(GewaehltesGeraet()).code, options);
    return options;
}

// Accepting without a choice returns before QDialog::done(), so the dialog stays open and the
// stored options do not change.
void TfrmAusgabeDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        if (GewaehltesGeraet() < 0)
            return; // "OK" needs a chosen item
        FDruckOptionen = Ergebnis();
    } else {
        FDruckOptionen.IsAborted = true;
    }
    QDialog::done(result);
}

void TfrmAusgabeDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    adjustSize();
    centreOnScreen(this);
}

// ---------------------------------------------------------------------------------------------

bool AusgabeGeraetUndGruppeWaehlen(bool mitArchivierung, bool zeugnisArchivierung, bool mitEMail,
                                   TDruckOptionen &options, bool mitSerienEMail, QWidget *parent)
{
    TSelgrpDlg dlg(mitArchivierung, zeugnisArchivierung, mitEMail, mitEMail && mitSerienEMail, parent);
    dlg.SetDruckOptionen(options);
    // The dialog marks a cancel only in its own copy. The caller's options stay untouched,
    // IsAborted included, so the false return is the only sign.
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    options = dlg.Ergebnis();
    return true;
}

// Serial mail comes before single mail in this parameter list, the reverse of the function above.
// Both are bool, so swapped arguments compile without an error.
bool AusgabeGeraetWaehlen(TDruckOptionen &options, bool mitSerienEMail, bool mitEMail, QWidget *parent)
{
    TfrmAusgabeDlg dlg(mitEMail, mitEMail && mitSerienEMail, parent);
    dlg.SetDruckOptionen(options);
    // Without a chosen item Ergebnis() would hand back the old device, so that case is treated
    // like a cancel.
    if (ui::execModal(&dlg) != QDialog::Accepted || dlg.GewaehltesGeraet() < 0)
        return false;
    options = dlg.Ergebnis();
    return true;
}

} // namespace reports
