/*
 * Lets the user edit a rich text remark in a modal window and hands the result back as RTF.
 * EditRichText builds the editor window, loads the string with SetRichText, runs it, and takes
 * RichText() if the user answers Yes on closing; otherwise the string passed in comes back
 * untouched. Inside the window, menu and toolbar commands change the QTextEdit document, and
 * AuswahlZeigen then copies the format at the caret back into buttons, boxes and ruler. The flag
 * FUpdating, set during that copy, keeps the boxes from applying it as a new format. Two smaller
 * dialogs edit tab stops and paragraph settings, with free functions converting tab positions
 * between text and points.
 */
#include "reports/richtexteditor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "platform/mail/desktopmail.h"
#include "platform/richtext/rtf.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace reports {

namespace {

// The unit suffixes run parallel to kFaktor and are indexed by TabEinheit. The unit box of
// TTabSForm lists its entries in the same order, so a new unit has to go into the enum, both
// arrays, that box and the loop bound in TabPositionLesen.
const char *const kKuerzel[] = {"in", "cm", "mm", "pt", "pi"};
// Points per unit: 72 to the inch, 12 to the pica, and 72 / 2.54 = 28.3464567 to the centimetre.
const double kFaktor[] = {72.0, 28.3464567, 2.83464567, 1.0, 12.0};

// The application title is part of the path, so programs with different titles keep separate font
// and window settings. The constructor reads and ZeichensatzSpeichern writes under this one path.
QString einstellungsPfad()
{
    return QStringLiteral("Software\\%1\\RepOrting_neu\\RTFEditor").arg(ui::applicationTitle());
}

// One entry of the colour menus. The name is the menu text; an invalid QColor stands for "no
// colour of its own" and is what makes FarbeSetzen take the property away instead of setting it.
struct Farbe
{
    const char *name;
    QColor farbe;
};

const QList<Farbe> &farben()
{
    // Built once, on the first call, and shared by the text and background menus. "Automatic" has
    // to keep its invalid colour, because AuswahlZeigen looks for exactly that when the text has
    // no brush.
    static const QList<Farbe> liste{
        {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},     {"Green", QColor(0, 128, 0)},
        {"Olive", QColor(128, 128, 0)},    {"Navy", QColor(0, 0, 128)},       {"Purple", QColor(128, 0, 128)},
        {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)},   {"Silver", QColor(192, 192, 192)},
        {"Red", QColor(255, 0, 0)},        {"Lime", QColor(0, 255, 0)},       {"Yellow", QColor(255, 255, 0)},
        {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)},  {"Aqua", QColor(0, 255, 255)},
        {"White", QColor(255, 255, 255)},  {"Automatic", QColor()},
    };
    return liste;
}

// Picture bytes when the file is a PNG or JPEG picture (by content, not by name).
QByteArray bildBytes(const QString &path)
{
    // An empty result stands for every kind of refusal: file not readable, larger than 16 MiB,
    // wrong leading bytes, or not decodable. DateienEinfuegen relies on this single test.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 16 * 1024 * 1024)
        return {};
    // The size was checked before this read, so a huge file is turned away without being loaded
    // into memory.
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\x89PNG") && !bytes.startsWith("\xFF\xD8"))
        return {};
    // The leading bytes alone would let a truncated picture through, so it is decoded once as a
    // trial. The encoded bytes are returned, not the decoded image, so the picture enters the
    // document in its original form.
    QImage probe;
    return probe.loadFromData(bytes) ? bytes : QByteArray();
}

} // namespace

double TabEinheitFaktor(TabEinheit einheit)
{
    // The enum value is used directly as the index, without a range check; it must be one of the
    // five units.
    return kFaktor[int(einheit)];
}

QString TabEinheitKuerzel(TabEinheit einheit)
{
    return QLatin1String(kKuerzel[int(einheit)]);
}

// Reads a tab position such as "2,5 cm" into whole points. A unit written in the text wins over
// the one passed in: with Inches selected, "2,5 cm" still gives 2.5 * 28.3464567 = 70.87, rounded
// to 71. On failure *punkte is left as it was, and the message is stored if fehler is not null.
bool TabPositionLesen(const QString &text, TabEinheit einheit, int *punkte, QString *fehler)
{
    QString t = text.trimmed();
    TabEinheit e = einheit;
    // A text of one character cannot hold both a number and a two-letter unit, so it goes straight
    // to the conversion.
    if (t.size() >= 2) {
        const QString ende = t.right(2).toLower();
        for (int i = 0; i < 5; ++i) {
            if (ende == QLatin1String(kKuerzel[i])) {
                e = TabEinheit(i);
                // Trimmed again, so that "2 cm" and "2cm" both leave just "2".
                t = t.left(t.size() - 2).trimmed();
                break;
            }
        }
    }
    bool ok = false;
    const double wert = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(wert) || wert < 0 || wert > 22 * 72) {
        if (fehler)
            *fehler = QStringLiteral("This is not a valID tab stop.");
        return false;
    }
    *punkte = int(std::lround(wert * TabEinheitFaktor(e)));
    return true;
}

QString TabPositionText(int punkte, TabEinheit einheit)
{
    const double wert = punkte / TabEinheitFaktor(einheit);
    int stellen = 2;
    // Tries no decimals, then one, and stops at the first that reproduces the value. The tolerance
    // absorbs the noise of the division; if neither fits, the two decimals set above remain.
    for (int d = 0; d < 2; ++d) {
        const double p = std::pow(10.0, d);
        if (std::abs(std::round(wert * p) / p - wert) < 1e-9) {
            stellen = d;
            break;
        }
    }
    return QStringLiteral("%1 %2").arg(wert, 0, 'f', stellen).arg(TabEinheitKuerzel(einheit));
}

// Keeps the list ascending by position with one stop per position, and needs it in that order
// already. With stops at 36, 72 and 144, a stop at 72 replaces the old one along with its
// alignment and leader, one at 100 goes in before 144, and one at 200 falls out of the loop and is
// appended.
void TabStoppSetzen(QList<TabStopp> &stopps, const TabStopp &stopp)
{
    for (int i = 0; i < stopps.size(); ++i) {
        if (stopps[i].punkte == stopp.punkte) {
            stopps[i] = stopp;
            return;
        }
        if (stopps[i].punkte > stopp.punkte) {
            stopps.insert(i, stopp);
            return;
        }
    }
    stopps << stopp;
}

// Decides which links LinkOeffnen may pass on. It is a list of permitted schemes, so file links
// and relative links, which have no scheme, are refused along with all others.
bool LinkErlaubt(const QUrl &url)
{
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"));
}

// ---- tab stops ----

TTabSForm::TTabSForm(QWidget *parent) : QDialog(parent)
{
    // The dialog works on FStopps, and row n of the list box shows FStopps[n]. Every change
    // therefore goes into FStopps first and then through listeZeigen. The caller reads the result
    // with Stopps() after OK.
    setObjectName(QStringLiteral("TabsForm"));
    setWindowTitle(QStringLiteral("Tabs"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("&Tab stop position:"), this), 0, 0);
    edPosition = new QLineEdit(this);
    edPosition->setObjectName(QStringLiteral("edPosition"));
    // Needed so that Return in this field sets the tab stop; see eventFilter.
    edPosition->installEventFilter(this);
    grid->addWidget(edPosition, 1, 0);
    lbxTabs = new QListWidget(this);
    lbxTabs->setObjectName(QStringLiteral("lbxTabs"));
    grid->addWidget(lbxTabs, 2, 0, 4, 1);
    cbxAusrichtung = new QComboBox(this);
    // The index is stored as TabStopp::ausrichtung. Tabulatoren and setzen use the numbers
    // directly, with 4 for the bar, so the order must not change.
    cbxAusrichtung->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                              QStringLiteral("Decimal"), QStringLiteral("Bar")});
    cbxFuehrung = new QComboBox(this);
    cbxFuehrung->addItems({QStringLiteral("None"), QStringLiteral("Dots"), QStringLiteral("Hyphens"),
                           QStringLiteral("Underline"), QStringLiteral("Thick line"), QStringLiteral("Equal signs")});
    cbxEinheit = new QComboBox(this);
    // Einheit() casts the index to TabEinheit, so the entries have to stay in the order of that
    // enum.
    cbxEinheit->addItems({QStringLiteral("Inches"), QStringLiteral("Centimeters"), QStringLiteral("Millimeters"),
                          QStringLiteral("Points"), QStringLiteral("Picas")});
    cbxEinheit->setCurrentIndex(int(TabEinheit::Centimeters));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Alignment:"), cbxAusrichtung);
    form->addRow(QStringLiteral("&Leader:"), cbxFuehrung);
    form->addRow(QStringLiteral("&Units:"), cbxEinheit);
    grid->addLayout(form, 1, 1, 2, 1);
    auto *knoepfe = new QHBoxLayout;
    auto *set = new QPushButton(QStringLiteral("&Set"), this);
    auto *clear = new QPushButton(QStringLiteral("&Clear"), this);
    auto *clearAll = new QPushButton(QStringLiteral("Clear &All"), this);
    knoepfe->addWidget(set);
    knoepfe->addWidget(clear);
    knoepfe->addWidget(clearAll);
    grid->addLayout(knoepfe, 3, 1);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    grid->addWidget(box, 6, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(set, &QPushButton::clicked, this, [this] { setzen(); });
    connect(clear, &QPushButton::clicked, this, &TTabSForm::loeschen);
    connect(clearAll, &QPushButton::clicked, this, &TTabSForm::alleLoeschen);
    // A change of unit alters nothing but the display, since the stops are held in points; the
    // list is written anew in the new unit.
    connect(cbxEinheit, &QComboBox::currentIndexChanged, this, &TTabSForm::listeZeigen);
    // a bar has no leader
    connect(cbxAusrichtung, &QComboBox::currentIndexChanged, this,
            [this](int i) { cbxFuehrung->setEnabled(i != 4); });
    // Loads the chosen stop into the fields. QListWidget reports row -1 when no row is current,
    // hence the range check. The setCurrentRow call in listeZeigen comes through here too, so
    // after a change of unit the position field also shows the new unit if a row is selected.
    connect(lbxTabs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= FStopps.size())
            return;
        edPosition->setText(TabPositionText(FStopps[row].punkte, Einheit()));
        cbxAusrichtung->setCurrentIndex(FStopps[row].ausrichtung);
        cbxFuehrung->setCurrentIndex(FStopps[row].fuehrung);
    });
}

TabEinheit TTabSForm::Einheit() const
{
    return TabEinheit(cbxEinheit->currentIndex());
}

void TTabSForm::SetStopps(const QList<TabStopp> &stopps)
{
    // The stops are taken in the order given; TabStoppSetzen later depends on them being
    // ascending.
    FStopps = stopps;
    listeZeigen();
}

void TTabSForm::listeZeigen()
{
    // The row has to be remembered before clear(), which leaves the list without a current row. It
    // is restored by number, provided the list is still long enough.
    const int row = lbxTabs->currentRow();
    lbxTabs->clear();
    for (const TabStopp &s : std::as_const(FStopps))
        lbxTabs->addItem(TabPositionText(s.punkte, Einheit()));
    if (row >= 0 && row < lbxTabs->count())
        lbxTabs->setCurrentRow(row);
}

// Takes the stop from the fields into the list. If the position cannot be read, the message is
// shown, the list stays as it is and false is returned.
bool TTabSForm::setzen()
{
    TabStopp s;
    QString fehler;
    if (!TabPositionLesen(edPosition->text(), Einheit(), &s.punkte, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    s.ausrichtung = cbxAusrichtung->currentIndex();
    // The leader box is disabled for a bar but keeps its last choice, so the value is forced to 0
    // here.
    s.fuehrung = s.ausrichtung == 4 ? 0 : cbxFuehrung->currentIndex();
    TabStoppSetzen(FStopps, s);
    listeZeigen();
    return true;
}

// Removes the selected stop, or does nothing without a selection. As listeZeigen restores the row
// number, the following stop moves under the selection: with three stops and row 1 removed, the
// former third is selected. After removing the last row nothing is selected.
void TTabSForm::loeschen()
{
    const int row = lbxTabs->currentRow();
    if (row >= 0 && row < FStopps.size())
        FStopps.removeAt(row);
    listeZeigen();
}

void TTabSForm::alleLoeschen()
{
    FStopps.clear();
    listeZeigen();
}

// Gives keys typed in the position field a meaning of their own. Return and Enter would otherwise
// reach the dialog and press its default button, closing it while the user is still adding stops.
bool TTabSForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edPosition && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            setzen();
            return true;
        }
        // "(" and "&" are what the arrow keys down and up send through the character path
        if (!(k->modifiers() & Qt::AltModifier) && (k->text() == QLatin1String("(") || k->text() == QLatin1String("&"))) {
            const int step = k->text() == QLatin1String("(") ? 1 : -1;
            const int row = std::clamp(lbxTabs->currentRow() + step, 0, int(lbxTabs->count()) - 1);
            if (lbxTabs->count() > 0)
                lbxTabs->setCurrentRow(row);
            // Swallowed, so that neither character ends up in the position text.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- paragraph ----

TParagrAPhFormatForm::TParagrAPhFormatForm(QWidget *parent) : QDialog(parent)
{
    // This form has no logic of its own. Absatz fills the public fields before showing it and
    // reads them back after OK; the measures are in points.
    setObjectName(QStringLiteral("ParagraphForm"));
    setWindowTitle(QStringLiteral("Paragraph"));
    auto *layout = new QVBoxLayout(this);
    // Negative values are allowed by default, as a first line may start to the left of the
    // paragraph's margin. The spacing fields raise their minimum to 0 further down.
    auto spin = [this] {
        auto *s = new QDoubleSpinBox(this);
        s->setRange(-720, 720);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" pt"));
        return s;
    };
    auto *einzug = new QGroupBox(QStringLiteral(" Indentation "), this);
    auto *f1 = new QFormLayout(einzug);
    edLinks = spin();
    edRechts = spin();
    edErsteZeile = spin();
    f1->addRow(QStringLiteral("&Left:"), edLinks);
    f1->addRow(QStringLiteral("&Right:"), edRechts);
    f1->addRow(QStringLiteral("&First line:"), edErsteZeile);
    layout->addWidget(einzug);
    auto *f2 = new QFormLayout;
    cbxAusrichtung = new QComboBox(this);
    // The order is Left, Right, Center, unlike the Left, Center, Right of the tab dialog. Absatz
    // translates the numbers 1 and 2 accordingly.
    cbxAusrichtung->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")});
    f2->addRow(QStringLiteral("&Alignment:"), cbxAusrichtung);
    layout->addLayout(f2);
    auto *abstand = new QGroupBox(QStringLiteral(" Spacing "), this);
    auto *f3 = new QFormLayout(abstand);
    edVor = spin();
    edNach = spin();
    edZeilenabstand = spin();
    edVor->setMinimum(0);
    edNach->setMinimum(0);
    // A line spacing of 0 is the value Absatz reads as ordinary single spacing.
    edZeilenabstand->setMinimum(0);
    f3->addRow(QStringLiteral("&Before:"), edVor);
    f3->addRow(QStringLiteral("Aft&er:"), edNach);
    f3->addRow(QStringLiteral("&Line spacing (at least):"), edZeilenabstand);
    layout->addWidget(abstand);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

// ---- the editor ----

TEditorMainForm::TEditorMainForm(QWidget *parent, const QString &phraseFileName) : QDialog(parent, Qt::Window)
{
    // The order matters here: aktionenAnlegen puts FontName and FontSize into a toolbar and
    // connects to Editor, so these must exist before it runs. The signals that lead to
    // AuswahlZeigen are connected after it, because that method touches the actions and colour
    // menus.
    setObjectName(QStringLiteral("EditorMainForm"));
    setWindowTitle(QStringLiteral("Richtext-Editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    SpeedBar = new QToolBar(QStringLiteral("File"), this);
    FormatBar = new QToolBar(QStringLiteral("Format"), this);
    ParagraphBar = new QToolBar(QStringLiteral("Format"), this);
    layout->addWidget(SpeedBar);
    layout->addWidget(FormatBar);
    layout->addWidget(ParagraphBar);
    Ruler = new RichEditRuler(this);
    layout->addWidget(Ruler);
    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // Key presses arrive at the editor itself, but mouse and drop events arrive at its viewport,
    // so the filter is needed on both. Of several event filters the one installed last runs first,
    // which lets this form see viewport events before QTextEdit handles them.
    Editor->installEventFilter(this);
    Editor->viewport()->installEventFilter(this);
    Editor->setAcceptDrops(true);
    layout->addWidget(Editor, 1);
    Ruler->setGuideTarget(Editor->viewport());
    auto *status = new QStatusBar(this);
    StatusPos = new QLabel(status);
    StatusModified = new QLabel(status);
    StatusNote = new QLabel(status);
    status->addWidget(StatusPos, 1);
    status->addWidget(StatusModified, 1);
    status->addWidget(StatusNote, 3);
    status->setSizeGripEnabled(false);
    layout->addWidget(status);

    // font name and size of the control, per user
    QString font = QStringLiteral("Arial");
    // Used when no size is stored, or when the stored one is not a number from 4 to 96.
    int size = 11;
    {
        auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
        settings->beginGroup(util::RegGroupPath(*settings, einstellungsPfad()));
        const QString f = settings->value(QStringLiteral("FontName")).toString();
        bool ok = false;
        const int s = settings->value(QStringLiteral("FontSize")).toInt(&ok);
        if (!f.trimmed().isEmpty())
            font = f;
        if (ok && s >= 4 && s <= 96)
            size = s;
        const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
        settings->endGroup();
        // The first run of a user has no stored geometry and starts with a fixed size.
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
        else
            resize(720, 520);
    }
    QFont basis(font);
    basis.setPointSize(size);
    // Set as the document's default font and not as a character format, so it serves as the
    // fallback for text without a font of its own. AuswahlZeigen shows it for such text, and
    // ZeichensatzSpeichern writes it back.
    Editor->document()->setDefaultFont(basis);
    FontName = new QFontComboBox(this);
    FontName->setCurrentFont(basis);
    FontName->setMaximumWidth(170);
    FontSize = new QComboBox(this);
    // Editable, so that sizes missing from the list can be typed; the handler of
    // currentTextChanged checks them.
    FontSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72})
        FontSize->addItem(QString::number(s));
    FontSize->setCurrentText(QString::number(size));
    FontSize->setMaximumWidth(60);
    aktionenAnlegen();

    // The phrases loaded here are what eventFilter expands when Enter is pressed; an empty list
    // switches that off.
    FFloskelFileName = ui::FindPhraseFile(
        util::GetExeDir(), phraseFileName.isEmpty() ? QStringLiteral("Floskeln.txt") : phraseFileName);
    FFloskeln = ui::LoadPhrases(FFloskelFileName);

    // Both signals are needed: the format shown follows the caret, while cut, copy and saving the
    // selection depend on whether text is selected.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TEditorMainForm::AuswahlZeigen);
    connect(Editor, &QTextEdit::selectionChanged, this, &TEditorMainForm::AuswahlZeigen);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &TEditorMainForm::StatusZeigen);
    connect(Editor, &QTextEdit::undoAvailable, this, [this](bool) { StatusZeigen(); });
    connect(Editor, &QTextEdit::redoAvailable, this, [this](bool) { StatusZeigen(); });
    // AuswahlZeigen sets this box to the font at the caret, which raises the same signal. Without
    // the FUpdating check, merely moving the caret would write that font into the selected text.
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (FUpdating)
            return;
        QTextCharFormat cf;
        // A format holding just the family is merged, so size, weight and colour of the text stay
        // as they are.
        cf.setFontFamilies({f.family()});
        formatSetzen(cf);
    });
    // Raised for every change of the text, including half-typed input. An empty field, text that
    // is no number, and sizes outside 1 to 1638 leave the format alone.
    connect(FontSize, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        bool ok = false;
        const double p = t.toDouble(&ok);
        if (FUpdating || !ok || p < 1 || p > 1638)
            return;
        QTextCharFormat cf;
        cf.setFontPointSize(p);
        formatSetzen(cf);
    });
    // Negative values from the ruler are limited before they reach the paragraph: first -10, left
    // 5 and right -3 become a text indent of 0, a left margin of 10 and a right margin of 0. The
    // other paragraph settings survive because the existing block format is changed and written
    // back.
    connect(Ruler, &RichEditRuler::indentsDragged, this, [this](double first, double left, double right) {
        QTextBlockFormat bf = Editor->textCursor().blockFormat();
        bf.setTextIndent(std::max(0.0, first));
        bf.setLeftMargin(std::max(-first, left));
        bf.setRightMargin(std::max(0.0, right));
        Editor->textCursor().setBlockFormat(bf);
        AuswahlZeigen();
    });
    setWindowTitle(QStringLiteral("Richtext-Editor"));
}

TEditorMainForm::~TEditorMainForm() = default;

void TEditorMainForm::aktionenAnlegen()
{
    // Adding the action to the form itself keeps its shortcut working even if it is in no menu, as
    // with Bold, Italic and Underline. The form owns the actions.
    auto act = [this](const QString &text, const QKeySequence &keys = {}) {
        auto *a = new QAction(text, this);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        addAction(a);
        return a;
    };
    QMenu *datei = MainMenu->addMenu(QStringLiteral("&Datei"));
    actNew = act(QStringLiteral("&Neu"), QKeySequence(QStringLiteral("Ctrl+N")));
    datei->addAction(actNew);
    actOpen = act(QStringLiteral("&Öffnen..."), QKeySequence(QStringLiteral("Ctrl+O")));
    actSave = act(QStringLiteral("&Speichern"), QKeySequence(QStringLiteral("Ctrl+S")));
    actSaveAs = act(QStringLiteral("Speichern &Als..."));
    actSaveSelection = act(QStringLiteral("Auswahl speic&hern..."));
    actPrint = act(QStringLiteral("&Drucken"), QKeySequence(QStringLiteral("Ctrl+P")));
    actExit = act(QStringLiteral("E&nde"), QKeySequence(QStringLiteral("Alt+X")));
    datei->addActions({actOpen, actSave, actSaveAs, actSaveSelection});
    datei->addSeparator();
    datei->addAction(actPrint);
    datei->addSeparator();
    datei->addAction(actExit);

    QMenu *bearbeiten = MainMenu->addMenu(QStringLiteral("&Bearbeiten"));
    actUndo = act(QStringLiteral("&Zurück"), QKeySequence(QStringLiteral("Ctrl+Z")));
    actRedo = act(QStringLiteral("&WiederhersTellen"), QKeySequence(QStringLiteral("Ctrl+Y")));
    actCut = act(QStringLiteral("Au&sschneIDen"), QKeySequence(QStringLiteral("Ctrl+X")));
    actCopy = act(QStringLiteral("&Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")));
    actPaste = act(QStringLiteral("&Einfügen"), QKeySequence(QStringLiteral("Ctrl+V")));
    actPasteSpecial = act(QStringLiteral("Einfügen &spezial..."));
    actSelectAll = act(QStringLiteral("Alles a&uswählen"), QKeySequence(QStringLiteral("Ctrl+A")));
    actFind = act(QStringLiteral("&Suchen..."), QKeySequence(QStringLiteral("Ctrl+F")));
    actFindNext = act(QStringLiteral("Weitersuchen"), QKeySequence(QStringLiteral("F3")));
    actReplace = act(QStringLiteral("Ersetzen..."), QKeySequence(QStringLiteral("Ctrl+H")));
    bearbeiten->addActions({actUndo, actRedo});
    bearbeiten->addSeparator();
    bearbeiten->addActions({actCut, actCopy, actPaste, actPasteSpecial, actSelectAll});
    bearbeiten->addSeparator();
    bearbeiten->addActions({actFind, actFindNext, actReplace});

    QMenu *einfuegen = MainMenu->addMenu(QStringLiteral("&Einfügen"));
    actPicture = act(QStringLiteral("&GrAPhik..."));
    einfuegen->addAction(actPicture);

    QMenu *format = MainMenu->addMenu(QStringLiteral("F&ormat"));
    actFont = act(QStringLiteral("&Zeichensatz..."));
    actParagraph = act(QStringLiteral("&Absatz..."));
    actTabs = act(QStringLiteral("&Tabulatoren..."));
    actProtected = act(QStringLiteral("Geschützt"));
    actDisabled = act(QStringLiteral("DeAktiviert"));
    actHidden = act(QStringLiteral("&Verborgen"));
    for (QAction *a : {actProtected, actDisabled, actHidden})
        a->setCheckable(true);
    format->addActions({actFont, actParagraph, actTabs});
    format->addSeparator();
    format->addActions({actProtected, actDisabled, actHidden});

    QMenu *hilfe = MainMenu->addMenu(QStringLiteral("&Hilfe"));
    actAbout = act(QStringLiteral("&Info..."));
    hilfe->addAction(actAbout);

    actBold = act(QStringLiteral("Bold"), QKeySequence::Bold);
    actItalic = act(QStringLiteral("Italic"), QKeySequence::Italic);
    actUnderline = act(QStringLiteral("Underline"), QKeySequence::Underline);
    actLeft = act(QStringLiteral("Align Left"));
    actCenter = act(QStringLiteral("Center"));
    actRight = act(QStringLiteral("Align Right"));
    actJustify = act(QStringLiteral("Justify"));
    actSuper = act(QStringLiteral("Superscript"));
    actSub = act(QStringLiteral("Subscript"));
    actBullets = act(QStringLiteral("Bullets"));
    // The alignment actions are not in an exclusive group. Their handlers call AuswahlZeigen,
    // which ticks the one that applies and clears the others.
    for (QAction *a : {actBold, actItalic, actUnderline, actLeft, actCenter, actRight, actJustify, actSuper, actSub,
                       actBullets})
        a->setCheckable(true);

    // speed bars: "File" and "Edit", then "Format"
    SpeedBar->addAction(actNew);
    // Toolbars show the icon text, so the buttons can have short captions while the menus keep
    // theirs. It also stays put when StatusZeigen renames Undo and Redo.
    actNew->setIconText(QStringLiteral("New"));
    SpeedBar->addAction(actOpen);
    actOpen->setIconText(QStringLiteral("Open"));
    SpeedBar->addAction(actSave);
    actSave->setIconText(QStringLiteral("Save"));
    SpeedBar->addAction(actPrint);
    actPrint->setIconText(QStringLiteral("Print"));
    SpeedBar->addSeparator();
    for (auto [a, t] : std::initializer_list<std::pair<QAction *, const char *>>{
             {actUndo, "Undo"}, {actRedo, "Redo"}, {actCut, "Cut"}, {actCopy, "Copy"}, {actPaste, "Paste"},
             {actFind, "Find"}}) {
        a->setIconText(QLatin1String(t));
        SpeedBar->addAction(a);
    }
    FormatBar->addWidget(FontName);
    FormatBar->addWidget(FontSize);
    FormatBar->addSeparator();
    FormatBar->addActions({actBold, actItalic, actUnderline});
    ColorMenu = new QMenu(QStringLiteral("Color"), this);
    BackgroundMenu = new QMenu(QStringLiteral("Background"), this);
    for (bool hintergrund : {false, true}) {
        QMenu *menu = hintergrund ? BackgroundMenu : ColorMenu;
        auto *gruppe = new QActionGroup(menu);
        for (const Farbe &f : farben()) {
            QAction *a = menu->addAction(QLatin1String(f.name));
            a->setCheckable(true);
            // AuswahlZeigen compares this value with the brush at the caret to find the entry to
            // tick.
            a->setData(f.farbe);
            gruppe->addAction(a);
            // "Automatic" has no colour to show and goes without an icon.
            if (f.farbe.isValid()) {
                QPixmap pm(12, 12);
                pm.fill(f.farbe);
                a->setIcon(QIcon(pm));
            }
            // The entry and the flag are captured by value, as the handler runs long after the
            // loop has ended.
            connect(a, &QAction::triggered, this, [this, f, hintergrund] { FarbeSetzen(f.farbe, hintergrund); });
        }
        auto *knopf = new QToolButton(FormatBar);
        knopf->setText(menu->title());
        knopf->setMenu(menu);
        knopf->setPopupMode(QToolButton::InstantPopup);
        FormatBar->addWidget(knopf);
    }
    ParagraphBar->addActions({actLeft, actCenter, actRight, actJustify});
    ParagraphBar->addSeparator();
    ParagraphBar->addActions({actSuper, actSub, actBullets});

    // One menu, built once and shown at each request. Its entries are separate actions, so the
    // enabling done in AuswahlZeigen does not reach them.
    auto *popup = new QMenu(this);
    popup->addAction(QStringLiteral("Cu&t"), Editor, &QTextEdit::cut);
    popup->addAction(QStringLiteral("&Copy"), Editor, &QTextEdit::copy);
    popup->addAction(QStringLiteral("&Paste"), Editor, &QTextEdit::paste);
    // Without this policy QTextEdit would show its standard context menu and the signal below
    // would not be raised.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QTextEdit::customContextMenuRequested, this,
            [this, popup](const QPoint &p) { popup->exec(Editor->mapToGlobal(p)); });

    connect(actNew, &QAction::triggered, this, &TEditorMainForm::Neu);
    // Asks about unsaved changes before the file dialog. Cancel, or a save that did not succeed,
    // leaves the current document in place.
    connect(actOpen, &QAction::triggered, this, [this] {
        if (!FragenSpeichern())
            return;
        const QString path = ui::askOpenFileName(this, QStringLiteral("Öffnen"), util::GetExeDir(),
                                                 QStringLiteral("Rich Text (*.rtf);;Text (*.txt)"));
        if (!path.isEmpty())
            DateiOeffnen(path);
    });
    connect(actSave, &QAction::triggered, this, [this] { Speichern(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { SpeichernAls(); });
    connect(actSaveSelection, &QAction::triggered, this, [this] { AuswahlSpeichern(); });
    connect(actPrint, &QAction::triggered, this, [this] {
        QPrinter printer;
        printer.setDocName(FFileName);
        if (ui::askPrint(this, &printer))
            Editor->document()->print(&printer);
    });
    // Goes through closeEvent, so the question about taking over the changes comes here too.
    connect(actExit, &QAction::triggered, this, &QDialog::close);
    connect(actUndo, &QAction::triggered, Editor, &QTextEdit::undo);
    connect(actRedo, &QAction::triggered, Editor, &QTextEdit::redo);
    connect(actCut, &QAction::triggered, Editor, &QTextEdit::cut);
    connect(actCopy, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(actPaste, &QAction::triggered, Editor, &QTextEdit::paste);
    // Offers the clipboard's formats by name. With a single format there is nothing to ask and it
    // is used at once; with none the command does nothing.
    connect(actPasteSpecial, &QAction::triggered, this, [this] {
        const QMimeData *m = QApplication::clipboard()->mimeData();
        if (!m)
            return;
        QStringList formate;
        if (m->hasHtml())
            formate << QStringLiteral("Formatierter Text");
        if (m->hasText())
            formate << QStringLiteral("Unformatierter Text");
        if (m->hasImage())
            formate << QStringLiteral("Bild");
        if (formate.isEmpty())
            return;
        QString wahl = formate.first();
        if (formate.size() > 1 && !ui::askText(this, QStringLiteral("Einfügen spezial"),
                                               QStringLiteral("Format (%1):").arg(formate.join(QStringLiteral(", "))),
                                               wahl))
            return;
        // Plain text and pictures are inserted directly; any other answer, "Formatierter Text"
        // included, takes the normal paste.
        if (wahl == QLatin1String("Unformatierter Text"))
            Editor->textCursor().insertText(m->text());
        else if (wahl == QLatin1String("Bild") && m->hasImage())
            Editor->textCursor().insertImage(qvariant_cast<QImage>(m->imageData()));
        else
            Editor->paste();
    });
    connect(actSelectAll, &QAction::triggered, Editor, &QTextEdit::selectAll);
    connect(actFind, &QAction::triggered, this, [this] {
        ui::RichEditSearchDialog dlg(this, false);
        // A selection is the likeliest thing to look for and takes precedence over the last search
        // text.
        dlg.findEdit->setText(Editor->textCursor().hasSelection() ? Editor->textCursor().selectedText() : FSuchText);
        if (ui::execModal(&dlg) == 1)
            Suchen(dlg.findEdit->text());
    });
    connect(actFindNext, &QAction::triggered, this, [this] { Suchen(FSuchText); });
    connect(actReplace, &QAction::triggered, this, [this] {
        ui::RichEditSearchDialog dlg(this, true);
        dlg.findEdit->setText(FSuchText);
        if (ui::execModal(&dlg) == 1) {
            // Remembered before replacing, so that F3 goes on with the same text.
            FSuchText = dlg.findEdit->text();
            ui::ReplaceInEditor(Editor, FSuchText, dlg.replaceEdit->text(), dlg.wholeWord->isChecked(),
                                dlg.matchCase->isChecked(), dlg.all->isChecked(), QStringLiteral("Text \"%1\" not found."));
        }
    });
    connect(actPicture, &QAction::triggered, this, [this] {
        const QString path = ui::askOpenFileName(this, QStringLiteral("Grafik"), util::GetExeDir(),
                                                 QStringLiteral("Bilder (*.png *.jpg *.jpeg)"));
        if (!path.isEmpty())
            Einfuegen(path);
    });
    // Unlike the font boxes, this sets the complete font: setFont fills in all font properties, so
    // family, size, weight and slant of the selection are replaced together.
    connect(actFont, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Editor->currentFont(), this);
        if (!ok)
            return;
        QTextCharFormat cf;
        cf.setFont(f);
        formatSetzen(cf);
    });
    connect(actParagraph, &QAction::triggered, this, &TEditorMainForm::Absatz);
    connect(actTabs, &QAction::triggered, this, &TEditorMainForm::Tabulatoren);
    connect(actProtected, &QAction::triggered, this, [this] { AttributUmschalten(richtext::ProtectedProperty, actProtected); });
    connect(actDisabled, &QAction::triggered, this, [this] { AttributUmschalten(richtext::DisabledProperty, actDisabled); });
    connect(actHidden, &QAction::triggered, this, [this] { AttributUmschalten(richtext::HiddenProperty, actHidden); });
    connect(actAbout, &QAction::triggered, this, [this] {
        ui::MessageDialog(QStringLiteral("RX Library Demo Program"), ui::mtInformation, ui::mbOK);
    });
    // The handlers use triggered, which setChecked does not raise. This is why AuswahlZeigen may
    // tick these actions without changing the text.
    connect(actBold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat cf;
        // Normal weight has to be set explicitly, because merging a format without a weight would
        // leave bold text bold.
        cf.setFontWeight(on ? QFont::Bold : QFont::Normal);
        formatSetzen(cf);
    });
    connect(actItalic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat cf;
        cf.setFontItalic(on);
        formatSetzen(cf);
    });
    connect(actUnderline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat cf;
        cf.setFontUnderline(on);
        formatSetzen(cf);
    });
    for (auto [a, al] : std::initializer_list<std::pair<QAction *, Qt::Alignment>>{
             {actLeft, Qt::AlignLeft}, {actCenter, Qt::AlignHCenter}, {actRight, Qt::AlignRight},
             {actJustify, Qt::AlignJustify}}) {
        // Copied to a plain variable because a lambda cannot capture a structured binding before
        // C++20.
        const Qt::Alignment ausrichtung = al;
        connect(a, &QAction::triggered, this, [this, ausrichtung] {
            Editor->setAlignment(ausrichtung);
            AuswahlZeigen();
        });
    }
    // Superscript and subscript share one property, so switching one on ends the other;
    // AuswahlZeigen then corrects the ticks.
    connect(actSuper, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat cf;
        cf.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        formatSetzen(cf);
    });
    connect(actSub, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat cf;
        cf.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        formatSetzen(cf);
    });
    connect(actBullets, &QAction::triggered, this, [this](bool on) {
        QTextCursor c = Editor->textCursor();
        if (on) {
            c.createList(QTextListFormat::ListDisc);
        } else if (QTextList *l = c.currentList()) {
            // Taking the block out of its list carries the list's indent over to the block.
            // Resetting the indent to 0 afterwards brings the paragraph back to the margin.
            l->remove(c.block());
            QTextBlockFormat bf = c.blockFormat();
            bf.setIndent(0);
            c.setBlockFormat(bf);
        }
        AuswahlZeigen();
    });
}

// The common route for character formats. Merging changes just the properties that are set in the
// format, so a caller passes nothing but what it wants changed. With no selection,
// mergeCurrentCharFormat makes the format hold for the text typed next.
void TEditorMainForm::formatSetzen(const QTextCharFormat &format)
{
    QTextCursor c = Editor->textCursor();
    c.mergeCharFormat(format);
    Editor->mergeCurrentCharFormat(format);
    AuswahlZeigen();
}

// Replaces the content with RTF, or with plain text if it cannot be read as RTF. The note in the
// status bar appears solely for text that looks like RTF but could not be loaded; ordinary plain
// text is shown without remark.
void TEditorMainForm::SetRichText(const QString &text)
{
    FRichtext = text;
    FUpdating = true;
    FAlsText = false;
    if (text.isEmpty()) {
        Editor->clear();
    } else if (!richtext::rtfToDocument(text, Editor->document())) {
        // not RTF at all, or more than a remark may be: shown as the text it is
        Editor->setPlainText(text);
        FAlsText = richtext::looksLikeRtf(text);
    }
    // Loading itself marks the document as modified, so the flag is cleared afterwards and from
    // then on stands for the user's changes.
    Editor->document()->setModified(false);
    FUpdating = false;
    StatusNote->setText(FAlsText ? QStringLiteral("Der Text ist kein lesbarer Richtext und wird als reiner Text gezeigt.")
                                 : QString());
    AuswahlZeigen();
}

QString TEditorMainForm::RichText() const
{
    // An empty document gives an empty string instead of an RTF frame without content, so a caller
    // can still test for "no text".
    if (Editor->document()->isEmpty())
        return QString();
    return richtext::documentToRtf(Editor->document());
}

void TEditorMainForm::showEvent(QShowEvent *event)
{
    StatusZeigen();
    // Typing can start at once, without a click into the text first.
    Editor->setFocus();
    AuswahlZeigen();
    QDialog::showEvent(event);
}

void TEditorMainForm::StatusZeigen()
{
    const QTextCursor c = Editor->textCursor();
    StatusPos->setText(QStringLiteral("Line: %1  Col: %2")
                           .arg(c.blockNumber() + 1, 3)
                           .arg(c.positionInBlock() + 1, 3));
    StatusModified->setText(Editor->document()->isModified() ? QStringLiteral("Modified") : QString());
    const QTextDocument *d = Editor->document();
    actUndo->setEnabled(d->isUndoAvailable());
    actRedo->setEnabled(d->isRedoAvailable());
    // These captions replace the menu texts given in aktionenAnlegen; the toolbar buttons keep
    // their icon text.
    actUndo->setText(QStringLiteral("&Undo ") + (d->isUndoAvailable() ? QStringLiteral("Eingabe") : QString()));
    actRedo->setText(QStringLiteral("&Redo ") + (d->isRedoAvailable() ? QStringLiteral("Eingabe") : QString()));
}

// Brings the whole interface in line with the caret. charFormat() describes one position, normally
// the character before the caret, so a selection with mixed formats shows the format at its caret
// end. Every command that changes a format should end here, or the buttons would show the old
// state.
void TEditorMainForm::AuswahlZeigen()
{
    // Guards the handlers of the font and size boxes. It is a plain flag and not a counter: it is
    // false again when this method returns, even if the caller had set it.
    FUpdating = true;
    const QTextCursor c = Editor->textCursor();
    const QTextCharFormat f = c.charFormat();
    const QTextBlockFormat b = c.blockFormat();
    Ruler->setIndents(b.textIndent(), b.leftMargin(), b.rightMargin());
    actBold->setChecked(f.fontWeight() >= QFont::Bold);
    actItalic->setChecked(f.fontItalic());
    actUnderline->setChecked(f.fontUnderline());
    actBullets->setChecked(c.currentList() != nullptr);
    actSuper->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    actSub->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    // The alignment may carry vertical bits as well, which are masked out before the comparison.
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    // Left is what remains if none of the other three is set, which also covers a paragraph
    // without an explicit alignment.
    actLeft->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    actCenter->setChecked(a & Qt::AlignHCenter);
    actRight->setChecked(a & Qt::AlignRight);
    actJustify->setChecked(a & Qt::AlignJustify);
    const QStringList families = f.fontFamilies().toStringList();
    FontName->setCurrentFont(QFont(families.value(0, Editor->document()->defaultFont().family())));
    // The size is 0 for text without one of its own; the document's default size is shown then.
    const double p = f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setCurrentText(QString::number(p));
    actProtected->setChecked(f.boolProperty(richtext::ProtectedProperty));
    actDisabled->setChecked(f.boolProperty(richtext::DisabledProperty));
    actHidden->setChecked(f.boolProperty(richtext::HiddenProperty));
    const bool auswahl = c.hasSelection();
    actCut->setEnabled(auswahl);
    actCopy->setEnabled(auswahl);
    actSaveSelection->setEnabled(auswahl);
    actPaste->setEnabled(Editor->canPaste());
    // The hasProperty test is needed because a missing brush reports black as its colour and would
    // tick "Black". Without a brush, the entry with the invalid colour, "Automatic", is ticked.
    // The background menu follows the same rule.
    for (QAction *m : ColorMenu->actions())
        m->setChecked(f.hasProperty(QTextFormat::ForegroundBrush) ? m->data().value<QColor>() == f.foreground().color()
                                                                  : !m->data().value<QColor>().isValid());
    for (QAction *m : BackgroundMenu->actions())
        m->setChecked(f.hasProperty(QTextFormat::BackgroundBrush) ? m->data().value<QColor>() == f.background().color()
                                                                  : !m->data().value<QColor>().isValid());
    FUpdating = false;
    StatusZeigen();
}

void TEditorMainForm::FarbeSetzen(const QColor &color, bool background)
{
    // A valid colour takes the usual way through formatSetzen; an invalid one means "Automatic"
    // and needs a path of its own.
    QTextCursor c = Editor->textCursor();
    QTextCharFormat cf;
    if (background) {
        if (color.isValid())
            cf.setBackground(color);
        else
            cf.clearBackground();
    } else {
        if (color.isValid())
            cf.setForeground(color);
        else
            cf.clearForeground();
    }
    if (!color.isValid()) {
        // "Automatic": the property goes, the window's colours show
        QTextCharFormat alt = c.charFormat();
        // Merging can add or overwrite a property but not remove one. The format is therefore
        // copied, the brush cleared, and the result set as a whole, for the text as well as for
        // further typing.
        alt.clearProperty(background ? QTextFormat::BackgroundBrush : QTextFormat::ForegroundBrush);
        c.setCharFormat(alt);
        Editor->setCurrentCharFormat(alt);
        AuswahlZeigen();
        return;
    }
    formatSetzen(cf);
}

void TEditorMainForm::AttributUmschalten(int property, QAction *action)
{
    QTextCharFormat cf;
    // The new state is the opposite of the one at the caret, not of the menu tick, which Qt has
    // already flipped by now. A selection with mixed states gets this one value throughout.
    const bool an = !Editor->textCursor().charFormat().boolProperty(property);
    // False is stored as a value too, since merging a format that lacks the property would change
    // nothing.
    cf.setProperty(property, an);
    if (property == richtext::ProtectedProperty)
        FProtectChanging = true;
    formatSetzen(cf);
    FProtectChanging = false;
    action->setChecked(an);
}

void TEditorMainForm::Absatz()
{
    TParagrAPhFormatForm dlg(this);
    // The fields start with the values of the caret's paragraph. The copy is written back after
    // OK, so settings the dialog does not show, such as tab stops, are kept; with a selection,
    // setBlockFormat covers the selected paragraphs.
    QTextBlockFormat bf = Editor->textCursor().blockFormat();
    dlg.edLinks->setValue(bf.leftMargin());
    dlg.edRechts->setValue(bf.rightMargin());
    dlg.edErsteZeile->setValue(bf.textIndent());
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    dlg.cbxAusrichtung->setCurrentIndex(a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : 0);
    dlg.edVor->setValue(bf.topMargin());
    dlg.edNach->setValue(bf.bottomMargin());
    // The dialog knows just the "at least" kind of line spacing; any other kind shows as 0.
    dlg.edZeilenabstand->setValue(bf.lineHeightType() == QTextBlockFormat::MinimumHeight ? bf.lineHeight() : 0);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    bf.setLeftMargin(dlg.edLinks->value());
    bf.setRightMargin(dlg.edRechts->value());
    bf.setTextIndent(dlg.edErsteZeile->value());
    bf.setAlignment(dlg.cbxAusrichtung->currentIndex() == 1   ? Qt::AlignRight
                    : dlg.cbxAusrichtung->currentIndex() == 2 ? Qt::AlignHCenter
                                                              : Qt::AlignLeft);
    bf.setTopMargin(dlg.edVor->value());
    bf.setBottomMargin(dlg.edNach->value());
    // For example, 14 makes lines at least 14 points high, while 0 returns to single spacing.
    if (dlg.edZeilenabstand->value() > 0)
        bf.setLineHeight(dlg.edZeilenabstand->value(), QTextBlockFormat::MinimumHeight);
    else
        bf.setLineHeight(0, QTextBlockFormat::SingleHeight);
    Editor->textCursor().setBlockFormat(bf);
    AuswahlZeigen();
}

// A Qt tab has no place for a leader or a bar, so these are held in two extra paragraph
// properties, lists that run parallel to the tab positions by index. The method joins the three
// into TabStopp entries for the dialog and splits them again after OK.
void TEditorMainForm::Tabulatoren()
{
    TTabSForm dlg(this);
    QTextBlockFormat bf = Editor->textCursor().blockFormat();
    const QVariantList fuehrung = bf.property(richtext::TabLeadersProperty).toList();
    const QVariantList balken = bf.property(richtext::TabBarsProperty).toList();
    QList<TabStopp> stopps;
    const QList<QTextOption::Tab> tabs = bf.tabPositions();
    for (int i = 0; i < tabs.size(); ++i) {
        TabStopp s;
        s.punkte = int(std::lround(tabs[i].position));
        // The bar is tested first because it is stored as a left tab and can be recognised by the
        // extra list alone. value(i) gives an empty QVariant past the end, so paragraphs without
        // the extra lists read as "no bar" and leader 0.
        s.ausrichtung = balken.value(i).toBool()                    ? 4
                        : tabs[i].type == QTextOption::CenterTab    ? 1
                        : tabs[i].type == QTextOption::RightTab     ? 2
                        : tabs[i].type == QTextOption::DelimiterTab ? 3
                                                                    : 0;
        s.fuehrung = fuehrung.value(i).toInt();
        stopps << s;
    }
    dlg.SetStopps(stopps);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    QList<QTextOption::Tab> neu;
    QVariantList leaders, bars;
    bool mitBalken = false;
    // The three lists are filled in the same pass, one entry per stop, which keeps their indexes
    // matched.
    for (const TabStopp &s : dlg.Stopps()) {
        bars << (s.ausrichtung == 4);
        mitBalken = mitBalken || s.ausrichtung == 4;
        const QTextOption::TabType t = s.ausrichtung == 1   ? QTextOption::CenterTab
                                       : s.ausrichtung == 2 ? QTextOption::RightTab
                                       : s.ausrichtung == 3 ? QTextOption::DelimiterTab
                                                            : QTextOption::LeftTab;
        // Decimal tabs align on the comma; the other kinds need no delimiter.
        neu << QTextOption::Tab(s.punkte, t, t == QTextOption::DelimiterTab ? QChar(QLatin1Char(',')) : QChar());
        leaders << s.fuehrung;
    }
    bf.setTabPositions(neu);
    bf.setProperty(richtext::TabLeadersProperty, leaders);
    // The bar list is stored if at least one stop is a bar; otherwise an earlier one is removed,
    // so that no stale flags apply to the new stops.
    if (mitBalken)
        bf.setProperty(richtext::TabBarsProperty, bars);
    else
        bf.clearProperty(richtext::TabBarsProperty);
    Editor->textCursor().setBlockFormat(bf);
}

// True means the caller may discard the current content. Yes counts as such only if the save went
// through, so a cancelled file dialog or a write error stops New and Open just as Cancel does. An
// unmodified document raises no question.
bool TEditorMainForm::FragenSpeichern()
{
    if (!Editor->document()->isModified())
        return true;
    const int r = ui::MessageDialog(QStringLiteral("Save changes to %1?").arg(FFileName), ui::mtConfirmation,
                                    ui::mbYesNoCancel);
    if (r == ui::mrYes)
        return Speichern();
    return r == ui::mrNo;
}

void TEditorMainForm::Neu()
{
    if (!FragenSpeichern())
        return;
    Editor->clear();
    Editor->setReadOnly(false);
    // This name marks a document without a file; Speichern recognises it and asks for a path.
    FFileName = QStringLiteral("UnTitled");
    Editor->document()->setModified(false);
    StatusZeigen();
}

// Replaces the content without asking, so the caller has to go through FragenSpeichern first.
bool TEditorMainForm::DateiOeffnen(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::MessageDialog(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path), ui::mtError, ui::mbOK);
        return false;
    }
    const QByteArray bytes = f.read(32 * 1024 * 1024);
    // Latin-1 maps each byte to one character, so the RTF reader gets the bytes of the file
    // unchanged. If it is not RTF, the original bytes are decoded as UTF-8 instead.
    const QString text = QString::fromLatin1(bytes);
    if (!richtext::rtfToDocument(text, Editor->document()))
        Editor->setPlainText(QString::fromUtf8(bytes));
    FFileName = path;
    Editor->document()->setModified(false);
    StatusZeigen();
    return true;
}

// Does the writing for all save commands. File name and modified flag are left to the callers,
// because saving a selection must not mark the document as saved.
bool TEditorMainForm::speichernNach(const QString &path, bool nurAuswahl)
{
    QString rtf;
    if (nurAuswahl) {
        // documentToRtf takes a whole document, so the selection is first copied with its formats
        // into a temporary one.
        QTextDocument teil;
        QTextCursor(&teil).insertFragment(Editor->textCursor().selection());
        rtf = richtext::documentToRtf(&teil);
    } else {
        rtf = richtext::documentToRtf(Editor->document());
    }
    // QSaveFile writes to a temporary file and replaces the target at commit(). If a step fails,
    // an existing file keeps its old content. toLatin1 is lossless only as long as documentToRtf
    // yields nothing beyond Latin-1.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf.toLatin1()) < 0 || !f.commit()) {
        ui::MessageDialog(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(path), ui::mtError,
                          ui::mbOK);
        return false;
    }
    return true;
}

bool TEditorMainForm::Speichern()
{
    // A document without a file goes to SpeichernAls, whose result is passed on, so a cancelled
    // dialog counts as not saved.
    if (FFileName == QLatin1String("UnTitled"))
        return SpeichernAls();
    if (!speichernNach(FFileName, false))
        return false;
    Editor->document()->setModified(false);
    StatusZeigen();
    return true;
}

bool TEditorMainForm::SpeichernAls()
{
    const QString path = ui::askSaveFileName(this, QStringLiteral("Speichern als"), util::GetExeDir(),
                                             QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("rtf"));
    if (path.isEmpty() || !speichernNach(path, false))
        return false;
    // The new name is taken over after a successful write; on failure the document keeps its
    // former name and stays modified.
    FFileName = path;
    Editor->document()->setModified(false);
    StatusZeigen();
    return true;
}

bool TEditorMainForm::AuswahlSpeichern()
{
    if (!Editor->textCursor().hasSelection())
        return false;
    const QString path = ui::askSaveFileName(this, QStringLiteral("Auswahl speichern"), util::GetExeDir(),
                                             QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("rtf"));
    // The document keeps its name and modified flag, as just a part of it was written.
    return !path.isEmpty() && speichernNach(path, true);
}

bool TEditorMainForm::Suchen(const QString &text)
{
    // Remembered before the search and kept even if nothing is found, so that F3 repeats the
    // latest attempt.
    FSuchText = text;
    const bool ok = ui::FindInEditor(Editor, text, false, false, true, QString());
    if (!ok) {
        QApplication::beep();
        ui::MessageDialog(QStringLiteral("Text \"%1\" not found.").arg(text), ui::mtWarning, ui::mbOK);
    }
    return ok;
}

// DateienEinfuegen shows no messages itself; it returns the names it refused, and the caller
// reports them.
void TEditorMainForm::Einfuegen(const QString &imagePath)
{
    const QStringList abgelehnt = DateienEinfuegen({imagePath});
    if (!abgelehnt.isEmpty())
        ui::MessageDialog(QStringLiteral("Nur PNG- und JPEG-Bilder können eingefügt werden:\n%1").arg(abgelehnt.join(u'\n')),
                          ui::mtError, ui::mbOK);
}

// Inserts pictures at the caret and returns the names of files that are not usable pictures. One
// bad file does not stop the others, and folders are passed over without being reported.
QStringList TEditorMainForm::DateienEinfuegen(const QStringList &paths)
{
    QStringList abgelehnt;
    // Static, so the number goes on across editor windows and no two pictures inserted in one run
    // of the program get the same resource name.
    static int nummer = 0;
    for (const QString &p : paths) {
        if (QFileInfo(p).isDir())
            continue;
        const QByteArray bytes = bildBytes(p);
        if (bytes.isEmpty()) {
            abgelehnt << QFileInfo(p).fileName();
            continue;
        }
        const QUrl name(QStringLiteral("rtfbild:eingefuegt%1").arg(++nummer));
        // The text holds just the name; the picture is looked up under it when the document is
        // laid out. The bytes are therefore registered before the image is inserted.
        Editor->document()->addResource(QTextDocument::ImageResource, name, bytes);
        QImage bild;
        bild.loadFromData(bytes);
        QTextImageFormat img;
        img.setName(name.toString());
        // at most the text width, in points
        const double breite = std::min<double>(bild.width() * 0.75, 450);
        img.setWidth(breite);
        // The height follows the width, keeping the proportions: 800 x 600 pixels would be 600
        // points wide, are limited to 450, and become 337.5 high; 400 x 300 pixels become 300 x
        // 225 points. The max() avoids a division by zero.
        img.setHeight(bild.height() * breite / std::max(1, bild.width()));
        Editor->textCursor().insertImage(img);
    }
    return abgelehnt;
}

// The scheme is tested before the question, so a refused link cannot be confirmed by a hasty Yes.
// A permitted link is shown in full and opened after Yes.
void TEditorMainForm::LinkOeffnen(const QUrl &url)
{
    if (!LinkErlaubt(url)) {
        ui::MessageDialog(QStringLiteral("Dieser Link wird nicht geöffnet:\n%1").arg(url.toString()), ui::mtWarning,
                          ui::mbOK);
        return;
    }
    if (ui::MessageDialog(QStringLiteral("Soll dieser Link geöffnet werden?\n%1").arg(url.toString()),
                          ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        mail::openUrl(url);
}

// Stores what the constructor reads: the document's default font, not the font at the caret, and
// the window geometry. closeEvent calls it whether the changes are taken over or dropped.
void TEditorMainForm::ZeichensatzSpeichern()
{
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    settings->beginGroup(util::RegGroupPath(*settings, einstellungsPfad()));
    settings->setValue(QStringLiteral("FontName"), Editor->document()->defaultFont().family());
    settings->setValue(QStringLiteral("FontSize"), Editor->document()->defaultFont().pointSize());
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->endGroup();
}

// Asked at every close, even if nothing was changed. Yes and No both allow closing and differ in
// the dialog result set here; any other answer keeps the window open.
bool TEditorMainForm::schliessenFragen()
{
    const int r = ui::MessageDialog(QStringLiteral("Änderungen übernehmen?"), ui::mtConfirmation, ui::mbYesNoCancel);
    if (r == ui::mrCancel || (r != ui::mrYes && r != ui::mrNo))
        return false;
    setResult(r == ui::mrYes ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

void TEditorMainForm::reject()
{
    // Escape ends up here. Going through close() brings up the same question as the window's close
    // button, instead of dropping the text at once.
    close();
}

// The base closeEvent is not called, because it would call reject(), which here leads back to
// close().
void TEditorMainForm::closeEvent(QCloseEvent *event)
{
    if (!schliessenFragen()) {
        event->ignore();
        return;
    }
    ZeichensatzSpeichern();
    const int r = result();
    event->accept();
    // Ends the modal loop with the result chosen in schliessenFragen, so EditRichText sees
    // Accepted after Yes and Rejected after No.
    QDialog::done(r);
}

bool TEditorMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the editor handles the key, so the phrase is already expanded when
    // the line break is inserted.
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !FFloskeln.isEmpty())
            ui::ExpandPhraseAtCaret(Editor, FFloskeln); // Enter itself goes on as usual
    }
    if (watched == Editor->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(event);
            // anchorAt expects viewport coordinates, which is what an event of the viewport
            // delivers. It returns an empty string where there is no link, and the click is then
            // left to the editor.
            const QString anker = Editor->anchorAt(m->position().toPoint());
            if (m->button() == Qt::LeftButton && !anker.isEmpty()) {
                LinkOeffnen(QUrl(anker));
                return true;
            }
        }
        if (event->type() == QEvent::Drop) {
            auto *d = static_cast<QDropEvent *>(event);
            // Drops without URLs, such as dragged text, fall through to QTextEdit.
            if (d->mimeData()->hasUrls()) {
                QStringList dateien;
                for (const QUrl &u : d->mimeData()->urls()) {
                    if (u.isLocalFile())
                        dateien << u.toLocalFile();
                }
                // DateienEinfuegen inserts at the caret, so the caret is first moved to the place
                // of the drop.
                Editor->setTextCursor(Editor->cursorForPosition(d->position().toPoint()));
                const QStringList abgelehnt = DateienEinfuegen(dateien);
                if (!abgelehnt.isEmpty())
                    ui::MessageDialog(QStringLiteral("Nur PNG- und JPEG-Bilder können eingefügt werden:\n%1")
                                          .arg(abgelehnt.join(u'\n')),
                                      ui::mtError, ui::mbOK);
                d->acceptProposedAction();
                // Handled here, so that QTextEdit does not insert the dropped data a second time
                // in its own way.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks until the window is closed. After No the caller gets its own string back and not a newly
// generated one, so a remark that was merely looked at stays exactly as stored.
QString EditRichText(const QString &text, const QString &caption, QWidget *parent)
{
    TEditorMainForm form(parent, QStringLiteral("Floskeln.txt"));
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    form.SetRichText(text);
    if (ui::execModal(&form) == QDialog::Accepted)
        return form.RichText();
    return text;
}

} // namespace reports
