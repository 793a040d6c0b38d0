/*
 * Builds each dialog on the stack, runs it through ui::execModal and turns the final state of its
 * widgets into the script's value. The constructors only lay out widgets; the free functions split
 * the option list, position the window and, once the modal loop has ended, read the widgets back
 * through the accessors while the dialog still exists. An empty option list returns before a
 * dialog is built. What closing without OK yields differs by function: the default, the current
 * selection, an empty or marker text, -1 or false. The date-with-times dialog also keeps state
 * between calls in the per-user settings, loaded before it is shown and stored after OK.
 */
#include "reports/skript/eingabedialoge.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/util/registry.h"
#include "core/util/tokens.h"
#include "formula/functions/datetimeutil.h"
#include "formula/variant.h"
#include "reports/explorer/zeichensatzwahl.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports::skript {

namespace eingabedialoge {

// The window the date and font dialogs centre on: the owner's top-level window, else the active one.
QWidget *hauptfenster(QWidget *owner)
{
    if (owner)
        return owner->window();
    // Null when no window of the application is active; zentrieren then falls back to the screen.
    return QApplication::activeWindow();
}

// The screen the reference widget is on, else the primary one. The result can be null when there
// is no screen, so callers test it.
QScreen *bildschirm(QWidget *bezug)
{
    if (bezug && bezug->screen())
        return bezug->screen();
    return QGuiApplication::primaryScreen();
}

// Centres the dialog on the reference widget's window, or on the screen when there is none.
void zentrieren(QDialog &dlg, QWidget *bezug)
{
    QRect ziel;
    // Callers that pass nullptr here want the middle of the screen even if the dialog has a
    // parent; the parent then only decides which screen. With neither a window nor a screen the
    // dialog keeps its position.
    if (bezug)
        ziel = bezug->window()->frameGeometry();
    else if (QScreen *s = bildschirm(dlg.parentWidget()))
        ziel = s->availableGeometry();
    else
        return;
    // The size must be settled by now (adjustSize or resize), because only the top left corner is
    // moved. A 300 x 140 dialog on an available area of 1920 x 1040 at 0,0 has the target centre
    // 959,519 and lands at 810,450.
    QRect r = dlg.frameGeometry();
    r.moveCenter(ziel.center());
    dlg.move(r.topLeft());
}

// Changing a window flag hides a widget that is already visible, so this is called from the
// constructors, before the dialog is shown.
void obenHalten(QDialog &dlg)
{
    dlg.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

QDialogButtonBox *okUndAbbrechen(QDialog *dlg)
{
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    // The caption is set by hand so that it is German whatever translation Qt has loaded.
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return knoepfe;
}

// Without a Cancel button the dialog can still be rejected by Escape or by closing the window, so
// each caller decides whether the result of execModal matters.
QDialogButtonBox *nurOk(QDialog *dlg)
{
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok, dlg);
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    return knoepfe;
}

int textBreite(const QFont &schrift, const QString &text)
{
    return QFontMetrics(schrift).horizontalAdvance(text);
}

// Width rule of the radio and multiple selections: room for the prompt and the widest item.
int auswahlBreite(const QWidget &w, const QString &prompt, const QStringList &optionen)
{
    // The prompt gets 20 pixels of slack, an item 10, and 35 are added at the end. A prompt of 260
    // and a widest item of 240 give max(280, 250) + 35 = 315; short texts end at the minimum of
    // 210 + 35 = 245.
    int breitestes = 0;
    for (const QString &o : optionen)
        breitestes = qMax(breitestes, textBreite(w.font(), o));
    return qMax(qMax(210, textBreite(w.font(), prompt) + 20), breitestes + 10) + 35;
}

// Scale relative to 96 dpi: a screen with 120 dpi gives 1.25. Without a screen the size stays
// unscaled.
double dpiFaktor(const QWidget &w)
{
    const QScreen *s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInch() / 96.0 : 1.0;
}

// Uses the same short format as datumsfeld, so a returned text looks like the date in the short
// date field. An invalid date gives an empty text.
QString kurzesDatum(const QDate &d)
{
    return d.toString(formula::formatSettings().shortDateFormat);
}

// Fixed to German, so month and day names do not depend on the system's language.
QLocale deutsch()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

QDateEdit *datumsfeld(QWidget *parent, bool lang)
{
    auto *f = new QDateEdit(parent);
    // Must come before the calendarWidget call below, which returns null as long as the popup is
    // switched off.
    f->setCalendarPopup(true);
    f->setLocale(deutsch());
    f->setDisplayFormat(lang ? deutsch().dateFormat(QLocale::LongFormat)
                             : formula::formatSettings().shortDateFormat);
    if (auto *k = f->calendarWidget())
        k->setFirstDayOfWeek(Qt::Monday);
    return f;
}

QTimeEdit *zeitfeld(QWidget *parent)
{
    auto *f = new QTimeEdit(parent);
    f->setDisplayFormat(QStringLiteral("HH:mm"));
    return f;
}

// The time fields show only HH:mm, but a QTimeEdit keeps the seconds it was given. 14:37:52
// becomes 14:37:00, so the value returned is the one the user saw.
QTime ohneSekunden(const QTime &t)
{
    return QTime(t.hour(), t.minute());
}

} // namespace eingabedialoge

// With ';' as separator, " A; B;;C" gives " A" and "B", or "A" and "B" with alleTrimmen; "C" is
// lost behind the empty item. Since the list stops there and skips nothing, a position in the
// result is also the item's position in the text.
QStringList OptionenTeilen(const QString &liste, QChar trenner, bool alleTrimmen)
{
    QStringList optionen;
    QString eintrag = FirstToken(liste, trenner);
    if (alleTrimmen)
        eintrag = eintrag.trimmed();
    while (!eintrag.isEmpty()) {
        optionen << eintrag;
        // The arguments are the same in every round, so the loop relies on the position that the
        // token functions carry on from FirstToken. The trimming also makes an item of blanks only
        // end the list.
        eintrag = NextToken(liste, trenner).trimmed();
    }
    return optionen;
}

// ---- text input --------------------------------------------------------------------------------

TfrmTexteingabe::TfrmTexteingabe(const QString &prompt, const QString &vorgabe, QWidget *parent)
    : QDialog(parent), m_eingabe(new QLineEdit(vorgabe, this))
{
    setObjectName(QStringLiteral("TfrmTexteingabe"));
    setWindowTitle(QStringLiteral("Texteingabe"));
    auto *lay = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    // The prompt stays on one line, which is why the input field below is made at least as wide as
    // the prompt.
    label->setWordWrap(false);
    lay->addWidget(label);
    m_eingabe->setObjectName(QStringLiteral("edEingabe"));
    m_eingabe->setMinimumWidth(qMax(300, eingabedialoge::textBreite(font(), prompt)));
    lay->addWidget(m_eingabe);
    lay->addWidget(new QLabel(QStringLiteral("Übernehmen mit <Enter> oder <Ok>"), this));
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // A button with the destructive role triggers neither accepted nor rejected of the box. Its
    // own connection below ends the dialog with EingabeAbgebrochen, which keeps it apart from
    // Escape and the window's close button.
    m_abbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::DestructiveRole);
    m_abbrechen->setObjectName(QStringLiteral("btnAbort"));
    // Makes Enter in the input field press Ok, as the label above promises.
    knoepfe->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, [this] { done(EingabeAbgebrochen); });
    lay->addWidget(knoepfe);
    eingabedialoge::obenHalten(*this);
}

QString StringInputDialog(QWidget *owner, const QString &prompt, const QString &vorgabe)
{
    TfrmTexteingabe dlg(prompt, vorgabe, owner);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, owner);
    // Three outcomes: OK returns the text, even an empty one; the Abort button returns the word
    // "Exit"; Escape or closing the window ends with Rejected and returns the default unchanged.
    switch (ui::execModal(&dlg)) {
    case QDialog::Accepted:
        return dlg.Eingabe()->text();
    case EingabeAbgebrochen:
        return QStringLiteral("Exit");
    default:
        return vorgabe;
    }
}

// ---- plain-text editor -------------------------------------------------------------------------

TfrmTextEditor::TfrmTextEditor(const QString &vorgabe, QWidget *parent)
    : QDialog(parent), m_editor(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TfrmTextEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    auto *lay = new QVBoxLayout(this);
    m_editor->setObjectName(QStringLiteral("mmText"));
    m_editor->setPlainText(vorgabe);
    lay->addWidget(m_editor);
    lay->addWidget(eingabedialoge::okUndAbbrechen(this));
    resize(480, 360);
}

QString EditPlainTextDialog(QWidget *owner, const QString &vorgabe)
{
    // Line breaks of the default may be CR LF, LF or CR; the editor shows them as lines.
    QString text = vorgabe;
    // CR LF has to be replaced first. If single CRs went first, each CR LF would turn into two
    // line feeds and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TfrmTextEditor dlg(text, owner);
    // Cancelling returns an empty text, not the default.
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    QString bearbeitet = dlg.Editor()->toPlainText();
    // A closing line break ends the last line; it adds no empty line of its own.
    if (bearbeitet.endsWith(QLatin1Char('\n')))
        bearbeitet.chop(1);
    // An emptied editor returns an empty text instead of a single CR LF, so the script receives
    // the same as after Cancel.
    if (bearbeitet.isEmpty())
        return {};
    // Every line ends with CR LF, the last one too: "a\nb" and "a\nb\n" both become "a\r\nb\r\n",
    // while "a\n\n" keeps its empty line as "a\r\n\r\n".
    QString ergebnis;
    for (const QString &zeile : bearbeitet.split(QLatin1Char('\n')))
        ergebnis += zeile + QStringLiteral("\r\n");
    return ergebnis;
}

// ---- list selection ----------------------------------------------------------------------------

TfrmListenAuswahl::TfrmListenAuswahl(const QString &prompt, const QStringList &optionen,
                                     const QString &vorgabe, QWidget *parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_liste(new QComboBox(this))
{
    setObjectName(QStringLiteral("TfrmListenAuswahl"));
    setWindowTitle(QStringLiteral("Auswahl"));
    QFont fett = m_prompt->font();
    fett.setBold(true);
    m_prompt->setFont(fett);
    m_liste->setObjectName(QStringLiteral("cbListe"));
    // The user may type a text that is not among the options; NoInsert keeps such a text out of
    // the list itself.
    m_liste->setEditable(true);
    m_liste->setInsertPolicy(QComboBox::NoInsert);
    m_liste->addItems(optionen);
    // Has to follow addItems, because filling an empty combo box selects its first item and would
    // overwrite the text. The default need not be one of the options.
    m_liste->setEditText(vorgabe.isEmpty() && !optionen.isEmpty() ? optionen.first() : vorgabe);

    // A long prompt widens the window; the list keeps 15 pixels on each side, the prompt on its left edge.
    int breite = 300;
    // Measured in the bold font the label is drawn with. A prompt of 420 pixels makes the window
    // 450 and the list 420 wide; up to 300 the window stays at 300.
    const int promptBreite = eingabedialoge::textBreite(fett, prompt);
    if (promptBreite > breite)
        breite = promptBreite + 30;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(15, 12, 15, 12);
    lay->addWidget(m_prompt);
    m_liste->setFixedWidth(breite - 30);
    lay->addWidget(m_liste, 0, Qt::AlignHCenter);
    lay->addWidget(eingabedialoge::nurOk(this));
    setFixedWidth(breite);
    eingabedialoge::obenHalten(*this);
}

QString SelectFromListDialog(QWidget *owner, const QString &caption, const QString &liste,
                             const QString &vorgabe, QChar trenner)
{
    const QStringList optionen = OptionenTeilen(liste, trenner, false);
    // Without options no dialog appears and the default is the answer.
    if (optionen.isEmpty())
        return vorgabe;
    TfrmListenAuswahl dlg(caption, optionen, vorgabe, owner);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, nullptr);
    // The result is ignored on purpose of the return below: OK, Escape and closing the window all
    // give the text that stands in the field at that moment.
    ui::execModal(&dlg);
    return dlg.Liste()->currentText();
}

// ---- radio selection ---------------------------------------------------------------------------

TfrmOptionsAuswahl::TfrmOptionsAuswahl(const QString &prompt, const QStringList &optionen, bool skaliert,
                                       QWidget *parent)
    : QDialog(parent), m_gruppe(new QGroupBox(prompt, this))
{
    setObjectName(QStringLiteral("TfrmOptionsAuswahl"));
    setWindowTitle(QStringLiteral("Auswahl"));
    auto *lay = new QVBoxLayout(this);
    m_gruppe->setObjectName(QStringLiteral("rgOptionen"));
    auto *gruppenLay = new QVBoxLayout(m_gruppe);
    for (const QString &o : optionen) {
        // The group box as common parent makes the buttons exclude one another, so at most one is
        // checked.
        auto *k = new QRadioButton(o, m_gruppe);
        gruppenLay->addWidget(k);
        m_knoepfe << k;
    }
    // With the first option preselected, Gewaehlt returns -1 only when there are no buttons at
    // all.
    if (!m_knoepfe.isEmpty())
        m_knoepfe.first()->setChecked(true);
    lay->addWidget(m_gruppe);
    auto *knoepfe = eingabedialoge::nurOk(this);
    lay->addWidget(knoepfe);
    eingabedialoge::obenHalten(*this);

    const int breite = eingabedialoge::auswahlBreite(*this, prompt, optionen);
    const int n = int(optionen.size());
    // Four options give a height of 4 * 25 + 80 = 180, which at 120 dpi becomes 225. Unscaled, it
    // is 100 plus the height of the button row.
    if (skaliert) {
        const double f = eingabedialoge::dpiFaktor(*this);
        resize(int(breite * f), int((n * 25 + 80) * f));
    } else {
        resize(breite, n * 25 + knoepfe->sizeHint().height());
    }
}

int TfrmOptionsAuswahl::Gewaehlt() const
{
    for (int i = 0; i < m_knoepfe.size(); ++i)
        if (m_knoepfe[i]->isChecked())
            return i;
    return -1;
}

// Trims the first option too, and returns the option's text. The result of execModal is not looked
// at, so closing the window also returns the checked option; only an empty list gives an empty
// text.
QString SelectStringDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner)
{
    const QStringList optionen = OptionenTeilen(liste, trenner, true);
    if (optionen.isEmpty())
        return {};
    TfrmOptionsAuswahl dlg(prompt, optionen, true, owner);
    eingabedialoge::zentrieren(dlg, nullptr);
    ui::execModal(&dlg);
    const int i = dlg.Gewaehlt();
    return i >= 0 ? optionen[i] : QString();
}

// Returns the position from 0 instead of the text. Unlike SelectStringDialog it tells a cancelled
// dialog apart: that gives -1, as does an empty list.
int SelectOptionDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner)
{
    const QStringList optionen = OptionenTeilen(liste, trenner, false);
    if (optionen.isEmpty())
        return -1;
    TfrmOptionsAuswahl dlg(prompt, optionen, false, owner);
    eingabedialoge::zentrieren(dlg, nullptr);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return -1;
    return dlg.Gewaehlt();
}

// ---- multiple selection ------------------------------------------------------------------------

TfrmMehrfachAuswahl::TfrmMehrfachAuswahl(const QString &prompt, const QStringList &optionen, QWidget *parent)
    : QDialog(parent), m_liste(new QListWidget(this))
{
    setObjectName(QStringLiteral("TfrmMehrfachAuswahl"));
    setWindowTitle(QStringLiteral("Mehrfachauswahl"));
    auto *lay = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    QFont fett = label->font();
    fett.setBold(true);
    label->setFont(fett);
    lay->addWidget(label);
    m_liste->setObjectName(QStringLiteral("clbOptionen"));
    for (const QString &o : optionen) {
        auto *it = new QListWidgetItem(o, m_liste);
        // Sets the complete flags, leaving out editing. The check box is drawn only once a check
        // state exists, so the next line is needed although it sets "unchecked".
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        it->setCheckState(Qt::Unchecked);
    }
    // With this policy the list shows the actions added to it as its context menu; no menu has to
    // be built.
    m_liste->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *alle = new QAction(QStringLiteral("Alle Aktivieren"), m_liste);
    alle->setObjectName(QStringLiteral("actAlleAn"));
    auto *keine = new QAction(QStringLiteral("Alle deAktivieren"), m_liste);
    keine->setObjectName(QStringLiteral("actAlleAus"));
    connect(alle, &QAction::triggered, this, [this] { AlleSetzen(true); });
    connect(keine, &QAction::triggered, this, [this] { AlleSetzen(false); });
    m_liste->addAction(alle);
    m_liste->addAction(keine);
    lay->addWidget(m_liste);
    auto *knoepfe = eingabedialoge::nurOk(this);
    lay->addWidget(knoepfe);
    eingabedialoge::obenHalten(*this);

    // Height for every item up to 80 % of the screen; the list scrolls beyond.
    const int panels = label->sizeHint().height() + knoepfe->sizeHint().height() + 2 * lay->spacing() +
                       lay->contentsMargins().top() + lay->contentsMargins().bottom();
    // Sixty options at 18 pixels plus 90 for the panels would need 1170; on a screen with 1040
    // available pixels the height is cut to 832. The screen is taken from the parent, as in
    // zentrieren, so the limit belongs to the screen the dialog appears on.
    int hoehe = int(optionen.size()) * 18 + panels;
    if (const QScreen *s = eingabedialoge::bildschirm(parent))
        hoehe = qMin(hoehe, int(s->availableGeometry().height() * 0.8));
    resize(eingabedialoge::auswahlBreite(*this, prompt, optionen), hoehe);
}

void TfrmMehrfachAuswahl::AlleSetzen(bool an)
{
    for (int i = 0; i < m_liste->count(); ++i)
        m_liste->item(i)->setCheckState(an ? Qt::Checked : Qt::Unchecked);
}

QList<int> TfrmMehrfachAuswahl::Markiert() const
{
    QList<int> l;
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            l << i;
    return l;
}

// The list returned is never empty: a single marker text stands for "no options", "nothing ticked"
// or "cancelled". Otherwise it holds the ticked options' texts in list order.
QStringList MehrFachAuswahlDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner)
{
    const QStringList optionen = OptionenTeilen(liste, trenner, false);
    if (optionen.isEmpty())
        return {QStringLiteral("Nichts gewählt")};
    TfrmMehrfachAuswahl dlg(prompt, optionen, owner);
    eingabedialoge::zentrieren(dlg, nullptr);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {QStringLiteral("ABGebrochen")};
    QStringList gewaehlt;
    for (int i : dlg.Markiert())
        gewaehlt << optionen[i];
    if (gewaehlt.isEmpty())
        gewaehlt << QStringLiteral("Nichts gewählt");
    return gewaehlt;
}

// Returns positions instead of texts. Ticking the first and third option gives "-0-2-", nothing
// ticked or no options gives "-", and cancelling gives an empty text. As each number has a dash on
// both sides, a search for "-2-" does not hit "-12-".
QString MehrFachAuswahlExDialog(QWidget *owner, const QString &prompt, const QString &liste, QChar trenner)
{
    const QStringList optionen = OptionenTeilen(liste, trenner, false);
    if (optionen.isEmpty())
        return QStringLiteral("-");
    TfrmMehrfachAuswahl dlg(prompt, optionen, owner);
    eingabedialoge::zentrieren(dlg, nullptr);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    QString ergebnis = QStringLiteral("-");
    for (int i : dlg.Markiert())
        ergebnis += QString::number(i) + QLatin1Char('-');
    return ergebnis;
}

// ---- calendar ----------------------------------------------------------------------------------

TfrmKalender::TfrmKalender(const QString &caption, const QDate &start, QWidget *parent)
    : QDialog(parent), m_kalender(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("TfrmKalender"));
    setWindowTitle(caption);
    auto *lay = new QVBoxLayout(this);
    m_kalender->setObjectName(QStringLiteral("calDatum"));
    m_kalender->setLocale(eingabedialoge::deutsch());
    m_kalender->setFirstDayOfWeek(Qt::Monday);
    m_kalender->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    QTextCharFormat rot;
    rot.setForeground(Qt::red);
    m_kalender->setWeekdayTextFormat(Qt::Saturday, rot);
    m_kalender->setWeekdayTextFormat(Qt::Sunday, rot);
    m_kalender->setSelectedDate(start);
    lay->addWidget(m_kalender);
    // A double click or Enter on a day takes it at once, without the OK button.
    connect(m_kalender, &QCalendarWidget::activated, this, &QDialog::accept);
    lay->addWidget(eingabedialoge::okUndAbbrechen(this));
}

QString PickDatumDialog(QWidget *owner, const QString &caption, const QString &datum)
{
    // Today remains the start when the text is blank or cannot be read as a date; otherwise
    // textToDate delivers a day number that is converted back to a date. Cancelling returns an
    // empty text, not the date passed in.
    QDate start = QDate::currentDate();
    double tage = 0;
    if (!datum.trimmed().isEmpty() && formula::textToDate(datum.trimmed(), tage))
        start = formula::dt::toDateTime(tage).date();
    TfrmKalender dlg(caption, start, owner);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, eingabedialoge::hauptfenster(owner));
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    return eingabedialoge::kurzesDatum(dlg.Kalender()->selectedDate());
}

// ---- "Datum wählen" ----------------------------------------------------------------------------

TfrmDatumWaehlen::TfrmDatumWaehlen(const QString &hinweis, bool mitZeit, QWidget *parent)
    : QDialog(parent), m_datum(eingabedialoge::datumsfeld(this, true))
{
    setObjectName(QStringLiteral("TfrmDatumWaehlen"));
    setWindowTitle(QStringLiteral("Datum wählen"));
    auto *lay = new QVBoxLayout(this);
    auto *label = new QLabel(hinweis, this);
    label->setWordWrap(true);
    lay->addWidget(label);
    // Date and time come from one reading of the clock, so they fit together even around midnight.
    const QDateTime jetzt = QDateTime::currentDateTime();
    m_datum->setObjectName(QStringLiteral("dtpDatum"));
    m_datum->setDate(jetzt.date());
    auto *zeile = new QHBoxLayout;
    zeile->addWidget(m_datum, 1);
    // Without a time the field is not created and Zeit() stays null; only callers that passed
    // mitZeit may use it.
    if (mitZeit) {
        m_zeit = eingabedialoge::zeitfeld(this);
        m_zeit->setObjectName(QStringLiteral("dtpZeit"));
        m_zeit->setTime(eingabedialoge::ohneSekunden(jetzt.time()));
        zeile->addWidget(m_zeit);
    }
    lay->addLayout(zeile);
    lay->addWidget(eingabedialoge::nurOk(this));
    setMinimumWidth(320);
}

// datum and zeit are written only after OK; on false they keep the caller's values.
bool WaehleDatumUndZeitDialog(QWidget *owner, const QString &hinweis, QDate &datum, QTime &zeit)
{
    TfrmDatumWaehlen dlg(hinweis, true, owner);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, eingabedialoge::hauptfenster(owner));
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    datum = dlg.Datum()->date();
    zeit = dlg.Zeit()->time();
    return true;
}

QString WaehleDatumStrDialog(QWidget *owner, const QString &hinweis, bool langFormat)
{
    TfrmDatumWaehlen dlg(hinweis, false, owner);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, eingabedialoge::hauptfenster(owner));
    // The result is ignored: closing the window also returns the date in the field, which is
    // today's if the user changed nothing.
    ui::execModal(&dlg);
    const QDate d = dlg.Datum()->date();
    return langFormat ? eingabedialoge::deutsch().toString(d, QLocale::LongFormat)
                      : eingabedialoge::kurzesDatum(d);
}

// ---- "Datum & Uhrzeit" -------------------------------------------------------------------------

TfrmDatumUhrzeit::TfrmDatumUhrzeit(const QString &prompt, bool intervall, QWidget *parent)
    : QDialog(parent), m_datum(eingabedialoge::datumsfeld(this, false)),
      m_beginn(eingabedialoge::zeitfeld(this)), m_ende(eingabedialoge::zeitfeld(this)),
      m_datumMerken(new QCheckBox(QStringLiteral("Datum "), this)),
      m_zeitMerken(new QCheckBox(QStringLiteral("Uhrzeit"), this))
{
    setObjectName(QStringLiteral("TfrmDatumUhrzeit"));
    setWindowTitle(QStringLiteral("Datum & Uhrzeit"));
    auto *lay = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    lay->addWidget(label);
    m_datum->setObjectName(QStringLiteral("dtpDatum"));
    m_beginn->setObjectName(QStringLiteral("dtpStart"));
    m_ende->setObjectName(QStringLiteral("dtpEnde"));
    auto *zeile = new QHBoxLayout;
    zeile->addWidget(m_datum, 1);
    zeile->addWidget(m_beginn);
    auto *bis = new QLabel(QStringLiteral("bis:"), this);
    zeile->addWidget(bis);
    zeile->addWidget(m_ende);
    // Without an interval the end time is hidden but still read and stored.
    bis->setVisible(intervall);
    m_ende->setVisible(intervall);
    lay->addLayout(zeile);
    auto *merken = new QGroupBox(QStringLiteral("Beim nächsten Aufruf wiederhersTellen:"), this);
    auto *merkLay = new QHBoxLayout(merken);
    m_datumMerken->setObjectName(QStringLiteral("cbDatumMerken"));
    m_zeitMerken->setObjectName(QStringLiteral("cbUhrzeitMerken"));
    merkLay->addWidget(m_datumMerken);
    merkLay->addWidget(m_zeitMerken);
    merkLay->addStretch(1);
    lay->addWidget(merken);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // This button has the reject role, so it ends the dialog just like Escape or closing the
    // window, unlike the one in TfrmTexteingabe.
    m_abbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_abbrechen->setObjectName(QStringLiteral("btnAbort"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);
    setMinimumWidth(340);
}

// The application title is part of the path, so programs with different titles remember their
// values separately. The unusual capitals here and in the value names belong to the stored names;
// reading and writing must use the same spelling.
QString DatumLesenSchluessel()
{
    return QStringLiteral("Software\\") + ui::applicationTitle() +
           QStringLiteral("\\RepOrting_Neu\\Datumlesen");
}

namespace eingabedialoge {

// Stored as ISO texts so that the store stays readable; an unreadable value counts as missing.
QDate gespeichertesDatum(QSettings &s, const char *name)
{
    return QDate::fromString(s.value(util::RegValueName(s, QString::fromLatin1(name))).toString(),
                             Qt::ISODate);
}

QTime gespeicherteZeit(QSettings &s, const char *name)
{
    return QTime::fromString(s.value(util::RegValueName(s, QString::fromLatin1(name))).toString(),
                             Qt::ISODate);
}

bool gespeicherterSchalter(QSettings &s, const char *name)
{
    // A missing value gives false, so the box stays unticked.
    return s.value(util::RegValueName(s, QString::fromLatin1(name))).toBool();
}

// Fills the dialog from the store, starting from today, 08:00 and 18:00. Each value replaces its
// default only if its box was ticked when stored and the text can be read.
void datumLesenLaden(TfrmDatumUhrzeit &dlg)
{
    QDate datum = QDate::currentDate();
    QTime beginn(8, 0), ende(18, 0);
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, DatumLesenSchluessel()));
    // With nothing stored under the key, both boxes stay unticked and the defaults apply.
    if (!s->childKeys().isEmpty()) {
        dlg.DatumMerken()->setChecked(gespeicherterSchalter(*s, "Datum merken"));
        dlg.UhrzeitMerken()->setChecked(gespeicherterSchalter(*s, "Uhrzeit merken"));
        // The boxes must be set before this point, since their state decides what is restored.
        if (dlg.DatumMerken()->isChecked()) {
            const QDate d = gespeichertesDatum(*s, "Datum");
            if (d.isValid())
                datum = d;
        }
        if (dlg.UhrzeitMerken()->isChecked()) {
            // Start and end are checked separately: a stored start of 07:30:00 with an unreadable
            // end gives 07:30 to 18:00.
            const QTime b = gespeicherteZeit(*s, "StArt"), e = gespeicherteZeit(*s, "Ende");
            if (b.isValid())
                beginn = b;
            if (e.isValid())
                ende = e;
        }
    }
    s->endGroup();
    dlg.Datum()->setDate(datum);
    dlg.Beginn()->setTime(beginn);
    dlg.Ende()->setTime(ende);
}

// Writes the date and both times even when their boxes are unticked; the stored switches alone
// decide on loading whether they are used.
void datumLesenSpeichern(const TfrmDatumUhrzeit &dlg)
{
    auto s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    s->beginGroup(util::RegGroupPath(*s, DatumLesenSchluessel()));
    auto schreiben = [&](const char *name, const QVariant &wert) {
        s->setValue(util::RegValueName(*s, QString::fromLatin1(name)), wert);
    };
    schreiben("Datum merken", dlg.DatumMerken()->isChecked());
    schreiben("Uhrzeit merken", dlg.UhrzeitMerken()->isChecked());
    schreiben("StArt", dlg.Beginn()->time().toString(Qt::ISODate));
    schreiben("Ende", dlg.Ende()->time().toString(Qt::ISODate));
    schreiben("Datum", dlg.Datum()->date().toString(Qt::ISODate));
    s->endGroup();
    // Writes the values out now instead of leaving it to a later moment.
    s->sync();
}

} // namespace eingabedialoge

bool ReadDateTimeDialog(QWidget *owner, const QString &prompt, bool intervall, QDate &datum, QTime &beginn,
                        QTime &ende)
{
    TfrmDatumUhrzeit dlg(prompt, intervall, owner);
    // Comes before the dialog is shown, as the constructor sets neither date nor times.
    eingabedialoge::datumLesenLaden(dlg);
    dlg.adjustSize();
    eingabedialoge::zentrieren(dlg, nullptr);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    // Reached only after OK, so cancelling leaves both the store and the caller's three values as
    // they were.
    eingabedialoge::datumLesenSpeichern(dlg);
    datum = dlg.Datum()->date();
    beginn = dlg.Beginn()->time();
    // Without an interval this is the hidden field's value: the remembered end time, or 18:00.
    ende = dlg.Ende()->time();
    return true;
}

// ---- font --------------------------------------------------------------------------------------

QString SelectFontDialog(QWidget *owner, const QString &vorgabe)
{
    // The same window serves as parent and as centre. Cancelling returns an empty text, not the
    // default.
    QWidget *fenster = eingabedialoge::hauptfenster(owner);
    reports::TfrmZeichensatzWahl dlg(vorgabe, fenster);
    eingabedialoge::zentrieren(dlg, fenster);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return {};
    return dlg.Zeichensatz();
}

} // namespace reports::skript
